// A request body as a hostile client might send it to the demo back end:
// parsing must never crash and refuses only with a SoapFault; whatever it
// accepts, echoed into an answer or a fault, must give well-formed XML.
#include "SoapEnvelope.h"

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void mustBeWellFormed(const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        __builtin_trap();
    xmlFreeDoc(doc);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tansu::demo;
    const std::string body(reinterpret_cast<const char*>(data), size);
    SoapRequest request;
    try {
        request = parseSoapRequest(body);
    } catch (const SoapFault& fault) {
        mustBeWellFormed(writeSoapFault(fault.side(), fault.what()));
        return 0;
    }
    Answer answer = Answer::refusal(request.action);
    for (const auto& [name, value] : request.parameters)
        answer.addItem().set("name", name).set("value", value);
    mustBeWellFormed(writeSoapAnswer(request.action, request.actionNamespace, answer));
    mustBeWellFormed(writeSoapFault(SoapFault::Side::Client, "unknown action: " + request.action));
    (void)soapActionAgrees(request.actionNamespace + request.action, request.action);
    return 0;
}
