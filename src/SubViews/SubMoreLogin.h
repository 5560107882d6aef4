// The login page of the More list: name, password and "登录". After a
// successful login the More list offers "退出登录", the page goes and the
// rider's server favourites are fetched.
#pragma once

#include "SubViews/AccountPage.h"

class SubMoreLogin : public AccountPage {
public:
    SubMoreLogin() : AccountPage("登录", "登录") {}

    // Nothing happens while a field is empty.
    void submit() override;
    void loginSuccess() override { accountReady(); }

    platform::ui::TextField& userNameField();
    platform::ui::TextField& passWordField();

protected:
    void addFields() override;

private:
    std::shared_ptr<platform::ui::TextField> m_edtUserName;
    std::shared_ptr<platform::ui::TextField> m_edtPassWord;
};
