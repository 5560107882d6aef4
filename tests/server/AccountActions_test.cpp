// Accounts with the daily password token, and favourites kept per account.
#include "Digest.h"
#include "support/ServerFixture.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tansu::demo::test {
namespace {

// Helpers that build each request the client sends: registration carries the single password
// digest and login carries the day token. The token is built from the server's clock, not the test
// machine's, so the two sides agree on the day.
class AccountActionsTest : public ServerFixture {
protected:
    // The client's day number: the server's milliseconds as a day count, "%.0f".
    std::string dayNumber(long long offsetDays = 0) {
        // The day is read from the server's getDateTime answer. A test machine with a different
        // clock or zone still builds the token the server expects.
        Fragment time = call("getDateTime");
        // systemTime is in milliseconds, so dividing by 24, 60, 60 and 1000 gives a fractional day
        // count. offsetDays is added before formatting, so -1 yields the previous day's number.
        double days =
            std::stod(time.records[0]["systemTime"]) / 24 / 60 / 60 / 1000 + static_cast<double>(offsetDays);
        char text[32];
        // "%.0f" rounds to the nearest whole number instead of truncating: 2.6 days prints "3" and
        // 2.4 prints "2". Thirty-two characters is far more than any day count needs.
        std::snprintf(text, sizeof text, "%.0f", days);
        return text;
    }

    std::string token(const std::string& password, long long offsetDays = 0) {
        // The token is the MD5 hex of the digest that registerUser sends followed by the day
        // number as text. It therefore changes from day to day while resting on the same stored
        // digest.
        return md5Hex(md5Hex(password) + dayNumber(offsetDays));
    }

    Fragment registerUser(const std::string& name, const std::string& password, const std::string& uid = "") {
        // With the default empty uid the answer still carries a userid, which the tests read.
        // Passing a uid from anonymousUserRegister is covered by
        // TheAnonymousIdBecomesTheAccountId.
        return call("userRegister", {{"uid", uid},
                                     {"userName", name},
                                     {"password", md5Hex(password)},
                                     {"Email", name + "@example.com"},
                                     {"mobile", ""},
                                     {"ClientType", "ios"}});
    }

    Fragment login(const std::string& name, const std::string& passwordToken) {
        // The password field carries the day token here, not the digest; sending md5Hex(password)
        // alone is refused, as the neighbouring-day test checks.
        return call("userLogin", {{"userName", name}, {"password", passwordToken}, {"ClientType", "ios"}});
    }
};

TEST_F(AccountActionsTest, DayNumberIsTheServerTimeInDays) {
    Fragment time = call("getDateTime");
    // 2026-12-11 08:30 in the city is 00:30 UTC: day 20798 and a little.
    EXPECT_EQ(dayNumber(), "20798");
    EXPECT_EQ(time.records[0]["dateTime"], "2026-12-11 08:30:00");
}

TEST_F(AccountActionsTest, RegisterThenLogInWithTheDayToken) {
    Fragment registered = registerUser("rider", "s3cret");
    ASSERT_EQ(registered.code(), "200") << registered.msg();
    Fragment loggedIn = login("rider", token("s3cret"));
    ASSERT_EQ(loggedIn.code(), "200") << loggedIn.msg();
    // The userid from registration must equal the one login returns, so both actions address the
    // same account.
    EXPECT_EQ(loggedIn.records[0]["userid"], registered.records[0]["userid"]);
}

TEST_F(AccountActionsTest, TheTokenOfTheNeighbouringDayIsAcceptedButNoOther) {
    ASSERT_EQ(registerUser("night", "pw").code(), "200");
    // Tokens for one day before and one day after are both accepted, so a client whose clock sits
    // across a day boundary from the server can still log in.
    EXPECT_EQ(login("night", token("pw", -1)).code(), "200");
    EXPECT_EQ(login("night", token("pw", 1)).code(), "200");
    // Refused forms: two days back, a wrong password, the bare digest that registration sent, and
    // an empty string. Each gets code 999, the same message and no userid.
    for (const auto& wrong : {token("pw", -2), token("wrong"), md5Hex("pw"), std::string("")}) {
        Fragment refused = login("night", wrong);
        EXPECT_EQ(refused.code(), "999");
        EXPECT_EQ(refused.msg(), "用户名或密码错误。");
        EXPECT_FALSE(refused.records[0].has("userid"));
    }
    // An unknown user gets the same code 999 as a wrong password.
    EXPECT_EQ(login("nobody", token("pw")).code(), "999");
}

TEST_F(AccountActionsTest, RegistrationRefusals) {
    ASSERT_EQ(registerUser("taken", "pw").code(), "200");
    Fragment twice = registerUser("taken", "other");
    EXPECT_EQ(twice.code(), "999");
    // The refusal for a taken name must mention the name, so the client can show which one is in
    // use.
    EXPECT_NE(twice.msg().find("taken"), std::string::npos);
    // Built by hand instead of through registerUser, so the password field holds text that is not
    // a digest; the server refuses it.
    Fragment plain = call("userRegister", {{"uid", ""},
                                           {"userName", "plain"},
                                           {"password", "not-a-digest"},
                                           {"Email", "p@example.com"},
                                           {"mobile", ""},
                                           {"ClientType", "ios"}});
    EXPECT_EQ(plain.code(), "999");
    // A user name containing a space is refused.
    Fragment spaced = registerUser("two words", "pw");
    EXPECT_EQ(spaced.code(), "999");
}

TEST_F(AccountActionsTest, TheAnonymousIdBecomesTheAccountId) {
    // The id handed out to an anonymous client is passed as uid when registering.
    std::string uid = call("anonymousUserRegister").records[0]["uid"];
    Fragment registered = registerUser("adopter", "pw", uid);
    ASSERT_EQ(registered.code(), "200");
    EXPECT_EQ(registered.records[0]["userid"], uid);
    // A second account cannot take the same id.
    EXPECT_NE(registerUser("second", "pw", uid).records[0]["userid"], uid);
}

// The change proves the old password with the current day token, but the new password goes as a
// plain digest, as in registration. The request names the user in the lowercase "username" field,
// unlike login's "userName".
TEST_F(AccountActionsTest, PasswordChangeNeedsTheOldToken) {
    ASSERT_EQ(registerUser("changer", "old").code(), "200");
    Fragment wrong =
        call("userPasswordChange",
             {{"username", "changer"}, {"password", token("nope")}, {"newPassword", md5Hex("new")}});
    EXPECT_EQ(wrong.code(), "999");
    Fragment changed =
        call("userPasswordChange",
             {{"username", "changer"}, {"password", token("old")}, {"newPassword", md5Hex("new")}});
    EXPECT_EQ(changed.code(), "200");
    // After the change the old password's token fails and the new one works, so the stored digest
    // was replaced, not added to.
    EXPECT_EQ(login("changer", token("old")).code(), "999");
    EXPECT_EQ(login("changer", token("new")).code(), "200");
}

// Each test starts from the seeded data; the next test counts the demo account's four favourites
// again even though this one adds a fifth.
TEST_F(AccountActionsTest, FavouritesAreListedInOneRunPerCategory) {
    // The demo account demo / 123456 has four favourites in three categories.
    std::string userid = login("demo", token("123456")).records[0]["userid"];
    ASSERT_FALSE(userid.empty());
    // The favourites actions take the userid from login in the "username" field. The next test
    // passes the name "demo" there instead, and both forms are answered.
    Fragment added =
        call("AddFavorite", {{"username", userid}, {"password", token("123456")}, {"id", "00S010000002"}});
    EXPECT_EQ(added.code(), "200");
    Fragment again =
        call("AddFavorite", {{"username", userid}, {"password", token("123456")}, {"id", "00S010000002"}});
    // The list below holds 5 entries, the 4 seeded plus this one, so the second add did not store
    // a duplicate.
    EXPECT_EQ(again.code(), "200") << "adding twice is harmless";

    Fragment list = call("getFavoriteList", {{"username", userid},
                                             {"password", token("123456")},
                                             {"pageIndex", "1"},
                                             {"pageSize", "10"},
                                             {"category", ""}});
    ASSERT_EQ(list.code(), "200");
    auto titles = list.list("title");
    ASSERT_EQ(titles.size(), 5u);
    std::vector<std::string> runs;
    // Builds the sequence of category runs, starting a new entry only when a record's category
    // differs from the previous one. Categories A,A,B,C,C give runs A,B,C; A,B,A gives A,B,A,
    // which the set check below catches because A appears twice.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const auto& record = list.records[i];
        // Each favourite carries its 12-character shop code, such as 00S010000002, and a non-empty
        // time.
        EXPECT_EQ(record["extrCode"].size(), 12u);
        EXPECT_FALSE(record["time"].empty());
        if (runs.empty() || runs.back() != record["category"])
            runs.push_back(record["category"]);
    }
    EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), runs.size())
        << "no category comes back";
    EXPECT_NE(std::find(titles.begin(), titles.end(), "老毛烩小吃"), titles.end());
}

TEST_F(AccountActionsTest, RemovingAFavouriteTakesItOffTheListAndNeedsTheToken) {
    // Reloads the list on each call, so every count below reflects the server's current state.
    auto titles = [&] {
        return call("getFavoriteList", {{"username", "demo"},
                                        {"password", token("123456")},
                                        {"pageIndex", "1"},
                                        {"pageSize", "10"},
                                        {"category", ""}})
            .list("title");
    };
    ASSERT_EQ(titles().size(), 4u);
    // A wrong token removes nothing; the count stays at 4.
    EXPECT_EQ(call("DelFavorite", {{"username", "demo"}, {"password", token("wrong")}, {"id", "00S010000004"}})
                  .code(),
              "999");
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_EQ(call("DelFavorite", {{"username", "demo"}, {"password", token("123456")}, {"id", "00S010000004"}})
                  .code(),
              "200");
    auto left = titles();
    EXPECT_EQ(left.size(), 3u);
    // After the removal the list has 3 entries and no longer contains the removed shop's title.
    EXPECT_EQ(std::find(left.begin(), left.end(), "宝湖鱼庄"), left.end());
    EXPECT_EQ(call("DelFavorite", {{"username", "demo"}, {"password", token("123456")}, {"id", "00S010000004"}})
                  .code(),
              "200")
        << "removing twice is harmless";
}

TEST_F(AccountActionsTest, FavouritesNeedAValidTokenAndAKnownShop) {
    // A bad token on the list action is refused with no records.
    Fragment refused = call("getFavoriteList", {{"username", "demo"},
                                                {"password", token("wrong")},
                                                {"pageIndex", "1"},
                                                {"pageSize", "10"},
                                                {"category", ""}});
    EXPECT_EQ(refused.code(), "999");
    EXPECT_TRUE(refused.list("title").empty());
    // A shop code that matches no shop cannot be added.
    Fragment unknown =
        call("AddFavorite", {{"username", "demo"}, {"password", token("123456")}, {"id", "00S019999999"}});
    EXPECT_EQ(unknown.code(), "999");

    ASSERT_EQ(registerUser("empty", "pw").code(), "200");
    // A new account with no favourites gets code 200 and an empty list, not a refusal.
    Fragment none = call("getFavoriteList", {{"username", "empty"},
                                             {"password", token("pw")},
                                             {"pageIndex", "1"},
                                             {"pageSize", "10"},
                                             {"category", ""}});
    EXPECT_EQ(none.code(), "200");
    EXPECT_TRUE(none.list("title").empty());
}

} // namespace
} // namespace tansu::demo::test
