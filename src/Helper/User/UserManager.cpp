#include "Helper/User/UserManager.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebURL.h"
#include "platform/RunLoop.h"

#include <algorithm>

namespace {

const char* const kNetworkFailure = "请求失败，可能是因为网络不够稳定，请重新尝试。";

// The action's parameters, made on the worker: the token and the fresh id
// each cost a blocking request. None when the token cannot be made, since
// the server could only refuse it.
std::optional<SoapParameters> parametersOf(const UserManager::Action& action) {
    switch (action.request) {
    case UserManager::Register:
        return SoapParameters{
            {"uid", MyHelper::getRegisterUid().value_or("")},
            {"userName", action.name},
            {"password", *MyHelper::Md5String(action.password)},
            {"Email", action.email},
            {"mobile", ""},
            {"ClientType", "ios"},
        };
    case UserManager::Login: {
        auto token = MyHelper::getPassword(action.password);
        if (!token)
            return std::nullopt;
        return SoapParameters{{"userName", action.name}, {"password", *token}, {"ClientType", "ios"}};
    }
    case UserManager::ChangePassword: {
        auto token = MyHelper::getPassword(action.password);
        if (!token)
            return std::nullopt;
        return SoapParameters{
            {"username", action.name},
            {"password", *token},
            {"newPassword", *MyHelper::Md5String(action.newPassword)},
        };
    }
    case UserManager::None:
        break;
    }
    return std::nullopt;
}

const char* actionName(UserManager::Request request) {
    switch (request) {
    case UserManager::Register:
        return "userRegister";
    case UserManager::Login:
        return "userLogin";
    case UserManager::ChangePassword:
        return "userPasswordChange";
    case UserManager::None:
        break;
    }
    return "";
}

} // namespace

// One action in flight: the delegate of its request, holding its own copy.
class UserManager::Pending : public WebServiceDelegate {
public:
    explicit Pending(Action action) : m_action(std::move(action)) {}

    void doWithSuccess(const std::optional<std::string>& fragment) override {
        UserManager::getInstance().answered(m_action, fragment);
        UserManager::getInstance().finish(this);
    }
    void doWithError(const std::string&) override {
        UserManager::getInstance().failed(kNetworkFailure);
        UserManager::getInstance().finish(this);
    }

    const Action& action() const { return m_action; }
    std::shared_ptr<WebServiceClient> client;

private:
    Action m_action;
};

UserManager& UserManager::getInstance() {
    static UserManager* instance = new UserManager(); // lives for the run
    return *instance;
}

void UserManager::clearDelegate(UserManagerDelegate* delegate) {
    if (m_delegate == delegate)
        m_delegate = nullptr;
}

void UserManager::userLoginPassWord(const std::string& name, const std::string& password) {
    start({.request = Login, .name = name, .password = password});
}

void UserManager::userRegisterPassWordEmail(const std::string& name, const std::string& password,
                                            const std::string& email) {
    start({.request = Register, .name = name, .password = password, .email = email});
}

void UserManager::changePasswordOlePwdNewPwd(const std::string& name, const std::string& oldPassword,
                                             const std::string& newPassword) {
    start({.request = ChangePassword, .name = name, .password = oldPassword, .newPassword = newPassword});
}

void UserManager::start(Action action) {
    m_nRequest = action.request;
    m_strUserName = action.name;
    m_strPassWord = action.request == ChangePassword ? action.newPassword : action.password;
    // With no server chosen the client refuses at once with its own alert,
    // before any blocking request is tried.
    auto pending = std::make_shared<Pending>(std::move(action));
    pending->client = WebServiceClient::initWithDelegateView(pending.get(), m_currentView);
    if (!pending->client)
        return;
    m_pending.push_back(pending);
    platform::runWorker([pending] {
        auto parameters = parametersOf(pending->action());
        platform::performOnMain(
            [pending, parameters] { UserManager::getInstance().send(pending, parameters); });
    });
}

void UserManager::send(const std::shared_ptr<Pending>& pending, std::optional<SoapParameters> parameters) {
    if (!parameters) {
        failed(kNetworkFailure);
        finish(pending.get());
        return;
    }
    pending->client->startWithActionKeyAndParameters(actionName(pending->action().request), *parameters);
}

void UserManager::failed(const std::string& message) {
    m_strUserName.clear();
    m_strPassWord.clear();
    MyHelper::showAlertMessage("失败", message);
}

void UserManager::answered(const Action& action, const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // An answer without a status tells the rider nothing: treat it as the
    // failed request it is rather than leaving the page waiting.
    if (!result || !result->first().has("code") || !result->first().has("msg")) {
        failed(kNetworkFailure);
        return;
    }
    if (!result->isSuccess()) {
        failed(result->msg());
        return;
    }
    m_bLoginSuccess = true;
    MyHelper::setUserName(action.name);
    MyHelper::setUserPass(action.request == ChangePassword ? action.newPassword : action.password);
    // An empty id is refused by setUserId, so the previous one stays. A
    // registration that names the new account's id keeps it too: the
    // favourites are fetched with the stored id right after it.
    if (action.request == Login || action.request == Register)
        MyHelper::setUserId(result->first().field("userid"));
    if (!m_delegate)
        return;
    switch (action.request) {
    case Register:
        m_delegate->registerSuccess();
        break;
    case Login:
        m_delegate->loginSuccess();
        break;
    case ChangePassword:
        m_delegate->modifySuccess();
        break;
    case None:
        break;
    }
}

void UserManager::finish(Pending* pending) {
    // The request may still be reporting: let go of it on a later turn.
    auto found = std::find_if(m_pending.begin(), m_pending.end(),
                              [pending](const auto& held) { return held.get() == pending; });
    if (found == m_pending.end())
        return;
    auto held = *found;
    m_pending.erase(found);
    platform::performOnMain([held] {});
}
