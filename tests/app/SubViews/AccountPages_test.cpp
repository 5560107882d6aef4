// The account pages of the More list against the demo back end (clock fixed
// on day 20798): what each page sends, what a success changes (the More row,
// the options file, the favourites) and what each failure shows.
#include "DetailViews/LocationFixture.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/User/UserManager.h"
#include "SubViews/SubMoreLogin.h"
#include "SubViews/SubMoreModify.h"
#include "SubViews/SubMoreRegister.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/TextFile.h"
#include "platform/ui/Button.h"

#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// md5(md5(password) + "20798"), computed apart from the client.
const char* const kDemoToken = "162505b485e1dac4ce74f6d741db697a"; // "123456"
// Expected as the password of the second of two logins started back to back; both tokens go into a
// multiset, so the order in which the two requests arrive does not matter.
const char* const kNopeToken = "632d395a1fc1fc615ea7dcc56b9a5429"; // "nope"
// Expected as newPassword when the password is changed to "654321"; the same request carries the
// old password as the day-salted kDemoToken.
const char* const kMd5Of654321 = "c33367701511b4f6020ec61ded352059";
// Every case of the table-driven failure test expects this same message, whether the day step, the
// login step or the shape of the login answer failed. It is compared whole, so any change to the
// client's wording fails all of those cases.
const char* const kNetworkFailure = "请求失败，可能是因为网络不够稳定，请重新尝试。";

// Adds to AppFixture the helpers these tests share: opening the More tab on a settled client,
// opening and filling the login page, waiting for alerts, reading the options file and counting
// requests per SOAP action.
class AccountPagesTest : public AppFixture {
protected:
    void TearDown() override {
        // UserManager and FavoriteManager are singletons that outlive each test, so both are
        // emptied before the base fixture tears down; a login left behind would start the next
        // test logged in with favourites loaded.
        UserManager::getInstance().userLogout();
        FavoriteManager::getInstance().userDidLogout();
        AppFixture::TearDown();
    }

    // The client on the More tab once start-up traffic (the anonymous id) has settled.
    void launchOnMore() {
        launch();
        // Waits for the anonymous id the client fetches at start-up; a missing id and an empty one
        // both count as not yet arrived.
        ASSERT_TRUE(driver.runUntil([] { return !MyHelper::getUserId().value_or("").empty(); }));
        // Lets the rest of the start-up traffic finish, so none of it reaches the request log
        // after that log is cleared below.
        driver.runUntilIdle();
        ASSERT_TRUE(driver.tapText("更多"));
        // Lets 1.1 seconds of driver time pass after the tab switch. The log is then cleared, so
        // sent() and lastRequest() see only the requests that each test's own actions cause.
        driver.advance(1.1);
        server->clearReceivedRequests();
    }

    TabMoreViewController& more() { return *app->m_viewTabMore; }

    // While logged out, row 0 of the More table opens the login page. The returned reference
    // points into the page that the More controller holds.
    SubMoreLogin& openLogin() {
        EXPECT_TRUE(driver.tapRow(more().table(), 0));
        return *more().loginPage();
    }

    // Sets the fields directly rather than typing into them, so no keyboard or first-responder
    // events occur. Only the tap is checked, because the tap is what starts the request.
    void logIn(SubMoreLogin& page, const std::string& name, const std::string& password) {
        page.userNameField().setText(name);
        page.passWordField().setText(password);
        EXPECT_TRUE(driver.tap(page.actionButton()));
    }

    // Returns false if no alert appears before the driver's run limit; callers wrap it in
    // ASSERT_TRUE so that a missing alert stops the test.
    bool alertShown() {
        return driver.runUntil([this] { return !driver.alertTitles().empty(); });
    }

    std::string optionsPath() { return documentsDirectory() + "/options.plist"; }
    // A missing file reads as "", so before-and-after comparisons also hold when the options file
    // has not been written yet.
    std::string optionsBytes() { return readTextFile(optionsPath()).value_or(""); }

    // Each request whose action matches adds 1 through the bool-to-size_t conversion. Only
    // requests since the last clearReceivedRequests are counted.
    size_t sent(const std::string& action) {
        size_t n = 0;
        for (auto& request : server->receivedRequests())
            n += request.action == action;
        return n;
    }
};

TEST_F(AccountPagesTest, LoginRenamesTheMoreRowKeepsTheAccountAndFetchesTheFavourites) {
    launchOnMore();
    // Kept so the test can show that the login replaces the anonymous id with the account's own
    // id.
    const auto anonymousId = MyHelper::getUserId();
    auto& page = openLogin();
    EXPECT_TRUE(page.view()->isInWindow());
    EXPECT_EQ(driver.firstResponder().get(), &page.userNameField());
    EXPECT_TRUE(page.passWordField().isSecureTextEntry());

    // Unlike logIn, driver.type goes through the keyboard path, which covers the focus and
    // secure-entry settings checked above.
    ASSERT_TRUE(driver.type(page.userNameField(), "demo"));
    ASSERT_TRUE(driver.type(page.passWordField(), "123456"));
    ASSERT_TRUE(driver.tap(page.actionButton()));
    // Row 0's text changes only once the login answer has been handled, so waiting on it covers
    // the whole round trip.
    ASSERT_TRUE(driver.runUntil([&] { return more().titles()[0] == "退出登录"; }));
    EXPECT_TRUE(driver.findByText("退出登录"));
    EXPECT_FALSE(page.view()->isInWindow());
    EXPECT_FALSE(driver.firstResponder());

    auto login = server->lastRequest("userLogin");
    ASSERT_TRUE(login);
    // The whole map is compared, so any extra parameter also fails. The password goes as the
    // day-salted token, not as typed.
    EXPECT_EQ(login->parameters, (std::map<std::string, std::string>{
                                     {"userName", "demo"}, {"password", kDemoToken}, {"ClientType", "ios"}}));
    EXPECT_EQ(MyHelper::getUserName(), "demo");
    // The stored password is the plain one, not the token that was sent.
    EXPECT_EQ(MyHelper::getUserPass(), "123456");
    EXPECT_EQ(MyHelper::getUserId(), "U000001");
    EXPECT_NE(anonymousId, MyHelper::getUserId());
    // Masking with perms::all drops the type bits, so the check is exactly owner read and write
    // and nothing for group or others.
    EXPECT_EQ(fs::status(optionsPath()).permissions() & fs::perms::all, fs::perms(0600));

    // The favourites come in one run per category, in the server's order.
    auto& favourites = FavoriteManager::getInstance();
    // Four favourites in total: the per-category counts below add up to 1 + 2 + 1.
    ASSERT_TRUE(driver.runUntil([&] { return favourites.getFavoriteCount() == 4; }));
    auto list = server->lastRequest("getFavoriteList");
    ASSERT_TRUE(list);
    // The favourites request puts the user id, not the user name, in its username field.
    EXPECT_EQ(list->parameters.at("username"), "U000001");
    EXPECT_EQ(list->parameters.at("password"), kDemoToken);
    EXPECT_EQ(favourites.EachCategoryName(), (std::vector<std::string>{"休闲", "美食", "购物"}));
    EXPECT_EQ(favourites.EachCategory(), (std::vector<int>{1, 2, 1}));
    // sumCount is 3 while getFavoriteCount is 4, so the two accessors measure different things and
    // must not stand in for each other.
    EXPECT_EQ(favourites.sumCount(), 3);

    // Logging out empties the favourites and keeps the options file as it was.
    const std::string before = optionsBytes();
    // While logged in, row 0 logs out. The checks follow without any driver run, so the logout
    // takes effect within the tap itself.
    ASSERT_TRUE(driver.tapRow(more().table(), 0));
    EXPECT_EQ(more().titles()[0], "登录");
    EXPECT_FALSE(UserManager::getInstance().isUserLogin());
    EXPECT_EQ(favourites.getFavoriteCount(), 0u);
    EXPECT_EQ(favourites.sumCount(), 0);
    // Logout leaves the stored name and password in the options file byte for byte.
    EXPECT_EQ(optionsBytes(), before);
}

TEST_F(AccountPagesTest, FailedLoginsShowWhyAndForgetTheTypedName) {
    launchOnMore();
    // Taken before any attempt, so it shows that none of the failures below writes the options
    // file.
    const std::string before = optionsBytes();
    auto& page = openLogin();

    // An empty field: nothing is sent and nothing is said.
    logIn(page, "demo", "");
    // Runs the driver to idle so that any request or alert the empty field might have caused would
    // already be visible.
    driver.runUntilIdle();
    EXPECT_TRUE(driver.alertTitles().empty());
    // Not even the date request goes out; it comes before a login request, as the cases with
    // missing days show.
    EXPECT_EQ(sent("getDateTime") + sent("userLogin"), 0u);

    logIn(page, "demo", "654321");
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"失败"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"用户名或密码错误。"});
    // The typed name and password are cleared after a rejected login rather than kept.
    EXPECT_EQ(UserManager::getInstance().userName(), "");
    EXPECT_EQ(UserManager::getInstance().passWord(), "");
    EXPECT_FALSE(UserManager::getInstance().isUserLogin());
    EXPECT_EQ(more().titles()[0], "登录");
    EXPECT_TRUE(page.view()->isInWindow());
    EXPECT_EQ(optionsBytes(), before);
    EXPECT_EQ(sent("getFavoriteList"), 0u);
    // Dismissed so that the next alertShown() waits for a new alert and does not return on this
    // one.
    driver.pressAlertButton("确定");

    // No server chosen: the client's own alert, and nothing is asked.
    setWebURLString("");
    // Cleared so the empty-log check at the end counts only this attempt.
    server->clearReceivedRequests();
    logIn(page, "demo", "123456");
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"服务器无法响应"});
    driver.runUntilIdle();
    EXPECT_TRUE(server->receivedRequests().empty());
}

// Answers that never come, from a back end that refuses with HTTP 500.
TEST_F(AccountPagesTest, NoAnswerShowsTheNetworkAlertAndAMissingDaySendsNothing) {
    launchOnMore();
    // A back end whose answer the test sets per action; "HTTP 500" makes it refuse that action.
    CannedBackEnd canned;
    setWebURLString(canned.url());
    const std::string day = "<NewDataSet><Table><code>200</code><msg></msg><systemTime>1797034200000</"
                            "systemTime></Table></NewDataSet>";
    // loginsSent is the number of userLogin requests one attempt should cause: 0 when the day step
    // has already failed, 1 when the attempt gets as far as the login.
    struct Case {
        const char* name;
        std::string dayAnswer;
        std::string loginAnswer;
        size_t loginsSent;
    };
    const Case cases[] = {
        {"no day", "HTTP 500", "HTTP 500", 0},
        {"day without time", "<NewDataSet><Table><code>200</code><msg></msg></Table></NewDataSet>",
         "HTTP 500", 0},
        {"no answer to the login", day, "HTTP 500", 1},
        {"an answer without status", day, "<NewDataSet><Table><userid>U9</userid></Table></NewDataSet>", 1},
    };
    auto& page = openLogin();
    // The same login page is reused for every case; each case dismisses its alert so that the next
    // alertShown() sees only its own alert.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canned.answer("getDateTime", c.dayAnswer);
        canned.answer("userLogin", c.loginAnswer);
        // Counted relative to this point, so login requests from earlier cases do not affect this
        // one.
        const size_t before = canned.count("userLogin");
        logIn(page, "demo", "123456");
        ASSERT_TRUE(alertShown());
        EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"失败"});
        EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{kNetworkFailure});
        EXPECT_EQ(canned.count("userLogin") - before, c.loginsSent);
        EXPECT_EQ(UserManager::getInstance().userName(), "");
        EXPECT_FALSE(UserManager::getInstance().isUserLogin());
        driver.pressAlertButton("确定");
    }
    // After four failed attempts no name was ever stored: the result is nullopt, not an empty
    // string.
    EXPECT_EQ(MyHelper::getUserName(), std::nullopt);
}

TEST_F(AccountPagesTest, ALoginAnswerWithAnEmptyIdKeepsTheStoredOne) {
    launchOnMore();
    const auto storedId = MyHelper::getUserId();
    // The stored id must exist, since the test compares against it after the login.
    ASSERT_TRUE(storedId);
    CannedBackEnd canned;
    setWebURLString(canned.url());
    canned.answer("getDateTime", "<NewDataSet><Table><code>200</code><msg></msg><systemTime>1797034200000"
                                 "</systemTime></Table></NewDataSet>");
    // Status 200 with a success message but an empty userid element.
    canned.answer(
        "userLogin",
        "<NewDataSet><Table><code>200</code><msg>登录成功</msg><userid></userid></Table></NewDataSet>");
    // A status-only favourites answer, so the fetch succeeds with no entries.
    canned.answer("getFavoriteList", "<NewDataSet><Table><code>200</code><msg></msg></Table></NewDataSet>");
    // openLogin's reference is used directly, since the test does not look at the page again.
    logIn(openLogin(), "demo", "123456");
    ASSERT_TRUE(driver.runUntil([&] { return more().titles()[0] == "退出登录"; }));
    // An empty userid in the answer does not overwrite the id stored before.
    EXPECT_EQ(MyHelper::getUserId(), storedId);
    EXPECT_EQ(MyHelper::getUserName(), "demo");
    EXPECT_EQ(MyHelper::getUserPass(), "123456");
    ASSERT_TRUE(driver.runUntil([&] { return canned.count("getFavoriteList") == 1; }));
    // CannedBackEnd exposes the raw body, so the stored id is looked for as the literal username
    // element.
    EXPECT_NE(canned.lastBody("getFavoriteList").find("<username>" + *storedId + "</username>"),
              std::string::npos);
}

TEST_F(AccountPagesTest, RegistrationChecksItsFieldsAndLogsTheNewRiderIn) {
    launchOnMore();
    // Row 1 of the More table opens the registration page.
    ASSERT_TRUE(driver.tapRow(more().table(), 1));
    auto& page = *more().registerPage();
    EXPECT_EQ(driver.firstResponder().get(), &page.userNameField());
    auto fill = [&](const std::string& name, const std::string& password, const std::string& repeat,
                    const std::string& email) {
        page.userNameField().setText(name);
        page.passWordField().setText(password);
        page.repeatField().setText(repeat);
        page.emailField().setText(email);
        EXPECT_TRUE(driver.tap(page.actionButton()));
    };

    // The email is left empty, so the page sends nothing and shows no alert.
    fill("rider", "s3cret", "s3cret", ""); // a field left empty: nothing at all
    driver.runUntilIdle();
    EXPECT_TRUE(driver.alertTitles().empty());
    // The two passwords differ. The alert is checked at once, with no driver run, so this check is
    // made on the page without a request.
    fill("rider", "s3cret", "secret", "rider@example.com");
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"错误"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"您两次输入的密码不一致，请重新输入。"});
    driver.pressAlertButton("确定");
    driver.runUntilIdle();
    // Neither of the two attempts above reached the server.
    EXPECT_TRUE(server->receivedRequests().empty());

    // A taken name: the server's reason.
    fill("demo", "s3cret", "s3cret", "rider@example.com");
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"用户名“demo”已被注册。"});
    driver.pressAlertButton("确定");
    // A refused registration leaves the More row showing the login title.
    EXPECT_EQ(more().titles()[0], "登录");

    fill("rider", "s3cret", "s3cret", "rider@example.com");
    ASSERT_TRUE(driver.runUntil([&] { return more().titles()[0] == "退出登录"; }));
    auto registered = server->lastRequest("userRegister");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->parameters.at("userName"), "rider");
    // Registration sends the plain digest from Md5String with no day mixed in, unlike login.
    EXPECT_EQ(registered->parameters.at("password"), MyHelper::Md5String(std::string("s3cret")));
    EXPECT_EQ(registered->parameters.at("Email"), "rider@example.com");
    // mobile is sent even though it is empty.
    EXPECT_EQ(registered->parameters.at("mobile"), "");
    EXPECT_EQ(registered->parameters.at("ClientType"), "ios");
    // The request carries an id, and the next check shows that it becomes the stored user id.
    EXPECT_FALSE(registered->parameters.at("uid").empty());
    EXPECT_TRUE(UserManager::getInstance().isUserLogin());
    EXPECT_FALSE(page.view()->isInWindow());
    EXPECT_EQ(MyHelper::getUserName(), "rider");
    EXPECT_EQ(MyHelper::getUserPass(), "s3cret");
    // The account's id is kept, so its favourites can be fetched at once.
    EXPECT_EQ(MyHelper::getUserId(), registered->parameters.at("uid"));
    // The favourites fetch follows the registration on its own, with no further action from the
    // test.
    ASSERT_TRUE(driver.runUntil([&] { return server->lastRequest("getFavoriteList").has_value(); }));
    EXPECT_EQ(server->lastRequest("getFavoriteList")->parameters.at("username"), MyHelper::getUserId());
}

TEST_F(AccountPagesTest, PasswordChangeSendsTheOldTokenAndTheNewDigestAndStaysOpen) {
    launchOnMore();
    // Row 2 of the More table opens the password-change page.
    ASSERT_TRUE(driver.tapRow(more().table(), 2));
    auto& page = *more().modifyPage();
    auto fill = [&](const std::string& oldPwd, const std::string& new1, const std::string& new2) {
        // The user name is "demo" in every attempt; only the three password fields vary.
        page.userNameField().setText("demo");
        page.oldPwdField().setText(oldPwd);
        page.newPwd1Field().setText(new1);
        page.newPwd2Field().setText(new2);
        EXPECT_TRUE(driver.tap(page.actionButton()));
    };
    // New passwords that differ raise the error alert at once, before any request.
    fill("123456", "654321", "654320");
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"错误"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"您两次输入的密码不一致，请重新输入。"});
    driver.pressAlertButton("确定");

    fill("123456", "654321", "654321");
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"成功"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"密码修改成功。"});
    driver.pressAlertButton("确定");
    auto change = server->lastRequest("userPasswordChange");
    ASSERT_TRUE(change);
    // Exactly three parameters: the old password as the day-salted token, the new one as a digest,
    // and no ClientType, unlike login.
    EXPECT_EQ(change->parameters,
              (std::map<std::string, std::string>{
                  {"username", "demo"}, {"password", kDemoToken}, {"newPassword", kMd5Of654321}}));
    // Counted as logged in, but the More row keeps its text and the page stays.
    EXPECT_TRUE(UserManager::getInstance().isUserLogin());
    EXPECT_EQ(more().titles()[0], "登录");
    EXPECT_TRUE(page.view()->isInWindow());
    // The stored password follows the change.
    EXPECT_EQ(MyHelper::getUserPass(), "654321");

    // The old password no longer works.
    fill("123456", "111111", "111111");
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"原密码错误。"});
    EXPECT_EQ(MyHelper::getUserPass(), "654321");
}

// Each action keeps its own name, password and kind: a second one started
// before the first is answered changes neither what the first sends nor what
// its answer stores.
TEST_F(AccountPagesTest, TwoActionsStartedBackToBackEachSendTheirOwnValues) {
    launchOnMore();
    auto& manager = UserManager::getInstance();
    // Both logins start before the driver runs, so both are in flight at the same time.
    manager.userLoginPassWord("demo", "123456");
    manager.userLoginPassWord("demo", "nope");
    // Waits until both requests have been sent and the correct one has logged the user in.
    ASSERT_TRUE(driver.runUntil([&] { return sent("userLogin") == 2 && manager.isUserLogin(); }));
    // The alert belongs to the rejected "nope" attempt.
    ASSERT_TRUE(alertShown());
    std::multiset<std::string> tokens;
    for (auto& request : server->receivedRequests())
        if (request.action == "userLogin")
            tokens.insert(request.parameters.at("password"));
    // Each request carries the token of its own password, so the second call did not overwrite the
    // first one's values before it was sent.
    EXPECT_EQ(tokens, (std::multiset<std::string>{kDemoToken, kNopeToken}));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"用户名或密码错误。"});
    // The rejected login's password did not replace the one stored by the successful login.
    EXPECT_EQ(MyHelper::getUserPass(), "123456");

    // A password change and a login: the change stores its new password.
    manager.changePasswordOlePwdNewPwd("demo", "123456", "654321");
    manager.userLoginPassWord("demo", "123456");
    ASSERT_TRUE(driver.runUntil([&] { return sent("userPasswordChange") == 1 && sent("userLogin") == 3; }));
    auto change = server->lastRequest("userPasswordChange");
    // The change still sends its own old password as the token, whatever the login in flight
    // alongside it carries.
    EXPECT_EQ(change->parameters.at("password"), kDemoToken);
    EXPECT_EQ(change->parameters.at("newPassword"), kMd5Of654321);
}

} // namespace
