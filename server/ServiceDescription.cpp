/*
 * Writes a WSDL 1.1 document for an action table as one string, in the order types, messages, port
 * type, binding and service, each section walking the table once. Every action yields request and
 * response elements, a SoapIn and SoapOut message, an operation and a document/literal binding
 * with its soapAction. The response's Result element and the DataSet types match the envelopes
 * writeSoapAnswer produces. Names, the namespace and the address all pass through xmlEscape.
 */
#include "ServiceDescription.h"

namespace tansu::demo {

namespace {

// Emits one string element per parameter name with the given minOccurs, "1" for required and "0"
// for optional parameters, and maxOccurs 1 because a request carries each parameter once.
void addParameters(std::string& out, const std::vector<std::string>& names, const char* minOccurs) {
    for (const std::string& name : names) {
        out += "<s:element name=\"";
        out += xmlEscape(name);
        out += "\" type=\"s:string\" minOccurs=\"";
        out += minOccurs;
        out += "\" maxOccurs=\"1\"/>";
    }
}

} // namespace

std::string describeService(std::string_view serviceName, const ActionTable& actions,
                            std::string_view address, std::string_view targetNamespace) {
    const std::string ns = xmlEscape(targetNamespace);
    // The client's "SOAPAction" header: the namespace, a slash, the action.
    const std::string actionPrefix = ns.empty() || ns.back() == '/' ? ns : ns + "/";
    const std::string service = xmlEscape(serviceName);
    std::string out;
    // Only a size hint: about 4 KB of fixed text plus 1 KB per action.
    out.reserve(4096 + actions.size() * 1024);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
           "xmlns:s=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"" +
           ns + "\" targetNamespace=\"" + ns + "\">\n";

    // Request elements are in the service's namespace, as the client sends
    // them; the data set inside a result is in no namespace (xmlns="").
    out += "<wsdl:types><s:schema elementFormDefault=\"qualified\" targetNamespace=\"" + ns + "\">\n";
    for (const auto& [name, action] : actions) {
        const std::string element = xmlEscape(name);
        out += "<s:element name=\"" + element + "\"><s:complexType><s:sequence>";
        addParameters(out, action.required, "1");
        addParameters(out, action.optional, "0");
        out += "</s:sequence></s:complexType></s:element>\n";
        out += "<s:element name=\"" + element + "Response\"><s:complexType><s:sequence><s:element name=\"" +
               element +
               "Result\" type=\"tns:DataSet\" minOccurs=\"0\" maxOccurs=\"1\"/>"
               "</s:sequence></s:complexType></s:element>\n";
    }
    // The choice of NewDataSet or DocumentElement mirrors Answer::Root, and form="unqualified"
    // matches the xmlns="" that writeSoapAnswer puts on the dataset root.
    out += "<s:complexType name=\"DataSet\"><s:choice>"
           "<s:element name=\"NewDataSet\" form=\"unqualified\" type=\"tns:DataTables\"/>"
           "<s:element name=\"DocumentElement\" form=\"unqualified\" type=\"tns:DataTables\"/>"
           "</s:choice></s:complexType>\n"
           "<s:complexType name=\"DataTables\"><s:sequence>"
           "<s:element name=\"Table\" form=\"unqualified\" type=\"tns:DataRecord\" minOccurs=\"0\" "
           "maxOccurs=\"unbounded\"/></s:sequence></s:complexType>\n"
           // A record's fields differ from action to action and from answer
           // to answer (a refusal has "code" and "msg" only): named texts.
           "<s:complexType name=\"DataRecord\"><s:sequence>"
           "<s:any minOccurs=\"0\" maxOccurs=\"unbounded\" processContents=\"skip\"/>"
           "</s:sequence></s:complexType>\n"
           "</s:schema></wsdl:types>\n";

    for (const auto& [name, action] : actions) {
        const std::string element = xmlEscape(name);
        out += "<wsdl:message name=\"" + element +
               "SoapIn\"><wsdl:part name=\"parameters\" element=\"tns:" + element + "\"/></wsdl:message>\n";
        out += "<wsdl:message name=\"" + element +
               "SoapOut\"><wsdl:part name=\"parameters\" element=\"tns:" + element +
               "Response\"/></wsdl:message>\n";
    }

    // The port type and the binding both take the service name plus "Soap"; the service's port
    // below refers to the binding by that name.
    out += "<wsdl:portType name=\"" + service + "Soap\">\n";
    for (const auto& [name, action] : actions) {
        const std::string element = xmlEscape(name);
        out += "<wsdl:operation name=\"" + element + "\"><wsdl:input message=\"tns:" + element +
               "SoapIn\"/><wsdl:output message=\"tns:" + element + "SoapOut\"/></wsdl:operation>\n";
    }
    out += "</wsdl:portType>\n";

    out += "<wsdl:binding name=\"" + service + "Soap\" type=\"tns:" + service +
           "Soap\"><soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
    for (const auto& [name, action] : actions) {
        const std::string element = xmlEscape(name);
        out += "<wsdl:operation name=\"" + element + "\"><soap:operation soapAction=\"" + actionPrefix +
               element +
               "\" style=\"document\"/><wsdl:input><soap:body use=\"literal\"/></wsdl:input>"
               "<wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>\n";
    }
    out += "</wsdl:binding>\n";

    out += "<wsdl:service name=\"" + service + "\"><wsdl:port name=\"" + service +
           "Soap\" binding=\"tns:" + service + "Soap\"><soap:address location=\"" + xmlEscape(address) +
           "\"/></wsdl:port></wsdl:service>\n</wsdl:definitions>\n";
    return out;
}

} // namespace tansu::demo
