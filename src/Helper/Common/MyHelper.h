// Class-level helpers shared by every screen: the alert with one "确定"
// button, the options file (user id, name, password), dates, network images
// through the picture cache, the weather widgets, and the station and
// line menus.
#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class ImageView;
class Label;
class View;
} // namespace platform::ui

class MyHelper {
public:
    // An alert with the title and message (either may be empty) and one button "确定".
    static void showAlertMessage(const std::string& title, const std::string& message);

    // --- options file ("options.plist" in the documents folder) -----------------
    static bool setUserId(const std::string& value);
    static bool setUserName(const std::string& value);
    static bool setUserPass(const std::string& value);
    static std::optional<std::string> getUserId();
    static std::optional<std::string> getUserName();
    static std::optional<std::string> getUserPass();

    // --- the password token ---------------------------------------------------------
    // MD5 of the UTF-8 bytes as 32 lower-case hex digits; none for none.
    static std::optional<std::string> Md5String(const std::optional<std::string>& text);
    // The server's day number ("getDateTime", blocking), or none.
    static std::optional<std::string> getDateTime();
    // The day number of a server time in milliseconds, rounded half up; none
    // for text that is not a number.
    static std::optional<std::string> dayNumberOfMillis(const std::string& millis);
    // MD5(MD5(password) + day number): the password on the wire, made afresh
    // per request on the calling thread (it asks the server for the day). None
    // for no password, and when the day cannot be fetched.
    static std::optional<std::string> getPassword(const std::optional<std::string>& password);
    // A fresh anonymous user id ("anonymousUserRegister", blocking), or none.
    static std::optional<std::string> getRegisterUid();

    // --- server favourites -----------------------------------------------------------
    // Adds a shop or offer code to the stored account's favourites ("AddFavorite"
    // with the stored user id and the token). Blocks the calling thread for the
    // day number and the request; true when the server answers code "200".
    static bool addFavorite(const std::string& code);

    // --- dates and images --------------------------------------------------------
    // Reads and writes back "yyyy-MM-dd HH:mm:ss"; none when the text does not match.
    static std::optional<std::string> convertDateTime(const std::string& text);
    // The picture from the picture cache when present; otherwise starts its
    // download into the cache and answers none.
    static platform::ui::Image getNetImageLocal(const std::string& url);
    static void clearSubViews(platform::ui::View* view);
    // Shows the icon at once when cached, else as soon as it arrives (unless a
    // later call has set another icon meanwhile).
    static void setWeatherStatusImageTextLabel(const std::string& iconUrl, platform::ui::ImageView& imageView,
                                               const std::string& text, platform::ui::Label& label);

    // --- station and line menus ----------------------------------------------------
    // Tag 0: station menus; tag 1: line menus. "1" variants offer "添加到收藏夹",
    // "2" variants (the local list page) "从收藏夹删除". Cancel ("取消") is last.
    static std::shared_ptr<platform::ui::ActionSheet>
    showSiteAction1Delegate(const std::string& title, platform::ui::ActionSheetDelegate* delegate);
    static std::shared_ptr<platform::ui::ActionSheet>
    showLineAction1Delegate(const std::string& title, platform::ui::ActionSheetDelegate* delegate);
    static std::shared_ptr<platform::ui::ActionSheet>
    showSiteAction2Delegate(const std::string& title, platform::ui::ActionSheetDelegate* delegate);
    static std::shared_ptr<platform::ui::ActionSheet>
    showLineAction2Delegate(const std::string& title, platform::ui::ActionSheetDelegate* delegate);

    static constexpr int kSiteMenuTag = 0;
    static constexpr int kLineMenuTag = 1;
};
