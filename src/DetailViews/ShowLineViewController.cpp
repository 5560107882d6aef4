/*
 * Shows one line's stations as a scrolling strip of columns, one direction at a time. viewDidLoad
 * sends getBusLineRoute through a client kept in m_requests. doWithSuccess and doWithError mark
 * the screen answered, and a good answer goes to readRoute, which fills the up and down lists,
 * draws the up strip and enables the direction buttons. The direction buttons flip m_bDown and
 * redraw. Columns and the title open station and line menus, whose choices are handed to the
 * inquire tab. closeAction and the destructor detach pending requests, so no answer reaches a
 * screen that has gone.
 */
#include "DetailViews/ShowLineViewController.h"

#include "Classes/OrvelaAppDelegate.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/SiteManager.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <fmt/format.h>

using namespace platform;
using namespace platform::ui;

namespace {

// Columns sit 30 apart and are 24 wide at an offset of 3. Twelve stations make a 360-wide strip,
// which scrolls inside the 310-wide view.
constexpr double kColumnWidth = 30.0;
constexpr double kStripHeight = 220.0;

// Null when there is no app delegate; callers then skip whatever needs the tab.
TabInquireViewController* inquireTab() {
    auto* app = OrvelaAppDelegate::shared();
    return app ? app->m_viewTabInquire.get() : nullptr;
}

} // namespace

ShowLineViewController::ShowLineViewController(ShowLineDelegate* delegate, std::string line)
    : m_strTitle(std::move(line)), m_delegate(delegate) {}

// Requests are detached and the menu's delegate is cleared, so neither calls back into a destroyed
// screen. isViewLoaded keeps teardown from building a view only to remove it.
ShowLineViewController::~ShowLineViewController() {
    m_requests.detachAll();
    if (m_menu)
        m_menu->setDelegate(nullptr);
    if (isViewLoaded())
        view()->removeFromSuperview();
}

// A fixed layout in the 310 by 292 frame: a header row, a direction row from y 40, and the strip
// from y 72, whose 220 height reaches the frame's bottom (72 + 220 = 292).
std::shared_ptr<View> ShowLineViewController::loadView() {
    auto screen = View::create(kFrame);
    screen->setBackgroundColor(Color{1, 1, 1, 0.92});
    screen->setCornerRadius(6);

    m_labelTitle = Button::create(Rect{4, 4, 96, 30});
    m_labelTitle->setTitleColor(Color::rgb(20, 60, 140));
    m_labelTitle->titleLabel()->setFont(Font::boldSystemFont(16));
    m_labelTitle->titleLabel()->setAdjustsFontSizeToFitWidth(true, 10);
    m_labelTitle->setAction([this] { titleClick(); });
    screen->addSubview(m_labelTitle);

    m_labelStation = Label::create(Rect{102, 4, 130, 30});
    m_labelStation->setFont(Font::boldSystemFont(15));
    m_labelStation->setTextColor(Color::rgb(200, 0, 0));
    m_labelStation->setAdjustsFontSizeToFitWidth(true, 10);
    screen->addSubview(m_labelStation);

    m_btnBack = Button::create(Rect{236, 4, 70, 30}, ButtonType::RoundedRect);
    m_btnBack->setTitle("返回");
    m_btnBack->setAction([this] { closeAction(); });
    screen->addSubview(m_btnBack);

    m_btnUp = Button::create(Rect{4, 40, 90, 32});
    m_btnUp->setAction([this] { btnUpClick(); });
    screen->addSubview(m_btnUp);
    m_btnDown = Button::create(Rect{98, 40, 90, 32});
    m_btnDown->setAction([this] { btnDownClick(); });
    screen->addSubview(m_btnDown);

    m_labelStart = Label::create(Rect{196, 38, 110, 18});
    m_labelStart->setFont(Font::systemFont(13));
    screen->addSubview(m_labelStart);
    m_labelStop = Label::create(Rect{196, 56, 110, 18});
    m_labelStop->setFont(Font::systemFont(13));
    screen->addSubview(m_labelStop);

    m_scrollView = ScrollView::create(Rect{0, 72, 310, kStripHeight});
    m_scrollView->setBounces(false);
    screen->addSubview(m_scrollView);
    return screen;
}

// Until the route is read, the title uses the line name given to the constructor and both
// direction buttons stay disabled. Without a client no request is made, and the screen stays that
// way.
void ShowLineViewController::viewDidLoad() {
    m_labelTitle->setTitle(fmt::format("{} 路方向:", m_strTitle));
    m_btnUp->setImage(Image::named("up_click.png"));
    m_btnDown->setImage(Image::named("down_normal.png"));
    m_btnUp->setEnabled(false);
    m_btnDown->setEnabled(false);
    auto client = WebServiceClient::initWithDelegateView(this, view());
    if (!client)
        return;
    m_requests.add(client);
    client->startWithActionKeyAndParameters("getBusLineRoute", {{"busLine", m_strTitle}});
}

// Detaching and removal run on every call; m_bClosed lets the delegate hear doWithReturn only
// once.
void ShowLineViewController::closeAction() {
    m_requests.detachAll();
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (m_bClosed)
        return;
    m_bClosed = true;
    if (m_delegate)
        m_delegate->doWithReturn();
}

// --- answers ---------------------------------------------------------------------------

void ShowLineViewController::doWithSuccess(const std::optional<std::string>& fragment) {
    // Set before any check, so a failed or empty answer also counts as answered.
    m_bAnswered = true;
    auto result = SoapResult::parse(fragment);
    // An answer is good only when it parses, its first record carries both code and msg, and code
    // is "200"; anything else shows the failure text.
    if (!result || !result->first().has("code") || !result->first().has("msg") || result->code() != "200") {
        showFailure();
        return;
    }
    // An empty line number leaves the labels, the strip and the disabled buttons as they were.
    if (result->first().field("lineNumber").empty())
        return;
    readRoute(*result);
}

void ShowLineViewController::doWithError(const std::string& error) {
    logf("line screen: request failed: {}", error);
    m_bAnswered = true;
    showFailure();
}

void ShowLineViewController::showFailure() {
    // The title goes back to the requested line, because readRoute may never have run.
    m_labelTitle->setTitle(fmt::format("{} 路方向:", m_strTitle));
    m_labelStation->setText("查询不到该线路信息");
}

void ShowLineViewController::readRoute(const SoapResult& result) {
    const auto& first = result.first();
    m_labelTitle->setTitle(fmt::format("{} 路方向:", first.field("lineNumber")));
    m_labelStart->setText(fmt::format("首车: {}", first.field("departureTime")));
    m_labelStop->setText(fmt::format("末车: {}", first.field("closeOffTime")));
    m_upArray.clear();
    m_downArray.clear();
    // A 环行 line has one station list, in its first record, and it serves both directions.
    if (first.field("type") == "环行") {
        m_upArray = splitFieldList(first.field("stations"));
        m_downArray = m_upArray;
        m_labelStation->setText("环行线路");
    } else {
        // Records are taken in order, and a later record of the same type replaces an earlier one.
        // Records without stations, or of another type, are skipped.
        for (const auto& row : result.records()) {
            auto stations = splitFieldList(row.field("stations"));
            if (stations.empty())
                continue;
            const auto type = row.field("type");
            if (type == "上行") {
                m_upArray = std::move(stations);
                // Set only when an up list is read; with only a 下行 record the label keeps its
                // text.
                m_labelStation->setText(m_upArray.back());
            } else if (type == "下行") {
                m_downArray = std::move(stations);
            }
        }
    }
    // The screen always opens on the up direction. drawStrip draws nothing unless both lists are
    // filled.
    m_bDown = false;
    drawStrip();
    m_btnUp->setEnabled(true);
    m_btnDown->setEnabled(true);
}

// --- directions and the strip ------------------------------------------------------------

void ShowLineViewController::selectDirection(bool down) {
    // The images mark the chosen direction. The station label shows that direction's last station,
    // or nothing when its list is empty.
    m_bDown = down;
    m_btnUp->setImage(Image::named(down ? "up_normal.png" : "up_click.png"));
    m_btnDown->setImage(Image::named(down ? "down_click.png" : "down_normal.png"));
    const auto& stations = down ? m_downArray : m_upArray;
    m_labelStation->setText(stations.empty() ? std::string() : stations.back());
    drawStrip();
}

void ShowLineViewController::btnUpClick() {
    // Pressing the direction already shown does nothing.
    if (!m_bDown)
        return;
    selectDirection(false);
}

void ShowLineViewController::btnDownClick() {
    if (m_bDown)
        return;
    selectDirection(true);
}

void ShowLineViewController::titleClick() {
    // The title reads like "K1 路方向:", so the text before the first space, "K1", names the line;
    // with no space the whole title is used. m_menu keeps the sheet so the destructor can clear
    // its delegate.
    auto title = m_labelTitle->currentTitle();
    m_menu = MyHelper::showLineAction1Delegate(title.substr(0, title.find(' ')), this);
}

void ShowLineViewController::drawStrip() {
    // A line with only one direction read keeps its old strip, or none.
    if (m_upArray.empty() || m_downArray.empty())
        return;
    // Only buttons are removed, so other subviews of the scroll view stay.
    for (auto& old : m_scrollView->subviews()) {
        if (std::dynamic_pointer_cast<Button>(old))
            old->removeFromSuperview();
    }
    const auto& stations = m_bDown ? m_downArray : m_upArray;
    for (size_t i = 0; i < stations.size(); ++i) {
        auto column = Button::create(Rect{kColumnWidth * static_cast<double>(i) + 3, 0, 24, kStripHeight});
        // Index 0 with a station named A reads "01 A". Unlimited lines let the name wrap inside
        // the narrow column.
        column->setTitle(fmt::format("{:02d} {}", i + 1, stations[i]));
        column->titleLabel()->setFont(Font::systemFont(15));
        column->titleLabel()->setNumberOfLines(0);
        column->setTitleColor(Color::black());
        column->setAction([this](Button& b) { stationClick(b); });
        m_scrollView->addSubview(column);
    }
    m_scrollView->setContentSize(Size{kColumnWidth * static_cast<double>(stations.size()), kStripHeight});
    m_scrollView->setBounces(false);
}

void ShowLineViewController::stationClick(const Button& column) {
    // The column reads "NN name": the menu is titled with the name alone.
    m_menu = MyHelper::showSiteAction1Delegate(utf8::substr(column.currentTitle(), 3), this);
}

// --- menus ------------------------------------------------------------------------------

void ShowLineViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // A negative index or the cancel button changes nothing, not even the ShowLocation flag.
    if (index < 0 || index == sheet.cancelButtonIndex())
        return;
    // The sheet's title is the station or line it was opened for, and the tag tells the two menus
    // apart.
    const auto choice = sheet.buttonTitleAtIndex(index);
    const auto name = sheet.title();
    const bool stationMenu = sheet.tag() == MyHelper::kSiteMenuTag;
    UserDefaults::standard().setBoolForKey(false, "ShowLocation");

    // Favourites need no inquire tab, so this choice is handled before the tab is looked up.
    if (choice == "添加到收藏夹") {
        SiteManager::getInstance().addSiteItemIsSite(name, stationMenu);
        return;
    }
    auto* tab = inquireTab();
    if (!tab)
        return;
    // The nearby-shops, start and end choices apply only to the station menu.
    if (stationMenu && choice == "周边吃喝玩乐") {
        tab->inquireShop(name);
        return;
    }
    if (stationMenu && choice == "设为起点") {
        tab->setTransferStart(name);
        return;
    }
    if (stationMenu && choice == "设为终点") {
        tab->setTransferEnd(name);
        return;
    }
    // From a station menu, vehicles are asked for on this screen's line at that station; from the
    // line menu, only the line is passed.
    if (choice == "车辆位置") {
        if (stationMenu)
            tab->showLocation(m_strTitle, name);
        else
            tab->showLocation(name, std::nullopt);
        return;
    }
    if (choice == "站点查询" || choice == "线路查询") {
        // The line page closes its own screen; one opened from a result list closes here.
        closeAction();
        tab->showLineQuery(name);
    }
}

// --- accessors ----------------------------------------------------------------------------

Button& ShowLineViewController::titleButton() {
    // The comma operator calls view() first, so the view is loaded and the member set before it is
    // dereferenced.
    return view(), *m_labelTitle;
}
Label& ShowLineViewController::stationLabel() {
    return view(), *m_labelStation;
}
Label& ShowLineViewController::startLabel() {
    return view(), *m_labelStart;
}
Label& ShowLineViewController::stopLabel() {
    return view(), *m_labelStop;
}
Button& ShowLineViewController::backButton() {
    return view(), *m_btnBack;
}
Button& ShowLineViewController::upButton() {
    return view(), *m_btnUp;
}
Button& ShowLineViewController::downButton() {
    return view(), *m_btnDown;
}
ScrollView& ShowLineViewController::strip() {
    return view(), *m_scrollView;
}

// Does not load the view: before loading it returns an empty list. Columns come in subview order,
// which is the left-to-right order in which drawStrip added them.
std::vector<std::shared_ptr<Button>> ShowLineViewController::stationButtons() const {
    std::vector<std::shared_ptr<Button>> out;
    if (!m_scrollView)
        return out;
    for (auto& v : m_scrollView->subviews()) {
        if (auto b = std::dynamic_pointer_cast<Button>(v))
            out.push_back(b);
    }
    return out;
}
