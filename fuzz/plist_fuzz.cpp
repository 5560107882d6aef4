// A property-list file as a damaged disk or a planted file might hold it:
// reading must never crash, and what was read must be written as XML that
// reads back as the same value (a setting saved once must survive the next
// start).
#include "platform/PropertyList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool hasNaN(const platform::PlistValue& value) {
    if (value.isReal())
        return std::isnan(value.asReal());
    for (const auto& item : value.items())
        if (hasNaN(item))
            return true;
    return false;
}

// Whether a text can stand in XML 1.0 as it is: UTF-8 without control characters
// other than tab and line ends (no NUL in particular).
bool xmlText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Texts that XML cannot hold (data read as bytes, a NUL in a binary list's
// string) do not come back the same: a known limit of the XML form, reported
// once; the round trip is compared for everything else.
bool xmlRepresentable(const platform::PlistValue& value) {
    if (value.isString())
        return xmlText(value.asString());
    if (value.isDictionary()) {
        for (const auto& key : value.keys())
            if (!xmlText(key))
                return false;
    }
    for (const auto& item : value.items())
        if (!xmlRepresentable(item))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto value = platform::parsePropertyList(bytes);
    if (!value)
        return 0;
    const std::string xml = platform::propertyListXml(*value);
    auto again = platform::parsePropertyList(xml);
    if (!again)
        __builtin_trap(); // what the writer made does not read back
    if (!hasNaN(*value) && xmlRepresentable(*value) && !(*again == *value))
        __builtin_trap(); // it reads back as another value
    return 0;
}
