// The description (WSDL 1.1) of a SOAP service of the demo back end, written
// from its action table, so that generated clients (zeep, SoapUI, gSOAP) can
// call it: document/literal over a SOAP 1.1 binding, one operation per action
// whose request element lists the action's parameters as strings, and whose
// result element holds the data set the action answers ("NewDataSet" or
// "DocumentElement" of "Table" records whose fields are named texts).
//
//     std::string wsdl = describeService("service", backEndActions(),
//                                        "http://127.0.0.1:8080/service.asmx", kServiceNamespace);
#pragma once

#include "Actions.h"

#include <string>
#include <string_view>

namespace tansu::demo {

// serviceName names the service and its port type ("service", "InteractService");
// address is where the service answers.
std::string describeService(std::string_view serviceName, const ActionTable& actions,
                            std::string_view address, std::string_view targetNamespace);

} // namespace tansu::demo
