// An answer body as a hostile server or a damaged connection might send it:
// cutting the fragment and reading its records must never crash, and every
// record the reader gives must be readable through the public functions.
#include "Helper/WebService/SoapEnvelope.h"
#include "Helper/WebService/SoapResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readAll(const std::optional<SoapResult>& result) {
    if (!result)
        return;
    std::size_t total = result->rootName().size() + result->code().size() + result->msg().size();
    for (const SoapRecord& record : result->records()) {
        for (const auto& [name, value] : record.fields) {
            if (!record.has(name))
                __builtin_trap(); // a field the record holds must be found by its name
            total += record.field(name).size() + splitFieldList(value).size();
        }
    }
    for (const char* key : {"busLine", "stations", "code"})
        total += result->list(key).size();
    if (total == static_cast<std::size_t>(-1))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    SoapFragment fragment = cutSoapFragment(body);
    if (fragment.outcome == FragmentOutcome::Found && !fragment.text)
        __builtin_trap();
    readAll(SoapResult::parse(fragment.text));
    // The record reader on the whole input as well, so that it sees more than
    // what the cut lets through.
    readAll(SoapResult::parse(body));
    (void)cutBetween(body, "<systemTime>", "</systemTime>");
    return 0;
}
