// The common shape of the account pages of the More list (login,
// registration, password change): labelled fields under the navigation bar,
// the action button on the bar's right, the keyboard focus in the first
// field when the page opens, and the keyboard hidden by a tap on the
// background, by "返回" and by the action button.
//
//   class SubMoreLogin : public AccountPage { void submit() override; ... };
#pragma once

#include "Helper/User/UserManager.h"
#include "SubViews/PlaceholderPages.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
}

class AccountPage : public MoreCommandPage,
                    public UserManagerDelegate,
                    public platform::ui::TextFieldDelegate {
public:
    AccountPage(std::string title, std::string actionTitle);
    ~AccountPage() override;

    void pageDidOpen() override;
    // A tap on the background: only hides the keyboard.
    void keyboardAction();
    // The right button: hides the keyboard, then the page's action.
    virtual void submit() = 0;

    // Return moves to the next field, and on the last one submits.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    platform::ui::Button& actionButton();
    const std::string& actionTitle() const { return m_actionTitle; }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    // Called from loadView: the page adds its fields in order.
    virtual void addFields() = 0;
    std::shared_ptr<platform::ui::TextField>
    addField(const std::string& caption, const std::string& placeholder,
             platform::ui::KeyboardType keyboard = platform::ui::KeyboardType::Default);
    std::shared_ptr<platform::ui::TextField> addSecureField(const std::string& caption,
                                                            const std::string& placeholder);
    // After a login or a registration: the More list offers "退出登录", the
    // page goes and the rider's favourites are fetched.
    void accountReady();

private:
    void closeHidingKeyboard();

    std::string m_actionTitle;
    std::shared_ptr<platform::ui::Button> m_btnAction;
    std::vector<std::shared_ptr<platform::ui::TextField>> m_fields;
};
