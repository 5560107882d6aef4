/*
 * Keeps the rider's server-side favourites for the logged-in account. getFavoriteList sends
 * "getFavoriteList" with this manager as the client's delegate, and doWithSuccess parses the
 * answer into m_favoriteArray. regroup then rebuilds the category runs and the delegate is told.
 * removeFavorite sends "DelFavorite" on a worker and hands the answer to favoriteRemoved on the
 * main thread, where a success fetches the list again.
 */
#include "Helper/Favorite/FavoriteManager.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/User/UserManager.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/RunLoop.h"

FavoriteManager& FavoriteManager::getInstance() {
    // Never deleted, so the main-thread task queued by removeFavorite can reach the manager
    // whenever it runs.
    static FavoriteManager* instance = new FavoriteManager(); // lives for the run
    return *instance;
}

void FavoriteManager::getFavoriteList() {
    if (!UserManager::getInstance().isUserLogin()) {
        MyHelper::showAlertMessage("请先登录", "");
        return;
    }
    auto client = WebServiceClient::initWithDelegateView(this, m_currentView);
    // With no client nothing is sent and the delegate is not told.
    if (!client)
        return;
    // The token asks the server for its day; without it nothing is sent, as
    // when the list request itself gets no answer.
    auto token = MyHelper::getPassword(MyHelper::getUserPass());
    if (!token) {
        doWithError("");
        return;
    }
    client->startWithActionKeyAndParameters("getFavoriteList",
                                            {
                                                {"username", MyHelper::getUserId().value_or("")},
                                                {"password", *token},
                                                {"pageIndex", "1"},
                                                {"pageSize", "10"},
                                                {"category", ""},
                                            });
}

std::optional<FavoriteItem> FavoriteManager::getFavoriteItem(size_t index) const {
    if (index >= m_favoriteArray.size())
        return std::nullopt;
    return m_favoriteArray[index];
}

// Counts runs of consecutive equal categories, not distinct ones: categories A, A, B, A give names
// A, B, A with counts 2, 1, 1 and m_sumCount 3. An empty list gives empty vectors and 0.
void FavoriteManager::regroup() {
    m_eachCategory.clear();
    m_eachCategoryName.clear();
    for (auto& item : m_favoriteArray) {
        if (m_eachCategoryName.empty() || m_eachCategoryName.back() != item.strCategory) {
            m_eachCategoryName.push_back(item.strCategory);
            m_eachCategory.push_back(0);
        }
        ++m_eachCategory.back();
    }
    m_sumCount = static_cast<int>(m_eachCategoryName.size());
}

void FavoriteManager::removeFavorite(const std::string& code) {
    if (!UserManager::getInstance().isUserLogin()) {
        MyHelper::showAlertMessage("请先登录", "");
        return;
    }
    // The account is read here, before the worker starts, and copied into its task.
    auto userId = MyHelper::getUserId().value_or("");
    auto password = MyHelper::getUserPass();
    platform::runWorker([userId, password, code] {
        auto token = MyHelper::getPassword(password);
        std::optional<std::string> fragment;
        // Without a token no request is sent, but the empty fragment still goes to
        // favoriteRemoved, so the main thread always hears back.
        if (token)
            fragment = WebServiceClient::runSoapActionParameters(
                "DelFavorite", {{"username", userId}, {"password", *token}, {"id", code}});
        platform::performOnMain([fragment] { FavoriteManager::getInstance().favoriteRemoved(fragment); });
    });
}

void FavoriteManager::favoriteRemoved(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // A successful removal fetches the whole list again rather than erasing the item locally.
    if (result && result->isSuccess()) {
        getFavoriteList();
        return;
    }
    if (result && !result->msg().empty())
        MyHelper::showAlertMessage("删除失败", result->msg());
    else
        MyHelper::showAlertMessage("删除失败", "请求失败，可能是因为网络不够稳定，请重新尝试。");
}

void FavoriteManager::userDidLogout() {
    m_favoriteArray.clear();
    regroup();
    if (m_delegate)
        m_delegate->itemsChanged();
}

void FavoriteManager::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // An answer lacking "code" or "msg" in its first record, or not a success, keeps the old list
    // and groups and leaves the delegate untold.
    if (!result || !result->first().has("code") || !result->first().has("msg") || !result->isSuccess())
        return;
    m_favoriteArray.clear();
    for (auto* record : result->list("title")) {
        m_favoriteArray.push_back({record->field("title"), record->field("extrCode"), record->field("time"),
                                   record->field("category")});
    }
    regroup();
    if (m_delegate)
        m_delegate->itemsChanged();
}

void FavoriteManager::doWithError(const std::string&) {
    // A failure keeps the old list but still tells the delegate, so a page that asked hears back.
    if (m_delegate)
        m_delegate->itemsChanged();
}
