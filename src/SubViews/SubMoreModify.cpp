/*
 * Runs the password-change page. Four fields are added, and submit checks them and passes the
 * name, the old password and the first new password to the shared UserManager. The manager reports
 * back through modifySuccess, which only shows an alert.
 */
#include "SubViews/SubMoreModify.h"

#include "Helper/Common/MyHelper.h"

using namespace platform::ui;

void SubMoreModify::addFields() {
    m_edtUserName = addField("用户名", "请输入用户名");
    m_edtOldPwd = addSecureField("原密码", "请输入原密码");
    m_edtNewPwd1 = addSecureField("新密码", "请输入新密码");
    m_edtNewPwd2 = addSecureField("确认密码", "请再次输入新密码");
}

void SubMoreModify::submit() {
    const std::string name = userNameField().text();
    const std::string oldPwd = oldPwdField().text();
    const std::string newPwd1 = newPwd1Field().text();
    const std::string newPwd2 = newPwd2Field().text();
    // Any empty field ends the step silently, with no alert.
    if (name.empty() || oldPwd.empty() || newPwd1.empty() || newPwd2.empty())
        return;
    // Only the two new passwords are compared. newPwd1 is the one sent.
    if (newPwd1 != newPwd2) {
        MyHelper::showAlertMessage("错误", "您两次输入的密码不一致，请重新输入。");
        return;
    }
    auto& manager = UserManager::getInstance();
    // This page becomes the manager's delegate before the request, so modifySuccess is called on
    // it.
    manager.setDelegate(this);
    manager.changePasswordOlePwdNewPwd(name, oldPwd, newPwd1);
}

void SubMoreModify::modifySuccess() {
    MyHelper::showAlertMessage("成功", "密码修改成功。");
}

// Each getter calls view() first, so the page is set up before its field is dereferenced.
TextField& SubMoreModify::userNameField() {
    view();
    return *m_edtUserName;
}

TextField& SubMoreModify::oldPwdField() {
    view();
    return *m_edtOldPwd;
}

TextField& SubMoreModify::newPwd1Field() {
    view();
    return *m_edtNewPwd1;
}

TextField& SubMoreModify::newPwd2Field() {
    view();
    return *m_edtNewPwd2;
}
