// The descriptions (WSDL) of the back end's services: written from the action
// tables, served at "?WSDL", and good enough for a generated client to call
// every action with.
#include "Actions.h"
#include "ServiceDescription.h"
#include "support/ServerFixture.h"

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace tansu::demo::test {
namespace {

using ServiceDescriptionTest = ServerFixture;

// The deleter lets unique_ptr release libxml2 documents with xmlFreeDoc.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Returns the attribute's text, or an empty string when it is absent.
std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Elements of a local name anywhere under a node, in document order.
void collect(const xmlNode* node, const char* name, std::vector<const xmlNode*>& found) {
    // Walks the siblings and recurses into the children before moving on, so matches come out in
    // document order, nested matches included. Only the local name is compared, so a prefixed
    // element such as soap:operation matches "operation".
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (std::string(reinterpret_cast<const char*>(node->name)) == name)
            found.push_back(node);
        collect(node->children, name, found);
    }
}

// The first match at any depth below the node, not only among its direct children; nullptr when
// there is none.
const xmlNode* child(const xmlNode* node, const char* name) {
    std::vector<const xmlNode*> found;
    collect(node->children, name, found);
    return found.empty() ? nullptr : found.front();
}

// Pairs a service path with the action table its description must match; the table is held by
// reference.
struct Served {
    const char* path;
    const ActionTable& actions;
};

TEST_F(ServiceDescriptionTest, EachServiceDescribesItsActionsWithTheirParameters) {
    httplib::Client client("127.0.0.1", server->port());
    // The traffic service is described from the same action table as the main service.
    const Served services[] = {{"/service.asmx", backEndActions()},
                               {"/TrafficService.asmx", backEndActions()},
                               {"/InteractService.asmx", interactionActions()}};
    for (const auto& [path, actions] : services) {
        for (const char* query : {"?WSDL", "?wsdl", "?Wsdl"}) {
            auto answer = client.Get(std::string(path) + query);
            ASSERT_TRUE(answer) << path << query;
            EXPECT_EQ(answer->status, 200);
            // rfind at position 0 equal to 0 means the header starts with "text/xml", so a charset
            // may follow.
            EXPECT_EQ(answer->get_header_value("Content-Type").rfind("text/xml", 0), 0u);
            std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(answer->body.data(),
                                                               static_cast<int>(answer->body.size()),
                                                               "wsdl.xml", nullptr, XML_PARSE_NONET));
            ASSERT_TRUE(doc) << path << query << ": not XML";
            const xmlNode* root = xmlDocGetRootElement(doc.get());
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(root->name)), "definitions");
            EXPECT_EQ(attribute(root, "targetNamespace"), kServiceNamespace);

            // One operation per action in the binding, each with the client's SOAPAction.
            std::vector<const xmlNode*> bindings;
            collect(root->children, "binding", bindings);
            ASSERT_FALSE(bindings.empty());
            std::set<std::string> operations;
            // Only the binding's direct children are counted as its operations; `child` then finds
            // the soap:operation nested in each one.
            for (const xmlNode* operation = bindings.front()->children; operation;
                 operation = operation->next) {
                if (operation->type != XML_ELEMENT_NODE ||
                    std::string(reinterpret_cast<const char*>(operation->name)) != "operation")
                    continue;
                std::string name = attribute(operation, "name");
                operations.insert(name);
                const xmlNode* soapOperation = child(operation, "operation");
                ASSERT_TRUE(soapOperation) << name;
                EXPECT_EQ(attribute(soapOperation, "soapAction"), std::string(kServiceNamespace) + name);
                EXPECT_EQ(attribute(soapOperation, "style"), "document");
                EXPECT_EQ(attribute(child(child(operation, "input"), "body"), "use"), "literal") << name;
            }
            std::set<std::string> expected;
            for (const auto& [name, action] : actions)
                expected.insert(name);
            // Comparing sets requires exactly the table's actions, with none missing and none
            // extra.
            EXPECT_EQ(operations, expected) << path;

            // The request element of an action lists its parameters, the required ones first.
            std::vector<const xmlNode*> elements;
            collect(root->children, "element", elements);
            for (const auto& [name, action] : actions) {
                // The request element is the one declared directly under a schema with the
                // action's name, which tells it apart from the parameter elements nested inside
                // other requests.
                auto request = std::find_if(elements.begin(), elements.end(), [&](const xmlNode* e) {
                    return e->parent &&
                           std::string(reinterpret_cast<const char*>(e->parent->name)) == "schema" &&
                           attribute(e, "name") == name;
                });
                ASSERT_NE(request, elements.end()) << name;
                std::vector<const xmlNode*> parameters;
                collect((*request)->children, "element", parameters);
                ASSERT_EQ(parameters.size(), action.required.size() + action.optional.size()) << name;
                for (std::size_t i = 0; i < parameters.size(); ++i) {
                    // The first `required.size()` entries must be the required parameters in table
                    // order, with minOccurs 1, followed by the optional ones with minOccurs 0.
                    const bool required = i < action.required.size();
                    EXPECT_EQ(attribute(parameters[i], "name"),
                              required ? action.required[i] : action.optional[i - action.required.size()]);
                    EXPECT_EQ(attribute(parameters[i], "minOccurs"), required ? "1" : "0") << name;
                    EXPECT_EQ(attribute(parameters[i], "type"), "s:string");
                }
            }

            // The service is where the description was asked for.
            const xmlNode* address = child(child(root, "service"), "address");
            ASSERT_TRUE(address);
            // The address is built from the port and path of this request, so each service points
            // at itself.
            EXPECT_EQ(attribute(address, "location"),
                      "http://127.0.0.1:" + std::to_string(server->port()) + path);
        }
        // Without the query the probe page answers as before.
        auto probe = client.Get(path);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->get_header_value("Content-Type").rfind("text/html", 0), 0u) << path;
    }
}

// The table's parameters are what the handlers read: without a required one
// an action faults naming it; with all of them given it never says one is missing.
TEST_F(ServiceDescriptionTest, RequiredParametersAreThoseTheActionsNeed) {
    // The traffic service shares the main table, so it is not checked a second time here.
    const Served services[] = {{"/service.asmx", backEndActions()},
                               {"/InteractService.asmx", interactionActions()}};
    for (const auto& [path, actions] : services) {
        SoapTestClient client(server->port(), path);
        for (const auto& [name, action] : actions) {
            Parameters all;
            for (const auto& parameter : action.required)
                all.emplace_back(parameter, "1");
            SoapResult given = client.call(name, all);
            // Given every required parameter set to "1", no reply may report a missing parameter,
            // whatever else the action answers.
            EXPECT_EQ(given.body.find("missing parameter"), std::string::npos) << name << ": " << given.body;
            // Each required parameter is left out once, and the fault must name that parameter.
            for (const auto& left : action.required) {
                Parameters some;
                for (const auto& parameter : action.required) {
                    if (parameter != left)
                        some.emplace_back(parameter, "1");
                }
                SoapResult missing = client.call(name, some);
                EXPECT_EQ(missing.status, 500) << name << " without " << left;
                EXPECT_NE(missing.body.find("missing parameter: " + left), std::string::npos)
                    << name << ": " << missing.body;
            }
        }
    }
}

TEST(ServiceDescriptionUnit, NamesAreEscapedAndTheActionHeaderKeepsItsSlash) {
    ActionTable actions;
    actions.emplace("ask", Action{nullptr, {"a&b"}, {}});
    const std::string wsdl = describeService("x", actions, "http://h/x.asmx?a=1&b=2", "urn:tansu");
    EXPECT_NE(wsdl.find("name=\"a&amp;b\""), std::string::npos) << wsdl;
    EXPECT_NE(wsdl.find("location=\"http://h/x.asmx?a=1&amp;b=2\""), std::string::npos);
    // With the namespace "urn:tansu", the description puts a slash between the namespace and the
    // action name.
    EXPECT_NE(wsdl.find("soapAction=\"urn:tansu/ask\""), std::string::npos);
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(wsdl.data(), static_cast<int>(wsdl.size()), "wsdl.xml", nullptr, XML_PARSE_NONET));
    EXPECT_TRUE(doc);
}

// A client generated from the served description by python3-zeep calls every
// action; the script holds the table of calls and their expected answers.
TEST_F(ServiceDescriptionTest, AGeneratedClientCallsEveryActionThroughTheDescription) {
    const char* python = "/usr/bin/python3";
    // Without the interpreter the test is skipped rather than failed.
    if (::access(python, X_OK) != 0)
        GTEST_SKIP() << "no " << python << ": the generated-client test needs Debian's python3-zeep";
    // NO_PROXY keeps the loopback calls off any proxy set in the environment, and `2>&1` brings
    // the script's errors into the captured output.
    const std::string command = std::string("NO_PROXY=127.0.0.1 no_proxy=127.0.0.1 ") + python + " " +
                                TANSU_SERVER_TEST_DIR + "/clients/zeep_client.py " + server->baseUrl() +
                                " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    // pclose returns the child's wait status, which the WIFEXITED and WEXITSTATUS checks below
    // decode.
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    // Exit code 77 is the script reporting that it cannot run, so the test is skipped and shows
    // the script's output.
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The summary line must report zero failures.
    EXPECT_NE(output.find(", 0 failures"), std::string::npos) << output;
}

} // namespace
} // namespace tansu::demo::test
