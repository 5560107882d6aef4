// The password-change page of the More list: name, old password, the new
// password twice and "修改". The page stays open after the change.
#pragma once

#include "SubViews/AccountPage.h"

class SubMoreModify : public AccountPage {
public:
    SubMoreModify() : AccountPage("修改密码", "修改") {}

    // Nothing happens while a field is empty; differing new passwords are an alert.
    void submit() override;
    void modifySuccess() override;

    platform::ui::TextField& userNameField();
    platform::ui::TextField& oldPwdField();
    platform::ui::TextField& newPwd1Field();
    platform::ui::TextField& newPwd2Field();

protected:
    void addFields() override;

private:
    std::shared_ptr<platform::ui::TextField> m_edtUserName;
    std::shared_ptr<platform::ui::TextField> m_edtOldPwd;
    std::shared_ptr<platform::ui::TextField> m_edtNewPwd1;
    std::shared_ptr<platform::ui::TextField> m_edtNewPwd2;
};
