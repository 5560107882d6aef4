// The actions of accounts and favourites: anonymous ids, the day number of
// the password token, registration, login, password change and favourites.
#include "ActionSupport.h"

#include "Database.h"
#include "Digest.h"
#include "ServerClock.h"

#include <algorithm>
#include <cmath>

namespace tansu::demo {

namespace {

// One row of the account table as findAccount reads it; passwordMd5 is the stored hex MD5 from
// which every password token is derived.
struct Account {
    std::string userid;
    std::string username;
    std::string passwordMd5;
};

// Favourites and the favourite button send the stored user id as "username";
// a name typed by the rider works as well.
std::optional<Account> findAccount(ServiceContext& context, const std::string& nameOrId) {
    // The same text is tried as user id and as username; ORDER BY puts a row whose userid equals
    // it first, so when one account's id is another's username the id match wins, and LIMIT 1
    // keeps just that row.
    auto rows = context.db.query(
        "SELECT userid, username, password_md5 FROM account WHERE userid = ? OR username = ? "
        "ORDER BY userid = ? DESC LIMIT 1",
        {nameOrId, nameOrId, nameOrId});
    // No matching account gives nullopt, and every caller then refuses.
    if (rows.empty())
        return std::nullopt;
    return Account{rows[0][0], rows[0][1], rows[0][2]};
}

// The token may have been made on either side of the change of day.
bool tokenMatches(ServiceContext& context, const Account& account, const std::string& token) {
    // Tokens from yesterday, today and tomorrow are all accepted; with today at 19800 the loop
    // tries 19799, 19800 and 19801.
    long long today = dayNumber(context.clock.nowMillis());
    for (long long day = today - 1; day <= today + 1; ++day) {
        if (passwordToken(account.passwordMd5, day) == token)
            return true;
    }
    return false;
}

// Refusal text shared by both registration actions when allowedNow says no.
const char* const kTooManyRegistrations = "注册太频繁，请稍后再试。";

// Exactly 32 lowercase hex digits; an uppercase digest fails, so clients must send lowercase.
bool isMd5Hex(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Rate-limited like userRegister, then tries up to five random ids before faulting.
Answer anonymousUserRegister(ServiceContext& context, const SoapRequest&) {
    if (!allowedNow(context, "registration"))
        return Answer::refusal(kTooManyRegistrations);
    std::string uid;
    // The loop ends as soon as an insert reports one row written; INSERT OR IGNORE lets a
    // colliding candidate fail quietly so the next attempt runs.
    for (int attempt = 0; attempt < 5 && uid.empty(); ++attempt) {
        // "A" plus 15 hex digits gives a 16-character id.
        std::string candidate = "A" + randomHex(15);
        if (context.db.execute("INSERT OR IGNORE INTO anonymous_user VALUES(?, ?)",
                               {candidate, now(context)}) == 1)
            uid = candidate;
    }
    // Reached only after five colliding candidates.
    if (uid.empty())
        throw SoapFault(SoapFault::Side::Server, "cannot make a user id");
    Answer answer = Answer::success();
    answer.status().set("uid", uid);
    return answer;
}

Answer getDateTime(ServiceContext& context, const SoapRequest&) {
    // One clock reading feeds both fields, so systemTime and dateTime always agree.
    long long millis = context.clock.nowMillis();
    Answer answer = Answer::success();
    answer.useDocumentElement().status().set("systemTime", millis).set("dateTime", formatCityTime(millis));
    return answer;
}

Answer userLogin(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "userName");
    const std::string& token = required(request, "password");
    // findAccount also matches a user id, so the username check on the next line is what makes
    // login need the exact name.
    auto account = findAccount(context, name);
    if (!account || account->username != name || !tokenMatches(context, *account, token))
        return Answer::refusal("用户名或密码错误。");
    Answer answer = Answer::success("登录成功");
    answer.status().set("userid", account->userid).set("userName", account->username);
    return answer;
}

Answer userRegister(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "userName");
    const std::string& password = required(request, "password");
    const std::string email = optional(request, "Email");
    const std::string uid = optional(request, "uid");
    // Validation runs before allowedNow so a malformed request does not use up a registration
    // allowance. codePoints counts characters, not bytes, so a 20-character Chinese name of 60
    // bytes passes; spaces, tabs, commas and semicolons are refused.
    if (name.empty() || codePoints(name) > 20 || name.find_first_of(" \t,;") != std::string::npos)
        return Answer::refusal("用户名须为1到20个字符，且不能含有空格和标点。");
    // The password arrives already as an MD5 hex digest and is stored unchanged.
    if (!isMd5Hex(password))
        return Answer::refusal("密码格式不正确。");
    // Email is optional; the only format rule is that it contains an '@'.
    if (!email.empty() && email.find('@') == std::string::npos)
        return Answer::refusal("电子邮件地址格式不正确。");
    if (codePoints(email) > 100)
        return Answer::refusal("电子邮件地址不能超过100个字符。");
    if (codePoints(optional(request, "mobile")) > 20)
        return Answer::refusal("手机号码不能超过20个字符。");
    if (!allowedNow(context, "registration"))
        return Answer::refusal(kTooManyRegistrations);
    // The guard lives until the handler returns, spanning the name check, the choice of id and the
    // insert.
    auto guard = context.db.lock();
    if (!context.db.query("SELECT 1 FROM account WHERE username = ?", {name}).empty())
        return Answer::refusal("用户名“" + name + "”已被注册。");
    // The anonymous id sent with the registration becomes the account's id, so
    // a device that keeps that id goes on with one identity after registering.
    std::string userid;
    // The sent uid is reused only when it is a known anonymous id that no account already has;
    // otherwise a fresh "U" plus 12 hex digits is made.
    if (!uid.empty() && !context.db.query("SELECT 1 FROM anonymous_user WHERE uid = ?", {uid}).empty() &&
        context.db.query("SELECT 1 FROM account WHERE userid = ?", {uid}).empty())
        userid = uid;
    else
        userid = "U" + randomHex(12);
    // Columns in order: userid, username, password digest, email, mobile, creation time.
    context.db.execute("INSERT INTO account VALUES(?, ?, ?, ?, ?, ?)",
                       {userid, name, password, email, optional(request, "mobile"), now(context)});
    Answer answer = Answer::success("注册成功");
    answer.status().set("userid", userid);
    return answer;
}

// Unlike login, the account may be named by user id as well as username.
Answer userPasswordChange(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "username");
    const std::string& token = required(request, "password");
    const std::string& newPassword = required(request, "newPassword");
    // The lock is taken before the lookup, so the token is checked against the same password that
    // the update replaces.
    auto guard = context.db.lock();
    auto account = findAccount(context, name);
    if (!account)
        return Answer::refusal("用户“" + name + "”不存在。");
    // The old token is checked before the new password's format, so a wrong old password is
    // reported even when the new one is malformed.
    if (!tokenMatches(context, *account, token))
        return Answer::refusal("原密码错误。");
    if (!isMd5Hex(newPassword))
        return Answer::refusal("新密码格式不正确。");
    // Updated by userid, which findAccount resolved, rather than by the name sent.
    context.db.execute("UPDATE account SET password_md5 = ? WHERE userid = ?",
                       {newPassword, account->userid});
    return Answer::success("密码修改成功");
}

// An empty category matches every shop through the "? = ''" test; paging runs over the full sorted
// result with 10 per page by default.
Answer getFavoriteList(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "username");
    const std::string& token = required(request, "password");
    const std::string category = optional(request, "category");
    auto account = findAccount(context, name);
    if (!account || !tokenMatches(context, *account, token))
        return Answer::refusal("用户验证失败，请重新登录。");
    // One run of records per category, so that a category never comes back after another.
    auto rows = pageOf(
        context.db.query("SELECT shop.name, shop.extr_code, favorite.time, shop.category FROM favorite "
                         "JOIN shop ON shop.extr_code = favorite.extr_code WHERE favorite.userid = ? "
                         "AND (? = '' OR shop.category = ?) ORDER BY shop.category, favorite.time",
                         {account->userid, category, category}),
        request, 10);
    // A page past the end is also reported as an empty favourites list.
    Answer answer = Answer::success(rows.empty() ? "收藏夹是空的" : "成功");
    for (const Row& row : rows)
        answer.addItem()
            .set("title", row[0])
            .set("extrCode", row[1])
            .set("time", row[2])
            .set("category", row[3]);
    return answer;
}

Answer AddFavorite(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "username");
    const std::string& token = required(request, "password");
    const std::string& code = required(request, "id");
    auto account = findAccount(context, name);
    if (!account || !tokenMatches(context, *account, token))
        return Answer::refusal("用户验证失败，请先登录。");
    // A favourite can only point at a shop that exists.
    if (context.db.query("SELECT 1 FROM shop WHERE extr_code = ?", {code}).empty())
        return Answer::refusal("没有找到该商家。");
    // A row count of zero means the favourite was already stored, which still counts as success,
    // just with another message.
    int added = context.db.execute("INSERT OR IGNORE INTO favorite VALUES(?, ?, ?)",
                                   {account->userid, code, now(context)});
    return Answer::success(added ? "收藏成功" : "已经在收藏夹中");
}

// Removes a shop from the account's favourites; removing one that is not
// there is no error, so a repeated press does no harm.
Answer DelFavorite(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "username");
    const std::string& token = required(request, "password");
    const std::string& code = required(request, "id");
    auto account = findAccount(context, name);
    if (!account || !tokenMatches(context, *account, token))
        return Answer::refusal("用户验证失败，请先登录。");
    context.db.execute("DELETE FROM favorite WHERE userid = ? AND extr_code = ?", {account->userid, code});
    return Answer::success("删除成功");
}

} // namespace

// The required and optional lists describe each action's parameters for the service description;
// ClientType is listed but no handler here reads it.
void addAccountActions(ActionMap& actions) {
    actions.emplace("anonymousUserRegister", Action{anonymousUserRegister, {}, {}});
    actions.emplace("getDateTime", Action{getDateTime, {}, {}});
    actions.emplace("userLogin", Action{userLogin, {"userName", "password"}, {"ClientType"}});
    actions.emplace("userRegister", Action{userRegister, {"userName", "password"}, {"uid", "Email", "mobile", "ClientType"}});
    actions.emplace("userPasswordChange", Action{userPasswordChange, {"username", "password", "newPassword"}, {}});
    actions.emplace("getFavoriteList", Action{getFavoriteList, {"username", "password"}, {"pageIndex", "pageSize", "category"}});
    actions.emplace("AddFavorite", Action{AddFavorite, {"username", "password", "id"}, {}});
    actions.emplace("DelFavorite", Action{DelFavorite, {"username", "password", "id"}, {}});
}

} // namespace tansu::demo
