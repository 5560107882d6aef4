// The registration page of the More list: name, password twice, e-mail
// address and "注册". A registered rider counts as logged in, as after a login.
#pragma once

#include "SubViews/AccountPage.h"

class SubMoreRegister : public AccountPage {
public:
    SubMoreRegister() : AccountPage("注册", "注册") {}

    // Nothing happens while a field is empty; differing passwords are an alert.
    void submit() override;
    void registerSuccess() override { accountReady(); }

    platform::ui::TextField& userNameField();
    platform::ui::TextField& passWordField();
    platform::ui::TextField& repeatField();
    platform::ui::TextField& emailField();

protected:
    void addFields() override;

private:
    std::shared_ptr<platform::ui::TextField> m_edtUserName;
    std::shared_ptr<platform::ui::TextField> m_edtPassWord;
    std::shared_ptr<platform::ui::TextField> m_edtRepeat;
    std::shared_ptr<platform::ui::TextField> m_edtEmail;
};
