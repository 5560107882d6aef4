/*
 * Runs the client's root screen: five bottom buttons swap the tab pages in with a cross-fade, a
 * weather read-out sits at the top, and a QR scanner routes shop and station codes. viewDidLoad
 * points the shared managers, the script host and the map component at this view, then starts
 * choosing between the official and backup servers. ChooseSuccess follows with the weather and
 * user-id requests, whose answers come back through the CommonHelper delegate callbacks at the
 * end. Tab switching keeps two views: m_currentView on screen and m_lastView fading out, which
 * animationFinished removes.
 */
#include "Classes/RootViewController.h"

#include "Classes/MapManager.h"
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/ShowBusLines.h"
#include "Helper/Charge/ChargeManager.h"
#include "Helper/Common/AppConfig.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/Favorite/SiteManager.h"
#include "Helper/News/NewsManager.h"
#include "Helper/Shop/ShopManager.h"
#include "Helper/User/UserManager.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabHomeViewController.h"
#include "TabViews/TabInquireViewController.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "ScriptEngine/Helper/ScriptHostConfig.h"
#include "ScriptEngine/Helper/ScriptHostFunctions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

using namespace platform;
using namespace platform::ui;

RootViewController::RootViewController(OrvelaAppDelegate* appDelegate) : m_appDelegate(appDelegate) {}

// Unhooks this controller from the server chooser and from CommonHelper's delegate slot and
// receiver list, which it joined in viewDidLoad and translateToGps.
RootViewController::~RootViewController() {
    if (m_chooser)
        m_chooser->detach();
    CommonHelper::getInstance().setDelegate(nullptr);
    CommonHelper::getInstance().forgetReceiver(this);
}

std::shared_ptr<Button> RootViewController::makeBottomButton(int index, const std::string& title,
                                                             void (RootViewController::*action)()) {
    // Buttons are 64 points wide and sit side by side: index 0 at x 0 up to index 4 at x 256, so
    // the five fill 320 points, and 411 plus 49 ends them at y 460.
    auto button = Button::create(Rect{64.0 * index, 411, 64, 49});
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setBackgroundColor(Color{0.13, 0.35, 0.62, 1.0});
    button->setAction([this, action] { (this->*action)(); });
    view()->addSubview(button);
    return button;
}

void RootViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundImage(Image::named("root_background.png"));
    m_imageWeather = ImageView::create(Rect{8, 36, 30, 30});
    root->addSubview(m_imageWeather);
    // Narrow enough to leave the Inquire tab's distance read-out free on the right.
    m_labelWeather = Label::create(Rect{44, 36, 148, 30});
    m_labelWeather->setAdjustsFontSizeToFitWidth(true, 10);
    m_labelWeather->setFont(Font::systemFont(14));
    root->addSubview(m_labelWeather);
    m_btnHome = makeBottomButton(0, "首页", &RootViewController::buttonHomeClick);
    m_btnInquire = makeBottomButton(1, "查询", &RootViewController::buttonInquireClick);
    m_btnScan = makeBottomButton(2, "扫描", &RootViewController::buttonScanClick);
    m_btnFavorite = makeBottomButton(3, "收藏", &RootViewController::buttonFavoriteClick);
    m_btnMore = makeBottomButton(4, "更多", &RootViewController::buttonMoreClick);

    // The map component needs its access key before any page shows a map.
    if (!MapManager::shared().start(AppConfig::shared().mapAccessKey))
        log("manager start failed!");
    MapManager::shared().useServices(AppConfig::shared().mapTiles, AppConfig::shared().mapSearch);
    // The weather text lies over the background picture, not on a box of its own.
    m_labelWeather->setBackgroundColor(Color::clear());
    // The shared managers show their progress overlays over the whole root view.
    CommonHelper::getInstance().setM_currView(root);
    UserManager::getInstance().setM_currentView(root);
    FavoriteManager::getInstance().setM_currentView(root);
    ShopManager::getInstance().setM_currView(root);
    ChargeManager::getInstance().setM_currView(root);
    NewsManager::getInstance().setM_currView(root);
    // Scripts that start other scripts go through the shop manager, as deliveries do.
    auto services = ScriptHostServices::get();
    services.goScript = [](const ScriptItem& item) { ShopManager::getInstance().goScript(item); };
    services.addFavorite = [](const std::string& code) { return MyHelper::addFavorite(code); };
    ScriptHostServices::set(services);
    // Shop scripts build their page on the script page, reach the script
    // service and the web map of the configuration, and log as the client does.
    ScriptHostConfig scriptHost;
    scriptHost.scriptServiceUrl = AppConfig::shared().scriptServiceUrl;
    scriptHost.webMapHost = AppConfig::shared().webMapHost;
    ScriptHostConfig::set(scriptHost);
    installScriptHost([](const std::string& line) { log(line); });
    // Choosing between the official and the backup server starts at once;
    // ChooseSuccess then asks for the weather and the user id.
    m_BusLinesWindow.reset();
    m_chooser = ChooseWebSev::initWebWithDelegate(this, AppConfig::shared().officialUrl,
                                                  AppConfig::shared().backupUrl);
    // The rider starts on the Inquire tab.
    m_currentView = nullptr;
    // With m_currentView cleared just above, showWindow neither returns early nor fades anything
    // out, and only fades the Inquire page in.
    buttonInquireClick();
    // Pages anywhere in the client can ask for the bus-line popup.
    declareNotification();
}

void RootViewController::buttonHomeClick() {
    showWindow(m_appDelegate->m_viewTabHome->view());
}
void RootViewController::buttonInquireClick() {
    showWindow(m_appDelegate->m_viewTabInquire->view());
}
void RootViewController::buttonFavoriteClick() {
    showWindow(m_appDelegate->m_viewTabFavorite->view());
}
void RootViewController::buttonMoreClick() {
    showWindow(m_appDelegate->m_viewTabMore->view());
}

void RootViewController::buttonScanClick() {
    // The scanner covers the whole screen: a field being edited under it ends first.
    endEditing();
    // The scanner reads only QR codes and answers through scannerDidReadResult or
    // scannerDidCancel.
    m_scanner = ScannerView::create(this);
    m_scanner->setReaders({ScannerReader::QRCode});
    m_scanner->setSoundToPlay("beep-beep", "aiff");
    m_scanner->present(true);
}

void RootViewController::scannerDidReadResult(ScannerView& scanner, const std::string& text) {
    logf("scan result: {}", text);
    scanner.dismiss(false);
    // Counts are in characters, not bytes: with a 20-character prefix the text needs at least 32
    // characters, and its last 12 are taken as the code.
    const size_t length = utf8::length(text);
    const size_t needed = utf8::length(AppConfig::shared().codeUrlPrefix) + 12;
    if (length >= needed) {
        auto code = utf8::substr(text, length - 12);
        if (isShopCode(code)) {
            auto& shops = ShopManager::getInstance();
            // The shop manager is made its own delegate, so it handles the script answer itself.
            shops.setDelegate(&shops);
            shops.getScriptExtrCode(MyHelper::getUserId().value_or(""), code);
            return;
        }
        if (isStationCode(code)) {
            translateToGps(code);
            return;
        }
    }
    MyHelper::showAlertMessage("错误", "抱歉，您扫描的的二维码无法被识别。");
}

bool RootViewController::isShopCode(const std::string& code) {
    // The checks never overlap: "00S001…" starts with "00S00", which matches neither shop prefix,
    // so a station code is never taken for a shop.
    return code.rfind("00S01", 0) == 0 || code.rfind("00S02", 0) == 0;
}

bool RootViewController::isStationCode(const std::string& code) {
    return code.rfind("00S001", 0) == 0;
}

void RootViewController::translateToGps(const std::string& code) {
    CommonHelper::getInstance().translateToGpsDelegate(code, this);
}

void RootViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // Checked first, so the cancel button returns here whichever index it has.
    if (index == sheet.cancelButtonIndex())
        return;
    const std::string title = sheet.title();
    switch (index) {
    // Only this case searches by a button's own title; the others use the sheet's title.
    case 0: // the alias
        ShopManager::getInstance().inquiryShop(sheet.buttonTitleAtIndex(0));
        break;
    case 1: // "周边吃喝玩乐"
        ShopManager::getInstance().inquiryShop(title);
        break;
    case 2: // "设为起点"
    case 3: // "设为终点"
    case 4: // "车辆位置"
    case 5: // "站点查询"
        showStationOnInquireTab(index, title);
        break;
    case 6: // "添加到收藏夹"
        SiteManager::getInstance().addSiteItemIsSite(title, true);
        break;
    default:
        break;
    }
}

void RootViewController::scannerDidCancel(ScannerView& scanner) {
    scanner.dismiss(true);
}

void RootViewController::showStationOnInquireTab(int choice, const std::string& title) {
    // The Inquire tab is brought up first, so the rider sees the start, end, location or line
    // query it is given; choice 5 and any other value fall to the line query.
    buttonInquireClick();
    auto& tab = *m_appDelegate->m_viewTabInquire;
    tab.view();
    switch (choice) {
    case 2:
        tab.setTransferStart(title);
        break;
    case 3:
        tab.setTransferEnd(title);
        break;
    case 4:
        tab.showLocation(std::nullopt, title);
        break;
    default:
        tab.showLineQuery(title);
        break;
    }
}

void RootViewController::showWindow(const std::shared_ptr<View>& page) {
    // isViewLoaded is tested first, so the More page's view() is only compared once it is loaded;
    // only the More page gets kMoreFrame.
    bool isMore =
        m_appDelegate->m_viewTabMore->isViewLoaded() && page == m_appDelegate->m_viewTabMore->view();
    // The frame is set before the early return, so tapping the current tab still resets its frame.
    page->setFrame(isMore ? kMoreFrame : kPageFrame);
    if (m_currentView && m_currentView == page)
        return;
    // A field on the page being left gives up the keyboard and ends its
    // editing, as it would when the rider tapped elsewhere on its page.
    endEditing();
    if (m_currentView) {
        fadeOut(m_currentView);
        // Kept so that animationFinished can remove this page once its fade-out ends.
        m_lastView = m_currentView;
        m_currentView = nullptr;
    }
    fadeIn(page);
    m_currentView = page;
    page->setBackgroundColor(Color::clear());
    view()->addSubview(page);
    // Adding the page puts it above the bottom buttons, so the five buttons are raised again.
    setButtonFront(true);
}

void RootViewController::fadeIn(const std::shared_ptr<View>& page) {
    View::animate(
        kFadeSeconds, [page] { page->setAlpha(1.0); }, {}, AnimationCurve::EaseInOut);
}

void RootViewController::fadeOut(const std::shared_ptr<View>& page) {
    // Only the fade-out reports its end, which is when the old page leaves the view tree; a
    // fade-in needs no follow-up.
    View::animate(
        kFadeSeconds, [page] { page->setAlpha(0.0); }, [this](bool) { animationFinished(); },
        AnimationCurve::EaseInOut);
}

void RootViewController::animationFinished() {
    // Whatever is being faded out at this moment leaves the screen.
    if (m_lastView)
        m_lastView->removeFromSuperview();
}

void RootViewController::setButtonFront(bool front) {
    auto root = view();
    for (auto* button :
         {m_btnHome.get(), m_btnInquire.get(), m_btnScan.get(), m_btnFavorite.get(), m_btnMore.get()}) {
        if (front)
            root->bringSubviewToFront(*button);
        else
            root->sendSubviewToBack(*button);
    }
}

void RootViewController::declareNotification() {
    // The returned observation is held in a member for as long as this controller lives.
    m_showBusLineObservation = NotificationCenter::defaultCenter().observe(
        "showBusLine", [this](const Notification&) { showBusLinesWindow(); });
}

void RootViewController::showBusLinesWindow() {
    // The popup is built on the first request and then reused; each request adds it to the root
    // view again and unhides it.
    if (!m_BusLinesWindow)
        m_BusLinesWindow = std::make_unique<ShowBusLines>();
    auto popup = m_BusLinesWindow->view();
    view()->addSubview(popup);
    popup->setHidden(false);
}

void RootViewController::ChooseSuccess(const std::string&) {
    // Called back by the chooser started in viewDidLoad; its argument is not used here.
    getTodayWeather();
    getUserUid();
}

void RootViewController::getTodayWeather() {
    // Icon views left from an earlier answer are removed before asking again.
    MyHelper::clearSubViews(m_imageWeather.get());
    CommonHelper::getInstance().setDelegate(this);
    CommonHelper::getInstance().getTodayWeather();
}

void RootViewController::getTodayWeatherSuccess(const std::string& text) {
    MyHelper::clearSubViews(m_imageWeather.get());
    // The answer is a description and an icon address joined by "|||": "晴|||sun.png" gives "晴" and
    // "sun.png"; without the separator the whole text is the description and the icon address is
    // empty.
    auto separator = text.find("|||");
    std::string description = separator == std::string::npos ? text : text.substr(0, separator);
    std::string iconUrl = separator == std::string::npos ? std::string() : text.substr(separator + 3);
    MyHelper::setWeatherStatusImageTextLabel(iconUrl, *m_imageWeather, description, *m_labelWeather);
}

void RootViewController::getTodayWeatherFailed() {
    MyHelper::clearSubViews(m_imageWeather.get());
    // On failure the icon and the text are both set empty, so no old weather stays on screen.
    MyHelper::setWeatherStatusImageTextLabel("", *m_imageWeather, "", *m_labelWeather);
}

void RootViewController::getUserUid() {
    CommonHelper::getInstance().getUserUid(false);
}
