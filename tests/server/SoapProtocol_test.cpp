// The envelope, the fragment forms and the faults of the demo back end, seen
// over HTTP the way the client sees them.
#include "Actions.h"
#include "Digest.h"
#include "ServerClock.h"
#include "SoapEnvelope.h"
#include "support/ServerFixture.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tansu::demo::test {
namespace {

using SoapProtocolTest = ServerFixture;

// Calls an action that takes no parameters and checks the raw body before the parsed fragment. The
// answer element is the action name plus "Response" in the request's namespace, and the dataset
// sits as text inside the "…Result" element. The parsed fragment must have a NewDataSet root, code
// "200" and a first record whose uid is 16 characters long.
TEST_F(SoapProtocolTest, AnswersAnEmptyActionWithTheDatasetInsideTheResultElement) {
    SoapResult result = SoapTestClient(server->port()).call("anonymousUserRegister");
    ASSERT_EQ(result.status, 200);
    EXPECT_NE(result.body.find("<anonymousUserRegisterResponse xmlns=\"http://tansu.example.cn/\">"
                               "<anonymousUserRegisterResult><NewDataSet"),
              std::string::npos)
        << result.body;
    ASSERT_TRUE(result.fragment);
    EXPECT_EQ(result.fragment->rootName, "NewDataSet");
    EXPECT_EQ(result.fragment->code(), "200");
    EXPECT_EQ(result.fragment->records[0]["uid"].size(), 16u);
}

// The fragment root here is DocumentElement, not NewDataSet. systemTime must equal the epoch
// milliseconds of a fixed city time, so this passes only while the fixture's server reports that
// moment and not the real clock.
TEST_F(SoapProtocolTest, SomeActionsAnswerADocumentElement) {
    Fragment answer = call("getDateTime");
    EXPECT_EQ(answer.rootName, "DocumentElement");
    EXPECT_EQ(answer.records[0]["systemTime"], std::to_string(*parseCityTime("2026-12-11 08:30:00")));
}

// Each pair is a versionCode and the needUpdate expected for it: below 1 gives "true", while 1,
// 1.0.0 and higher give "false". The empty phoneFeature must still be taken as given, because
// every case expects code "200" and not a missing-parameter answer.
TEST_F(SoapProtocolTest, EmptyParameterElementsCountAsGivenAndVersionsCompareByNumber) {
    // The client sends a whole-number version code and an empty "phoneFeature".
    const std::pair<const char*, const char*> cases[] = {
        {"0", "true"}, {"0.9", "true"}, {"1", "false"}, {"1.0.0", "false"}, {"2", "false"}, {"10", "false"}};
    for (const auto& [version, needUpdate] : cases) {
        Fragment answer =
            call("getUpdateInfo", {{"clientType", "iphone"}, {"versionCode", version}, {"phoneFeature", ""}});
        EXPECT_EQ(answer.code(), "200");
        // The version is streamed into the failure message, so a failed case shows which input
        // broke.
        EXPECT_EQ(answer.records[0]["needUpdate"], needUpdate) << version;
        // fourceUpdate stays "false" for every version, including the ones that need an update.
        EXPECT_EQ(answer.records[0]["fourceUpdate"], "false");
    }
}

// Asks for a page of 11 but requires only five titles. infoContent must come back starting with
// "<p>", so markup in record text has to be escaped into the envelope and unescaped again by the
// client.
TEST_F(SoapProtocolTest, TextWithMarkupSurvivesTheEnvelope) {
    Fragment answer = call("getBusAnnouncement", {{"pageIndex", "1"}, {"pageSize", "11"}});
    ASSERT_EQ(answer.code(), "200");
    auto titles = answer.list("infoTitle");
    ASSERT_GE(titles.size(), 5u);
    // rfind with start position 0 is a starts-with test: it can only match at index 0.
    EXPECT_EQ(answer.records[0]["infoContent"].rfind("<p>", 0), 0u) << answer.records[0]["infoContent"];
    // infoTime values are compared as strings, so this newest-first check relies on their text
    // order following time order.
    EXPECT_GE(answer.records[0]["infoTime"], answer.records[1]["infoTime"]) << "newest first";
}

// Requests that are not answered by an action: each gets a SOAP fault with
// status 500, and the server goes on serving.
struct BadRequest {
    // Label streamed into every failure message of the loop.
    const char* name;
    // Raw POST body, sent as is without any envelope added.
    std::string body;
    // Value for the SOAPAction header; an empty value leaves the body alone to decide the fault.
    std::string soapAction;
    // Substring the fault body must contain, tying each case to its own reason.
    const char* faultText;
};

// One well-formed envelope is reused three times: cut in half, sent under another action's header,
// and with its first line replaced by a declaration plus a DOCTYPE that declares an entity. The
// 300 KiB parameter must be refused by size, not parsed.
TEST_F(SoapProtocolTest, RefusesBadRequestsWithAFaultAndKeepsServing) {
    const std::string good = buildEnvelope("getBusLineRoute", {{"busLine", "1"}});
    const BadRequest cases[] = {
        {"not xml", "this is not xml <", "http://tansu.example.cn/getBusLineRoute", "well-formed"},
        {"truncated", good.substr(0, good.size() / 2), "http://tansu.example.cn/getBusLineRoute",
         "well-formed"},
        {"unknown action", buildEnvelope("getFlightTimes", {}), "http://tansu.example.cn/getFlightTimes",
         "unknown action"},
        {"missing parameter", buildEnvelope("getBusLineRoute", {}), "http://tansu.example.cn/getBusLineRoute",
         "missing parameter: busLine"},
        {"header names another action", good, "http://tansu.example.cn/getBusLocation", "SOAPAction"},
        {"not an envelope", "<?xml version=\"1.0\"?><html><body/></html>", "", "envelope"},
        {"empty body",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/>"
         "</soap:Envelope>",
         "", "no action"},
        {"entities",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + good.substr(good.find('\n') + 1),
         "http://tansu.example.cn/getBusLineRoute", "document type"},
        {"too large", buildEnvelope("getBusLineRoute", {{"busLine", std::string(300 * 1024, 'x')}}),
         "http://tansu.example.cn/getBusLineRoute", "too large"},
    };
    // A single client is reused for every case, so each case also shows the server still answers
    // after the fault before it.
    SoapTestClient client(server->port());
    for (const auto& bad : cases) {
        SoapResult result = client.post(bad.body, bad.soapAction);
        EXPECT_EQ(result.status, 500) << bad.name;
        EXPECT_NE(result.body.find("<soap:Fault>"), std::string::npos) << bad.name;
        EXPECT_NE(result.body.find(bad.faultText), std::string::npos) << bad.name << ": " << result.body;
        // A fault carries no fragment text, so client code cannot mistake it for a dataset.
        EXPECT_FALSE(result.fragmentText) << bad.name << ": a fault has no fragment";
    }
    // The "keeps serving" half: after all nine faults, a normal call still gets code "200".
    Fragment answer = call("getBusLineRoute", {{"busLine", "1"}});
    EXPECT_EQ(answer.code(), "200");
}

// Envelopes this server cannot take as they are: each gets the fault its SOAP
// code names, so a client knows what to change.
struct EnvelopeCase {
    // Label used in failure messages.
    const char* name;
    // Whole envelope posted under the getDateTime header.
    std::string body;
    // HTTP status expected: 500 for a fault, 200 when the action is answered.
    int status;
    // Expected faultcode text; nullptr means a fragment must come back instead.
    const char* faultCode; // none: the action is answered
};

// Only a SOAP 1.1 envelope is taken. A header block marked mustUnderstand="1" that is not
// understood must fault, unless it is aimed at some other actor.
TEST_F(SoapProtocolTest, OtherVersionsAndHeadersToUnderstandGetTheirFaults) {
    const std::string action = "<getDateTime xmlns=\"http://tansu.example.cn/\"/>";
    // Wraps the given header text, which may be empty, in a SOAP 1.1 envelope around the
    // getDateTime body.
    auto envelope = [&](const std::string& header) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">" +
               header + "<soap:Body>" + action + "</soap:Body></soap:Envelope>";
    };
    // Builds one header block, t:Session in a test namespace, with the given attributes.
    auto block = [](const std::string& attributes) {
        return "<soap:Header><t:Session xmlns:t=\"urn:test\" " + attributes + ">42</t:Session></soap:Header>";
    };
    // The two VersionMismatch cases differ: one is a real SOAP 1.2 namespace and the other is an
    // unknown namespace. The last case uses an unprefixed mustUnderstand, which lies outside the
    // envelope namespace and so must be ignored.
    const EnvelopeCase cases[] = {
        {"SOAP 1.2",
         "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>" + action +
             "</env:Body></env:Envelope>",
         500, "soap:VersionMismatch"},
        {"an envelope of no known version",
         "<Envelope xmlns=\"urn:elsewhere\"><Body>" + action + "</Body></Envelope>", 500, "soap:VersionMismatch"},
        {"must understand", envelope(block("soap:mustUnderstand=\"1\"")), 500, "soap:MustUnderstand"},
        {"must understand, for the next actor",
         envelope(block("soap:mustUnderstand=\"1\" soap:actor=\"http://schemas.xmlsoap.org/soap/actor/next\"")),
         500, "soap:MustUnderstand"},
        {"may be ignored", envelope(block("soap:mustUnderstand=\"0\"")), 200, nullptr},
        {"no attribute", envelope(block("")), 200, nullptr},
        {"for another actor", envelope(block("soap:mustUnderstand=\"1\" soap:actor=\"urn:gateway\"")), 200, nullptr},
        {"attribute outside the envelope's namespace", envelope(block("mustUnderstand=\"1\"")), 200, nullptr},
    };
    SoapTestClient client(server->port());
    for (const auto& c : cases) {
        SoapResult result = client.post(c.body, "http://tansu.example.cn/getDateTime");
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.body;
        if (c.faultCode) {
            // The faultcode element must match exactly, not just contain the code somewhere in the
            // body.
            EXPECT_NE(result.body.find(std::string("<faultcode>") + c.faultCode + "</faultcode>"), std::string::npos)
                << c.name << ": " << result.body;
        } else {
            EXPECT_TRUE(result.fragment) << c.name << ": " << result.body;
        }
    }
    // A SOAP 1.2 client learns which envelope is understood here.
    SoapResult upgrade = client.post(cases[0].body, "");
    EXPECT_NE(upgrade.body.find("<upg:SupportedEnvelope qname=\"soap:Envelope\"/>"), std::string::npos)
        << upgrade.body;
}

// Cuts fall every 7 bytes, from the empty body up to just short of the full envelope. Replacements
// fall every 5 bytes, with four bytes at each spot, several of them inside the multibyte Chinese
// text. Accepting only 200 or 500 rejects status 0, which is what a call gets when nothing
// answers, as the lifecycle test below shows.
TEST_F(SoapProtocolTest, DamagedEnvelopesNeverBreakTheServer) {
    // Every cut of a real envelope, and bytes flipped through it, get an answer or a fault.
    const std::string good = buildEnvelope(
        "getBusLocation",
        {{"lineNumber", "1"}, {"GPSNumber", "鼓楼"}, {"busCount", "3"}, {"lastStation", "清和园"}});
    SoapTestClient client(server->port());
    const std::string header = "http://tansu.example.cn/getBusLocation";
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        SoapResult result = client.post(good.substr(0, cut), header);
        EXPECT_TRUE(result.status == 200 || result.status == 500) << cut << ": " << result.status;
    }
    for (std::size_t at = 0; at < good.size(); at += 5) {
        for (char replacement : {'<', '&', '\0', '\xff'}) {
            std::string damaged = good;
            // Only one byte is overwritten each time, on a fresh copy, so damage never builds up
            // across cases.
            damaged[at] = replacement;
            SoapResult result = client.post(damaged, header);
            EXPECT_TRUE(result.status == 200 || result.status == 500) << at << ": " << result.status;
        }
    }
    // After hundreds of damaged posts, the same request sent clean must still succeed.
    EXPECT_EQ(call("getBusLocation",
                   {{"lineNumber", "1"}, {"GPSNumber", "鼓楼"}, {"busCount", "3"}, {"lastStation", "清和园"}})
                  .code(),
              "200");
}

// A quoted full URI, the bare action name and an empty header are all accepted; the unit test of
// soapActionAgrees below pins the rule.
TEST_F(SoapProtocolTest, AcceptsTheHeaderWithQuotesOrWithoutNamespace) {
    const std::string body = buildEnvelope("getChargePointArea", {});
    SoapTestClient client(server->port());
    for (const char* header : {"\"http://tansu.example.cn/getChargePointArea\"", "getChargePointArea", ""}) {
        SoapResult result = client.post(body, header);
        EXPECT_EQ(result.status, 200) << header;
    }
}

// buildEnvelope's third argument sets the request namespace, and the response element must carry
// that namespace instead of the fixed one.
TEST_F(SoapProtocolTest, AnswersInTheNamespaceOfTheRequest) {
    SoapResult result = SoapTestClient(server->port())
                            .post(buildEnvelope("getChargePointArea", {}, "http://other.example/ws/"),
                                  "http://other.example/ws/getChargePointArea");
    EXPECT_EQ(result.status, 200);
    EXPECT_NE(result.body.find("<getChargePointAreaResponse xmlns=\"http://other.example/ws/\">"),
              std::string::npos);
}

// Each of the 29 names must be in the table, and the size check then rules out extra entries in
// it. A duplicate in this array would also fail that check.
TEST(ActionTables, EveryActionOfTheClientIsServed) {
    const char* backEnd[] = {"translateToGPS",
                             "getWeatherInfo",
                             "getUpdateInfo",
                             "anonymousUserRegister",
                             "stationFuzzyQuery",
                             "getBusStationLines",
                             "getBusLineRoute",
                             "getBusLocation",
                             "translateToStation",
                             "getBusTransferRoute",
                             "getBusLineFuzzyQuery",
                             "getNearStationQuery",
                             "getChargeRecords",
                             "getConsumerRecords",
                             "getChargePoint",
                             "getChargePointArea",
                             "getBusAnnouncement",
                             "getLostAndFound",
                             "getSystemAnnouncement",
                             "getDateTime",
                             "userLogin",
                             "userRegister",
                             "userPasswordChange",
                             "getFavoriteList",
                             "AddFavorite",
                             "DelFavorite", // removing a favourite shop, which the client offers too
                             "getPicWall",
                             "getScript",
                             "inquiryShop"};
    for (const char* action : backEnd)
        EXPECT_EQ(backEndActions().count(action), 1u) << action;
    EXPECT_EQ(backEndActions().size(), std::size(backEnd));
    // The interaction table holds exactly the two Execute_Interact names and nothing else.
    EXPECT_EQ(interactionActions().size(), 2u);
    EXPECT_EQ(interactionActions().count("Execute_Interact_Add"), 1u);
    EXPECT_EQ(interactionActions().count("Execute_Interact_Ds"), 1u);
}

// Plain GETs on all three paths must answer 200 with the fixture's default endpoint setting.
TEST_F(SoapProtocolTest, ProbesOfBothEndpointsAnswer) {
    httplib::Client client("127.0.0.1", server->port());
    for (const char* path : {"/service.asmx", "/TrafficService.asmx", "/InteractService.asmx"}) {
        auto response = client.Get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 200) << path;
    }
}

// Each endpoint refuses the other's actions with a 500 fault, not an answer.
TEST_F(SoapProtocolTest, InteractionActionsLiveOnlyOnTheInteractionService) {
    SoapResult onMain = SoapTestClient(server->port()).call("Execute_Interact_Ds", {{"group", ""}});
    EXPECT_EQ(onMain.status, 500);
    SoapResult onInteract =
        SoapTestClient(server->port(), "/InteractService.asmx").call("getBusLineRoute", {{"busLine", "1"}});
    EXPECT_EQ(onInteract.status, 500);
}

// Clearing first makes the four requests below the whole log. The log keeps arrival order and also
// records refused and form requests.
TEST_F(SoapProtocolTest, RemembersWhatWasSentForTests) {
    server->clearReceivedRequests();
    call("getBusLocation",
         {{"lineNumber", "1"}, {"GPSNumber", "鼓楼"}, {"busCount", "3"}, {"lastStation", "清和园"}});
    call("getBusLineRoute", {{"busLine", "K1"}});
    SoapTestClient(server->port()).post("not xml", "x");
    httplib::Client("127.0.0.1", server->port())
        .Post("/OnlineMethod/Default.aspx", httplib::Params{{"userid", "A1"}, {"functionID", "getTime"}});

    auto all = server->receivedRequests();
    // The unparsable post and the form post are counted too, not just the SOAP actions.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].action, "getBusLocation");
    EXPECT_EQ(all[0].path, "/service.asmx");
    EXPECT_EQ(all[0].soapAction, "http://tansu.example.cn/getBusLocation");
    EXPECT_EQ(all[0].parameters.at("GPSNumber"), "鼓楼");
    // Exactly the four parameters sent are recorded, with none added.
    EXPECT_EQ(all[0].parameters.size(), 4u);
    // The unparsable body is kept verbatim with an empty action.
    EXPECT_EQ(all[2].action, "");
    EXPECT_EQ(all[2].body, "not xml");
    // For the form post, functionID becomes the action and the form fields become the parameters.
    EXPECT_EQ(all[3].action, "getTime");
    EXPECT_EQ(all[3].parameters.at("userid"), "A1");

    // lastRequest finds the most recent request with that action, and gives nothing when none was
    // received.
    auto route = server->lastRequest("getBusLineRoute");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->parameters.at("busLine"), "K1");
    EXPECT_FALSE(server->lastRequest("getPicWall"));
}

// With only the official endpoint, the other path answers 404 both to GET and to a SOAP post, with
// no fault body.
TEST(DemoServerEndpoints, OneEndpointOnlyLeavesTheOtherUnanswered) {
    DemoServerOptions options;
    options.endpoints = Endpoints::OfficialOnly;
    DemoServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    httplib::Client client("127.0.0.1", server.port());
    EXPECT_EQ(client.Get("/service.asmx")->status, 200);
    EXPECT_EQ(client.Get("/TrafficService.asmx")->status, 404);
    EXPECT_EQ(SoapTestClient(server.port(), "/TrafficService.asmx").call("getDateTime").status, 404);
}

// failRate 1.0 makes every call fail. The 50 ms delay still applies first, and the failure is a
// 503 with no fragment.
TEST(DemoServerEndpoints, InjectedFaultsAndDelaysStillAnswer) {
    DemoServerOptions options;
    options.failRate = 1.0;
    options.delayMs = 50;
    DemoServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    // Time is taken before the call, so the check covers the whole round trip.
    auto started = std::chrono::steady_clock::now();
    SoapResult result = SoapTestClient(server.port()).call("getDateTime");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    EXPECT_EQ(result.status, 503);
    EXPECT_FALSE(result.fragmentText);
}

// The second stop must be harmless. Status 0 is expected once nothing is listening on the port,
// and a stopped server refuses to start again.
TEST(DemoServerLifecycle, StopsAndReleasesThePort) {
    DemoServer server;
    ASSERT_TRUE(server.start()) << server.error();
    int port = server.port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(SoapTestClient(port).call("getDateTime").status, 200);
    server.stop();
    server.stop();
    EXPECT_EQ(SoapTestClient(port).call("getDateTime").status, 0);
    EXPECT_FALSE(server.start()) << "a stopped server does not start again";
}

// Without a fixed clock, systemTime must be within 5000 ms of the test's own clock.
TEST(DemoServerLifecycle, WithoutAFixedClockTheServerKeepsRealTime) {
    DemoServer server;
    ASSERT_TRUE(server.start()) << server.error();
    SoapResult result = SoapTestClient(server.port()).call("getDateTime");
    ASSERT_TRUE(result.fragment);
    long long served = std::stoll(result.fragment->records[0]["systemTime"]);
    long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    EXPECT_LT(std::llabs(now - served), 5000);
}

// start fails, and error() names the data folder, when dataDir does not exist.
TEST(DemoServerLifecycle, ReportsAMissingDataFolder) {
    DemoServerOptions options;
    options.dataDir = "/nonexistent/tansu-data";
    DemoServer server(options);
    EXPECT_FALSE(server.start());
    EXPECT_NE(server.error().find("data folder"), std::string::npos) << server.error();
}

// The process id keeps concurrent test runs from sharing a file, and the file is removed first so
// run 0 starts empty. Both runs register the same user, so "999" on run 1 shows the account was
// read back from the file.
TEST(DemoServerLifecycle, ADatabaseFileKeepsAccountsBetweenRuns) {
    auto file = std::filesystem::temp_directory_path() / ("tansu-demo-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    for (int run = 0; run < 2; ++run) {
        DemoServerOptions options;
        options.databaseFile = file.string();
        DemoServer server(options);
        ASSERT_TRUE(server.start()) << server.error();
        SoapResult result = SoapTestClient(server.port())
                                .call("userRegister", {{"uid", ""},
                                                       {"userName", "keeper"},
                                                       {"password", md5Hex("secret")},
                                                       {"Email", "k@example.com"},
                                                       {"mobile", ""},
                                                       {"ClientType", "ios"}});
        ASSERT_TRUE(result.fragment);
        EXPECT_EQ(result.fragment->code(), run == 0 ? "200" : "999") << "run " << run;
    }
    std::filesystem::remove(file);
}

// The header must end in "/" plus the whole action name, so "xgetBusLocation" fails. Surrounding
// quotes are stripped, and an empty header agrees with any action.
TEST(SoapEnvelopeUnit, SoapActionHeaderRules) {
    EXPECT_TRUE(soapActionAgrees("http://tansu.example.cn/getBusLocation", "getBusLocation"));
    EXPECT_TRUE(soapActionAgrees("\"http://x/getBusLocation\"", "getBusLocation"));
    EXPECT_TRUE(soapActionAgrees("", "getBusLocation"));
    EXPECT_FALSE(soapActionAgrees("http://tansu.example.cn/xgetBusLocation", "getBusLocation"));
    EXPECT_FALSE(soapActionAgrees("http://tansu.example.cn/getBusLineRoute", "getBusLocation"));
}

TEST(SoapEnvelopeUnit, EscapesTextAndDropsControlCharacters) {
    // The \x01 control character is dropped, not escaped, while <, >, & and the double quote
    // become entities.
    EXPECT_EQ(xmlEscape("a<b>&\"c\"\x01"), "a&lt;b&gt;&amp;&quot;c&quot;");
}

// Expected digests cover empty input, a short text, exactly 64 bytes, which is one MD5 block, and
// UTF-8 bytes of non-ASCII text.
TEST(SupportUnit, Md5OfKnownTexts) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("123456"), "e10adc3949ba59abbe56e057f20f883e");
    EXPECT_EQ(md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    EXPECT_EQ(md5Hex("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

// 2026 is not a leap year, so its Feb 29 is refused while 2024's round-trips. Hour 24, a "T"
// separator, a date alone and an empty string are all refused.
TEST(SupportUnit, CityTimeRoundTripsAndRefusesBadDates) {
    auto millis = parseCityTime("2026-12-11 08:30:00");
    ASSERT_TRUE(millis);
    EXPECT_EQ(*millis, 1796949000000LL); // 2026-12-11 00:30:00 UTC
    EXPECT_EQ(formatCityTime(*millis), "2026-12-11 08:30:00");
    EXPECT_EQ(formatCityTime(*parseCityTime("2024-02-29 23:59:59")), "2024-02-29 23:59:59");
    for (const char* bad :
         {"2026-02-29 10:00:00", "2026-12-11 24:00:00", "2026-12-11T08:30:00", "2026-12-11", ""})
        EXPECT_FALSE(parseCityTime(bad)) << bad;
}

} // namespace
} // namespace tansu::demo::test
