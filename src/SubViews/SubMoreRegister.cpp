/*
 * Runs the registration page. Four fields are added, and submit sends the name, password and
 * e-mail address to the shared UserManager only when all are filled and both passwords agree. A
 * success reply reaches registerSuccess.
 */
#include "SubViews/SubMoreRegister.h"

#include "Helper/Common/MyHelper.h"

using namespace platform::ui;

void SubMoreRegister::addFields() {
    m_edtUserName = addField("用户名", "请输入用户名");
    m_edtPassWord = addSecureField("密码", "请输入密码");
    m_edtRepeat = addSecureField("确认密码", "请再次输入密码");
    // Only the e-mail field asks for the e-mail keyboard; the others use addField's default.
    m_edtEmail = addField("电子邮件", "请输入电子邮件地址", KeyboardType::EmailAddress);
}

void SubMoreRegister::submit() {
    const std::string name = userNameField().text();
    const std::string password = passWordField().text();
    const std::string repeat = repeatField().text();
    const std::string email = emailField().text();
    // Any empty field ends the step silently, with no alert.
    if (name.empty() || password.empty() || repeat.empty() || email.empty())
        return;
    // On a mismatch an alert is shown and nothing is sent; the fields keep their text.
    if (password != repeat) {
        MyHelper::showAlertMessage("错误", "您两次输入的密码不一致，请重新输入。");
        return;
    }
    auto& manager = UserManager::getInstance();
    // The delegate is set per request so the answer reaches this page.
    manager.setDelegate(this);
    manager.userRegisterPassWordEmail(name, password, email);
}

TextField& SubMoreRegister::userNameField() {
    view();
    return *m_edtUserName;
}

TextField& SubMoreRegister::passWordField() {
    view();
    return *m_edtPassWord;
}

TextField& SubMoreRegister::repeatField() {
    view();
    return *m_edtRepeat;
}

TextField& SubMoreRegister::emailField() {
    view();
    return *m_edtEmail;
}
