/*
 * Wraps libmd's MD5Data and returns the digest's hex digits without the buffer's terminating NUL.
 */
#include "Digest.h"

#include <cstdint>
#include <md5.h>

namespace tansu::demo {

std::string md5Hex(std::string_view data) {
    char hex[MD5_DIGEST_STRING_LENGTH];
    MD5Data(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), hex);
    return std::string(hex, MD5_DIGEST_STRING_LENGTH - 1);
}

} // namespace tansu::demo
