/*
 * Runs shared requests for one process-wide object. Weather and version checks make blocking calls
 * on a worker and return to the main thread. The anonymous-id and station-code requests use the
 * delegate client and land in doWithSuccess or doWithError. m_nRequest records the kind of the
 * latest delegate request, and both callbacks read the answer as that kind, so starting another
 * kind before an answer arrives changes how that answer is read. The station-code menu goes to a
 * receiver remembered by translateToGpsDelegate until forgetReceiver drops it.
 */
#include "Helper/Common/CommonHelper.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/SystemUrl.h"

CommonHelper& CommonHelper::getInstance() {
    static CommonHelper* instance = new CommonHelper(); // lives for the run
    return *instance;
}

void CommonHelper::getTodayWeather() {
    // The worker only fetches. The answer is copied into a closure run on the main thread, which
    // reaches the object through getInstance and hands the answer to the delegate there.
    platform::runWorker([] {
        auto fragment = WebServiceClient::runSoapActionParameters("getWeatherInfo", {});
        platform::performOnMain([fragment] { CommonHelper::getInstance().deliverWeather(fragment); });
    });
}

void CommonHelper::deliverWeather(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // The delegate gets "<weatherInfo>|||<imageUrl>", ending in "|||" when the answer has no
    // image. An unparsable answer or an empty weatherInfo counts as a failure, and with no
    // delegate either outcome is dropped.
    if (result && !result->first().field("weatherInfo").empty()) {
        auto text = result->first().field("weatherInfo") + "|||" + result->first().field("imageUrl");
        if (m_delegate)
            m_delegate->getTodayWeatherSuccess(text);
        return;
    }
    if (m_delegate)
        m_delegate->getTodayWeatherFailed();
}

void CommonHelper::checkUpdate() {
    platform::runWorker([] {
        // The app's version code goes to the server with a fixed client type and an empty phone
        // feature.
        auto versionCode = platform::infoString("VersionCode");
        platform::logf("versionCode is {}", versionCode);
        auto fragment = WebServiceClient::runSoapActionParameters(
            "getUpdateInfo", {{"clientType", "iphone"}, {"versionCode", versionCode}, {"phoneFeature", ""}});
        platform::performOnMain([fragment] { CommonHelper::getInstance().deliverUpdate(fragment); });
    });
}

void CommonHelper::deliverUpdate(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // An answer that does not parse shows no alert at all. A parsed refusal, or a needUpdate other
    // than "true", gives the "no update needed" alert.
    if (!result)
        return;
    if (result->isSuccess() && result->first().field("needUpdate") == "true") {
        // This alert names this object as its delegate, so its buttons reach
        // alertViewClickedButtonAtIndex; the other alert has no delegate.
        platform::ui::AlertView::create("版本升级", "", this, "以后再说", {"立即升级"})->show();
        return;
    }
    platform::ui::AlertView::create("您不需要升级", "", nullptr, "确定")->show();
}

void CommonHelper::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
    showAlert("过了");
    // No update address is configured, so there is nothing to open.
    if (index != alert.cancelButtonIndex())
        platform::log("no update address is configured");
}

void CommonHelper::getUserUid(bool force) {
    // A stored non-empty id skips the request unless force is set; an empty stored id counts as
    // none.
    if (!force) {
        auto stored = MyHelper::getUserId();
        if (stored && !stored->empty())
            return;
    }
    // The kind is set before the request starts, so the answer is read as an anonymous id. With no
    // view there is no progress overlay.
    m_nRequest = kRequestAnonymousId;
    if (auto client = WebServiceClient::initWithDelegateView(this, nullptr))
        client->startWithActionKeyAndParameters("anonymousUserRegister", {});
}

void CommonHelper::translateToGpsDelegate(const std::string& code, platform::ui::ActionSheetDelegate* receiver) {
    // The receiver is remembered before the request, so the menu built from the answer can name it
    // as delegate.
    m_actionSheet = receiver;
    m_nRequest = kRequestStationCode;
    if (auto client = WebServiceClient::initWithDelegateView(this, m_currView))
        client->startWithActionKeyAndParameters("translateToGPS", {{"fieldCode", code}});
}

std::shared_ptr<platform::ui::ActionSheet> CommonHelper::showActionAliaName(const std::string& title,
                                                                            const std::string& alias) {
    // Seven choices in order, the alias first; the cancel button is added after them, so it comes
    // last. The menu is kept so that forgetReceiver can detach it later.
    m_stationMenu = platform::ui::ActionSheet::create(
        title, m_actionSheet, {}, {},
        {alias, "周边吃喝玩乐", "设为起点", "设为终点", "车辆位置", "站点查询", "添加到收藏夹"});
    m_stationMenu->setCancelButtonIndex(m_stationMenu->addButtonWithTitle("取消"));
    m_stationMenu->setBackgroundColor(platform::ui::Color::clear());
    // Shown within the current view when one is set, otherwise on its own.
    if (m_currView)
        m_stationMenu->showInView(*m_currView);
    else
        m_stationMenu->show();
    return m_stationMenu;
}

void CommonHelper::forgetReceiver(platform::ui::ActionSheetDelegate* receiver) {
    // Only the remembered receiver is forgotten; a call from any other receiver changes nothing.
    // Detaching the menu keeps a later tap from reaching a receiver that has gone.
    if (m_actionSheet != receiver)
        return;
    m_actionSheet = nullptr;
    if (m_stationMenu)
        m_stationMenu->setDelegate(nullptr);
}

void CommonHelper::showAlert(const std::string& message) {
    MyHelper::showAlertMessage("提示", message);
}

void CommonHelper::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    if (m_nRequest == kRequestStationCode) {
        // A failed parse, or an answer with no station name, is an invalid code. Otherwise the
        // title reads, for example, "鼓楼(GPS号:1203)".
        if (!result || result->first().field("station").empty()) {
            MyHelper::showAlertMessage("错误", "抱歉，您扫描的的二维码数据格式不合法。");
            return;
        }
        const auto& first = result->first();
        showActionAliaName(first.field("station") + "(GPS号:" + first.field("GPS") + ")", first.field("alia"));
        return;
    }
    if (!result)
        return;
    if (m_nRequest == kRequestAnonymousId) {
        auto uid = result->first().field("uid");
        // An empty uid leaves any stored id untouched; answers of any other kind are ignored.
        if (!uid.empty())
            MyHelper::setUserId(uid);
    }
}

void CommonHelper::doWithError(const std::string&) {
    // Only a failed station-code lookup is reported; a failed anonymous-id request passes
    // silently.
    if (m_nRequest == kRequestStationCode)
        MyHelper::showAlertMessage("失败", "无法连接到服务器，查询失败。");
}
