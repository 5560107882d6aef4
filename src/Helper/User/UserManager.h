// The rider's account: registration, login and password change, each sent
// from a worker thread (the password token asks the server for its day), and
// the login state of the run. The state is kept only in memory, so every run
// starts logged out; the options file keeps the last name and password.
//
//   UserManager::getInstance().setDelegate(this);
//   UserManager::getInstance().userLoginPassWord("demo", "123456"); // later: loginSuccess()
//
// Failures are shown by the manager itself as "失败" alerts.
#pragma once

#include "Helper/WebService/WebServiceClient.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class View;
}

class UserManagerDelegate {
public:
    virtual ~UserManagerDelegate() = default;
    virtual void loginSuccess() {}
    virtual void registerSuccess() {}
    virtual void modifySuccess() {}
    // Declared for pages that want them; the manager shows failures itself
    // and never sends these.
    virtual void loginFailed(const std::string& /*message*/) {}
    virtual void registerFailed(const std::string& /*message*/) {}
    virtual void modifyFailed(const std::string& /*message*/) {}
};

class UserManager {
public:
    enum Request { None = -1, Register = 1, Login = 2, ChangePassword = 3 };

    static UserManager& getInstance();

    void userLoginPassWord(const std::string& name, const std::string& password);
    void userRegisterPassWordEmail(const std::string& name, const std::string& password,
                                   const std::string& email);
    void changePasswordOlePwdNewPwd(const std::string& name, const std::string& oldPassword,
                                    const std::string& newPassword);
    void userLogout() { m_bLoginSuccess = false; }
    bool isUserLogin() const { return m_bLoginSuccess; }

    void setM_currentView(std::shared_ptr<platform::ui::View> view) { m_currentView = std::move(view); }
    // The page that starts an action; not owned. A page that goes away
    // clears it (clearDelegate) so that no answer reaches it.
    void setDelegate(UserManagerDelegate* delegate) { m_delegate = delegate; }
    void clearDelegate(UserManagerDelegate* delegate);
    UserManagerDelegate* delegate() const { return m_delegate; }

    // For tests and the tour: count as logged in or out without an action.
    void setLoginSucceeded(bool succeeded) { m_bLoginSuccess = succeeded; }

    // The latest action and its typed name and password (the new password
    // for a change); the name and password are cleared when an action fails.
    int request() const { return m_nRequest; }
    const std::string& userName() const { return m_strUserName; }
    const std::string& passWord() const { return m_strPassWord; }

    // One action as it was started: its worker, its request and its answer
    // use this copy, so a second action cannot change what the first sends
    // or stores.
    struct Action {
        Request request{None};
        std::string name;
        std::string password; // the old one for a change
        std::string newPassword;
        std::string email;
    };

private:
    class Pending;

    UserManager() = default;
    void start(Action action);
    void send(const std::shared_ptr<Pending>& pending, std::optional<SoapParameters> parameters);
    void answered(const Action& action, const std::optional<std::string>& fragment);
    void failed(const std::string& message);
    void finish(Pending* pending);

    std::shared_ptr<platform::ui::View> m_currentView;
    std::string m_strUserName;
    std::string m_strPassWord;
    bool m_bLoginSuccess{false};
    UserManagerDelegate* m_delegate{nullptr};
    int m_nRequest{None};
    // Actions between their start and their answer.
    std::vector<std::shared_ptr<Pending>> m_pending;
};
