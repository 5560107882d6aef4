/*
 * Static helpers used across screens. User id, name and password are stored as strings in a
 * property-list dictionary under the documents folder, and each setter rewrites the whole file.
 * The password token sent to the server is the MD5 hex of the password's MD5 hex followed by a day
 * number from the server's clock, so every favourite request first makes a blocking time request.
 * The rest shows alerts and the site and line menus, reformats dates, and takes pictures from the
 * picture cache, starting a download when a picture is not there yet.
 */
#include "Helper/Common/MyHelper.h"

#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/AtomicFile.h"
#include "platform/DateFormat.h"
#include "platform/Md5.h"

#include "platform/Paths.h"
#include "platform/PictureCache.h"
#include "platform/PropertyList.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/View.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <vector>

using namespace platform;

void MyHelper::showAlertMessage(const std::string& title, const std::string& message) {
    ui::AlertView::create(title, message, nullptr, "确定")->show();
}

// --- options file ------------------------------------------------------------------

namespace {

std::string optionsPath() {
    return documentsDirectory() + "/options.plist";
}

bool setOption(const char* key, const std::string& value) {
    // An empty value is refused without touching the file, so a setter cannot clear a stored
    // entry.
    if (value.empty())
        return false;
    auto options = readPropertyList(optionsPath());
    // A file that cannot be read still holds the user's id and password for
    // someone to recover: keep it as "options.plist.damaged".
    if (!options || !options->isDictionary())
        moveDamagedFileAside(optionsPath());
    // Each write reads the whole dictionary, changes one key and writes it all back. After a
    // damaged file, only the new key is kept.
    PlistValue dict = options && options->isDictionary() ? *options : PlistValue::dictionary();
    dict.set(key, PlistValue::string(value));
    // The file holds the password as typed: only its owner may read it.
    return writePropertyList(optionsPath(), dict, FileAccess::OwnerOnly);
}

std::optional<std::string> getOption(const char* key) {
    // A missing or damaged file, a missing key, or a value that is not a string all read as none.
    auto options = readPropertyList(optionsPath());
    if (!options || !options->isDictionary())
        return std::nullopt;
    auto* value = options->find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->asString();
}

} // namespace

bool MyHelper::setUserId(const std::string& value) {
    return setOption("Option_User_Id", value);
}
bool MyHelper::setUserName(const std::string& value) {
    return setOption("Option_User_Name", value);
}
bool MyHelper::setUserPass(const std::string& value) {
    return setOption("Option_User_Pass", value);
}
std::optional<std::string> MyHelper::getUserId() {
    return getOption("Option_User_Id");
}
std::optional<std::string> MyHelper::getUserName() {
    return getOption("Option_User_Name");
}
std::optional<std::string> MyHelper::getUserPass() {
    return getOption("Option_User_Pass");
}

// --- the password token ---------------------------------------------------------------

std::optional<std::string> MyHelper::Md5String(const std::optional<std::string>& text) {
    // None in gives none out; otherwise the result is the hex digest of the text.
    if (!text)
        return std::nullopt;
    return md5Hex(*text);
}

std::optional<std::string> MyHelper::getDateTime() {
    // Blocks on the server call. The time is the text between the systemTime tags: for example,
    // 1296000000000 milliseconds, which dayNumberOfMillis turns into "15000".
    auto fragment = WebServiceClient::runSoapActionParameters("getDateTime", {});
    if (!fragment)
        return std::nullopt;
    auto millis = cutBetween(*fragment, "<systemTime>", "</systemTime>");
    if (!millis)
        return std::nullopt;
    return dayNumberOfMillis(*millis);
}

std::optional<std::string> MyHelper::dayNumberOfMillis(const std::string& millis) {
    char* end = nullptr;
    double value = std::strtod(millis.c_str(), &end);
    // strtod takes the leading number and rejects text that has none, such as "abc"; isfinite
    // rejects "inf" and "nan", which strtod accepts.
    if (end == millis.c_str() || !std::isfinite(value))
        return std::nullopt;
    // The day changes at noon in the server's time base: the division rounds,
    // and a half day goes up (printf's "%.0f" would round 15000.5 to the even
    // 15000, a day the server does not expect).
    double days = std::floor(value / 24 / 60 / 60 / 1000 + 0.5);
    // Bounding the day count by 1e15 keeps its "%.0f" text to 16 digits and a sign, well inside
    // the 64-character buffer.
    if (std::fabs(days) > 1e15)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", days);
    return std::string(text);
}

std::optional<std::string> MyHelper::getPassword(const std::optional<std::string>& password) {
    // A missing password gives none before any request is made.
    if (!password)
        return std::nullopt;
    // Without the day the token could only be refused: callers send nothing.
    auto day = getDateTime();
    if (!day)
        return std::nullopt;
    // For day "15000", the token is the MD5 hex of the password's 32-character MD5 hex followed by
    // "15000".
    return Md5String(*Md5String(password) + *day);
}

std::optional<std::string> MyHelper::getRegisterUid() {
    // Blocks on the server call. The uid is the text between the uid tags, or none when the call
    // fails or cutBetween finds none. Unlike getUserUid, this returns the id without storing it.
    auto fragment = WebServiceClient::runSoapActionParameters("anonymousUserRegister", {});
    if (!fragment)
        return std::nullopt;
    return cutBetween(*fragment, "<uid>", "</uid>");
}

// --- server favourites ------------------------------------------------------------

bool MyHelper::addFavorite(const std::string& code) {
    // With no stored password or no server day there is no token, and nothing is sent. The user id
    // goes as the username, or an empty string when none is stored.
    auto token = getPassword(getUserPass());
    if (!token)
        return false;
    auto fragment = WebServiceClient::runSoapActionParameters(
        "AddFavorite", {{"username", getUserId().value_or("")}, {"password", *token}, {"id", code}});
    auto result = SoapResult::parse(fragment);
    // Success needs the first record to carry a code field and the answer's code to be "200"; a
    // missing or unparsable answer is false.
    return result && result->first().has("code") && result->code() == "200";
}

// --- dates and images ----------------------------------------------------------------

std::optional<std::string> MyHelper::convertDateTime(const std::string& text) {
    static const char* kPattern = "yyyy-MM-dd HH:mm:ss";
    // Parsing and formatting with the same pattern gives text in that pattern's form; text that
    // does not parse gives none.
    auto date = parseDate(text, kPattern);
    if (!date)
        return std::nullopt;
    return formatDate(*date, kPattern);
}

ui::Image MyHelper::getNetImageLocal(const std::string& url) {
    // A cached picture is read from its file. Otherwise an empty image is returned, and a
    // non-empty address starts a download with no callback.
    if (auto path = cachedPicturePath(url))
        return ui::Image::fromFile(*path);
    if (!url.empty())
        fetchPicture(url, nullptr); // the picture shows from its next use
    return {};
}

void MyHelper::clearSubViews(ui::View* view) {
    // A null view is ignored.
    if (!view)
        return;
    for (auto& subview : view->subviews())
        subview->removeFromSuperview();
}

void MyHelper::setWeatherStatusImageTextLabel(const std::string& iconUrl, ui::ImageView& imageView,
                                              const std::string& text, ui::Label& label) {
    // One weather icon is awaited at a time: replacing the handle drops the
    // wait for an older icon, which would otherwise land over a newer one.
    static std::shared_ptr<PictureFetch> s_iconFetch;
    s_iconFetch.reset();
    // The text is set first, so it shows even while the icon is still missing.
    label.setText(text);
    if (auto path = cachedPicturePath(iconUrl)) {
        imageView.setImage(ui::Image::fromFile(*path));
        return;
    }
    // The old icon is cleared so that it does not stay while the new one loads; an empty address
    // leaves the view blank.
    imageView.setImage({});
    if (iconUrl.empty())
        return;
    // The weak reference lets the image view be destroyed before the download ends; the callback
    // then finds nothing and does nothing. An empty path also leaves the view blank.
    std::weak_ptr<ui::View> weakView = imageView.weak_from_this();
    s_iconFetch = fetchPicture(iconUrl, [weakView](const std::string& path) {
        auto view = std::dynamic_pointer_cast<ui::ImageView>(weakView.lock());
        if (view && !path.empty())
            view->setImage(ui::Image::fromFile(path));
    });
}

// --- menus ---------------------------------------------------------------------------

namespace {

std::shared_ptr<ui::ActionSheet> showMenu(const std::string& title, ui::ActionSheetDelegate* delegate,
                                          int tag, const std::vector<std::string>& buttons) {
    // Buttons go in the given order, with cancel last. The tag tells a delegate that handles both
    // kinds which menu a tap came from. The sheet is shown at once and returned to the caller.
    auto sheet = ui::ActionSheet::create(title, delegate);
    for (auto& button : buttons)
        sheet->addButtonWithTitle(button);
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
    sheet->setTag(tag);
    sheet->show();
    return sheet;
}

} // namespace

std::shared_ptr<ui::ActionSheet> MyHelper::showSiteAction1Delegate(const std::string& title,
                                                                   ui::ActionSheetDelegate* delegate) {
    // The site menu that ends with adding the station to favourites.
    return showMenu(title, delegate, kSiteMenuTag,
                    {"周边吃喝玩乐", "设为起点", "设为终点", "车辆位置", "站点查询", "添加到收藏夹"});
}

std::shared_ptr<ui::ActionSheet> MyHelper::showLineAction1Delegate(const std::string& title,
                                                                   ui::ActionSheetDelegate* delegate) {
    // The line menu that ends with adding the line to favourites.
    return showMenu(title, delegate, kLineMenuTag, {"车辆位置", "线路查询", "添加到收藏夹"});
}

std::shared_ptr<ui::ActionSheet> MyHelper::showSiteAction2Delegate(const std::string& title,
                                                                   ui::ActionSheetDelegate* delegate) {
    // Same choices as the first site menu, except that the last one removes from favourites
    // instead of adding; the other choices keep their positions.
    return showMenu(title, delegate, kSiteMenuTag,
                    {"周边吃喝玩乐", "设为起点", "设为终点", "车辆位置", "站点查询", "从收藏夹删除"});
}

std::shared_ptr<ui::ActionSheet> MyHelper::showLineAction2Delegate(const std::string& title,
                                                                   ui::ActionSheetDelegate* delegate) {
    // The last choice removes from favourites, at the position where the first line menu adds.
    return showMenu(title, delegate, kLineMenuTag, {"车辆位置", "线路查询", "从收藏夹删除"});
}
