/*
 * Supplies the login page's two fields and its submit step. addFields makes a plain name field and
 * a secure password field, and submit hands both texts to the shared UserManager once neither is
 * empty.
 */
#include "SubViews/SubMoreLogin.h"

using namespace platform::ui;

void SubMoreLogin::addFields() {
    m_edtUserName = addField("用户名", "请输入用户名");
    m_edtPassWord = addSecureField("密码", "请输入密码");
}

void SubMoreLogin::submit() {
    const std::string name = userNameField().text();
    const std::string password = passWordField().text();
    if (name.empty() || password.empty())
        return;
    auto& manager = UserManager::getInstance();
    // The delegate is set before each request so the manager's answer comes back to this page.
    manager.setDelegate(this);
    manager.userLoginPassWord(name, password);
}

TextField& SubMoreLogin::userNameField() {
    view();
    return *m_edtUserName;
}

TextField& SubMoreLogin::passWordField() {
    view();
    return *m_edtPassWord;
}
