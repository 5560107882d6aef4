// The net call against an in-test script service: the form it posts, how the
// reply is decoded and how often a failing call is tried.
#include "Helper/ScriptHostConfig.h"
#include "Impl/Network/NetCall.h"
#include "Script/ScriptBridge.h"
#include "platform/support/LocalHttpServer.h"
#include "support/HostRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The form fields of a raw body, in the order they were sent.
Fields parseForm(const std::string& body) {
    // The body is split on '&' first and each piece on its first '=', so escaped '&' and '='
    // inside a value stay in their field. A piece with no '=' gets an empty value. decode_url with
    // true also turns '+' into a space. Because the loop runs while start <= size, an empty body
    // still gives one empty pair.
    Fields fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        std::string pair = body.substr(start, end - start);
        auto eq = pair.find('=');
        fields.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                            eq == std::string::npos ? ""
                                                    : httplib::detail::decode_url(pair.substr(eq + 1), true));
        // Stepping past the last piece makes start = size + 1, which ends the loop.
        start = end + 1;
    }
    return fields;
}

// Each test gets its own local server that answers at the service path. The config points the net
// call at it, and the bridge supplies the user and caller ids that every form carries.
class NetCallTest : public testing::Test {
protected:
    void SetUp() override {
        server.http().Post("/OnlineMethod/Default.aspx",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               // Counted outside the lock, since attempts is atomic and the count
                               // must rise even on failing replies.
                               int attempt = ++attempts;
                               std::string answer;
                               int failing = 0;
                               {
                                   std::lock_guard lock(mutex);
                                   bodies.push_back(req.body);
                                   contentType = req.get_header_value("Content-Type");
                                   answer = reply;
                                   // Copies the settings under the lock, so the reply is built
                                   // without holding it.
                                   failing = failures;
                               }
                               // The first `failing` attempts are unusable. Odd attempts give
                               // status 500. Even ones give a 200 whose body decodeResult turns
                               // into no text, like the "\0\xff" case below.
                               if (attempt <= failing) {
                                   // Alternate the two kinds of unusable reply.
                                   if (attempt % 2)
                                       res.status = 500, res.set_content("server error", "text/plain");
                                   else
                                       res.set_content(std::string("\0\xff\xfe", 3), "text/plain");
                                   return;
                               }
                               res.set_content(answer, "text/plain; charset=utf-8");
                           });
        server.start();
        ScriptHostConfig config;
        config.scriptServiceUrl = server.url("/OnlineMethod/Default.aspx");
        ScriptHostConfig::set(config);
        // These ids become the userid and callerID fields. TearDown resets only the config, so
        // they stay set on the bridge.
        ScriptBridge::current().setUserId("U7");
        ScriptBridge::current().setCallerId("C9");
    }
    void TearDown() override { ScriptHostConfig::set({}); }

    std::string call(ParamerList& args) {
        NET_CALL handler;
        // Calls with the handler's own function id; the result's first item is the decoded reply
        // text.
        auto result = handler.call(handler.getFunctionId(), &args);
        EXPECT_TRUE(result);
        return result ? result->resultData.getVariableItemData2(0) : "<none>";
    }

    // What the service answers; set under the lock, since its handlers run
    // on the server's threads.
    void answer(int failing, std::string text = "OK") {
        // Tests set the reply before calling, so the handler's next read sees it.
        std::lock_guard lock(mutex);
        failures = failing;
        reply = std::move(text);
    }

    std::atomic<int> attempts{0};
    int failures{0};
    std::string reply{"OK"};
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::string contentType;
    // Last, so that it stops (and its handlers end) before the fields they use go.
    LocalHttpServer server;
};

// Each form starts with userid, callerID and functionID in that order, followed by arg0, arg1 and
// so on.
TEST_F(NetCallTest, PostsTheFormFieldsInOrderWithEscapedValues) {
    {
        ParamerList args;
        args.addData2("getTime");
        EXPECT_EQ(call(args), "OK");
    }
    {
        ParamerList args;
        args.addData2("echo");
        // A list argument: its items are joined with ';' into one field, and any ';' or '\' inside
        // an item is escaped with a backslash. So "a;b" and "c\d" become a\;b;c\\d.
        VariableList& values = args.addData2("a;b");
        values.addVariableItem1(VariableItem::make("x", "c\\d", VariableItemType::getObject));
        // A plain argument is sent as is; the form encoding alone escapes its space, '&' and '='.
        args.addData2("中文 &=");
        call(args);
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(parseForm(bodies[0]),
              (Fields{{"userid", "U7"}, {"callerID", "C9"}, {"functionID", "getTime"}}));
    EXPECT_EQ(parseForm(bodies[1]), (Fields{{"userid", "U7"},
                                            {"callerID", "C9"},
                                            {"functionID", "echo"},
                                            {"arg0", "a\\;b;c\\\\d"},
                                            {"arg1", "中文 &="}}));
    // The form is posted URL-encoded.
    EXPECT_NE(contentType.find("application/x-www-form-urlencoded"), std::string::npos);
}

// decodeResult takes the text between the first zero byte and the next zero byte or the end. A
// body with no zero byte is taken whole. Bytes that are not valid text, or no body at all, give
// nullopt. For example, "head\0OK\0tail" gives "OK", and "\0" alone gives the empty text.
TEST(NetCallDecode, ZeroByteRepliesAndInvalidText) {
    const struct {
        std::optional<std::string> body;
        std::optional<std::string> text;
    } cases[] = {
        {std::string("\0OK", 3), "OK"},
        {std::string("head\0OK\0tail", 12), "OK"},
        {std::string("\0", 1), ""},
        {"whole body", "whole body"},
        {"", ""},
        {std::string("\xff\xfe"), std::nullopt},
        {std::string("\0\xff", 2), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NET_CALL::decodeResult(c.body), c.text) << (c.body ? *c.body : "<none>");
}

TEST_F(NetCallTest, SixFailuresThenSuccessTakeSevenAttempts) {
    // Attempts 1 to 6 fail, alternating between the two kinds. The seventh receives "\0OK", which
    // decodes to "OK".
    answer(6, std::string("\0OK", 3));
    ParamerList args;
    args.addData2("getTime");
    EXPECT_EQ(call(args), "OK");
    EXPECT_EQ(attempts.load(), 7);
}

TEST_F(NetCallTest, SevenFailuresGiveTheEmptyTextAndTheNextCallStartsAfresh) {
    // All seven attempts fail. The call still yields a result, carrying the empty text rather than
    // no item.
    answer(7);
    NET_CALL handler;
    ParamerList args;
    args.addData2("getTime");
    auto first = handler.call(handler.getFunctionId(), &args);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resultData.getVariableItemData2(0), "");
    EXPECT_EQ(attempts.load(), 7);
    // The count of attempts went back to 0: the next call may try 7 times again.
    answer(100);
    handler.call(handler.getFunctionId(), &args);
    EXPECT_EQ(attempts.load(), 14);
}

TEST(NetCallUnreachable, NoServiceGivesTheEmptyText) {
    // Starting and stopping a server yields a URL that nothing answers on.
    LocalHttpServer gone;
    gone.start();
    const std::string url = gone.url("/OnlineMethod/Default.aspx");
    gone.stop();
    ScriptHostConfig config;
    config.scriptServiceUrl = url;
    ScriptHostConfig::set(config);
    NET_CALL handler;
    ParamerList args;
    args.addData2("getTime");
    auto result = handler.call(handler.getFunctionId(), &args);
    // Resets the config before the assertions, so a failure cannot leave the dead URL for later
    // tests.
    ScriptHostConfig::set({});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->resultData.getVariableItemData2(0), "");
}

// The script's call(@netcall, ...) statement goes through the same handler and returns the decoded
// reply as the value.
TEST_F(NetCallTest, ScriptCallStatementReachesTheService) {
    answer(0, "优惠码：AB12");
    HostRun host;
    auto report = host.run("sub main(ObjectArray args[10])\n"
                           "Object r\n"
                           "r = call(@netcall, \"getCoupon\", sys_get_cur_itemid())\n"
                           "println(r)\n"
                           "endsub\n");
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(host.lines(), std::vector<std::string>{"println:优惠码：AB12"});
    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    // sys_get_cur_itemid() gives "A1" in this host. It is the only argument, so it is the last
    // field as arg0.
    EXPECT_EQ(parseForm(bodies[0]).back(), (std::pair<std::string, std::string>{"arg0", "A1"}));
}

} // namespace
