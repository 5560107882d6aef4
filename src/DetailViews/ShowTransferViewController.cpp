/*
 * Shows the bus transfer plans between two stops as a small HTML page and turns taps on its names
 * into station or line menus. viewDidLoad sends one getBusTransferRoute request, and doWithSuccess
 * turns the answer's records into markup through buildTransferHtml; boardingPart and alightingPart
 * build each leg, and transferLinkTarget builds each link. webViewShouldStartLoad reads a tapped
 * link back into a code character and a name, then opens the matching menu.
 * actionSheetClickedButtonAtIndex acts on the chosen item through the inquiry tab. buttonPressed
 * and the destructor detach pending requests, and m_bClosed makes later answers ignored and the
 * delegate told only once.
 */
#include "DetailViews/ShowTransferViewController.h"

#include "Classes/OrvelaAppDelegate.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/SiteManager.h"
#include "SubViews/SubInquireTransfer.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <fmt/format.h>

#include <charconv>

using namespace platform;
using namespace platform::ui;

namespace {

constexpr const char* kWalking = "步行";
// The link codes are the first character after the slash of a link path; webViewShouldStartLoad
// reads that character back to choose the menu.
constexpr char kStationLink = '0';
constexpr char kLineLink = '1';
constexpr char kAliasLink = '2';

TabInquireViewController* inquireTab() {
    auto* app = OrvelaAppDelegate::shared();
    // Null when there is no app delegate; callers then skip the choices that need the tab.
    return app ? app->m_viewTabInquire.get() : nullptr;
}

// The integer at the start of the text, as the plan number is read; 0 when there is none.
int leadingInteger(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return 0;
    int value = 0;
    // from_chars takes no leading '+' and stops at the first non-digit, so " 3x" gives 3 and "x3"
    // gives 0.
    auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// A name as page text: markup characters in it are shown, never read as markup.
std::string htmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string boardingPart(const SoapRecord& row) {
    const auto sLink = transferLinkTarget(kStationLink, row.field("starting"));
    const auto s = htmlText(row.field("starting"));
    const auto sa = htmlText(row.field("startingAlias"));
    const auto n = htmlText(row.field("lineName"));
    // Compared on the raw field, since the escaped copy would differ if the name held markup
    // characters.
    const bool walking = row.field("lineName") == kWalking;
    // Four forms: with or without a starting alias, each either walking or riding a line; walking
    // legs get no line link.
    if (sa.empty()) {
        if (walking)
            return fmt::format("在 <a href=\"{}\">{}</a>  步行 ", sLink, s);
        return fmt::format("在 <a href=\"{}\">{}</a>  乘坐 <a href=\"{}\">{}</a> 路", sLink, s,
                           transferLinkTarget(kLineLink, row.field("lineName")), n);
    }
    // The starting alias gets its own code, but webViewShouldStartLoad opens the station menu for
    // it just as for a station.
    const auto saLink = transferLinkTarget(kAliasLink, row.field("startingAlias"));
    if (walking)
        return fmt::format("在 <a href=\"{}\">{}</a>  <a href=\"{}\">（{}）</a>  步行", sLink, s, saLink, sa);
    return fmt::format("在 <a href=\"{}\">{}</a>  <a href=\"{}\">（{}）</a>  乘坐 <a href=\"{}\">{}</a> 路",
                       sLink, s, saLink, sa, transferLinkTarget(kLineLink, row.field("lineName")), n);
}

std::string alightingPart(const SoapRecord& row) {
    const auto dLink = transferLinkTarget(kStationLink, row.field("destination"));
    const auto d = htmlText(row.field("destination"));
    const auto da = htmlText(row.field("destinationAlias"));
    const bool walking = row.field("lineName") == kWalking;
    // A walking leg ends without the alighting words; otherwise the two forms match the boarding
    // side.
    if (da.empty()) {
        if (walking)
            return fmt::format("到 <a href=\"{}\">{}</a> <br />", dLink, d);
        return fmt::format("到 <a href=\"{}\">{}</a> 下车。<br />", dLink, d);
    }
    // The destination's alias opens the station menu like a station.
    const auto daLink = transferLinkTarget(kStationLink, row.field("destinationAlias"));
    if (walking)
        return fmt::format("到 <a href=\"{}\">{}</a>  <a href=\"{}\">（{}）</a> <br />", dLink, d, daLink,
                           da);
    return fmt::format("到 <a href=\"{}\">{}</a>  <a href=\"{}\">（{}）</a>  下车。<br />", dLink, d, daLink,
                       da);
}

} // namespace

std::string transferLinkTarget(char code, const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target(1, code);
    // Each byte is tested on its own, so bytes of multibyte UTF-8 text, all at or above 0x80, pass
    // through unchanged.
    for (unsigned char c : name) {
        // Characters that end the attribute, split the address or start an escape.
        const bool special = c < 0x20 || c == 0x7f || c == '%' || c == '/' || c == '?' || c == '#' ||
                             c == ' ' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' ||
                             c == '\\';
        if (!special) {
            target.push_back(static_cast<char>(c));
            continue;
        }
        // Two uppercase hex digits of the byte: for "A B" with code '0' the space, 0x20, becomes
        // "%20", giving "0A%20B".
        target.push_back('%');
        target.push_back(kHex[c >> 4]);
        target.push_back(kHex[c & 0x0f]);
    }
    return target;
}

std::string buildTransferHtml(const SoapResult& result) {
    std::string html;
    int previous = 0;
    for (const auto& row : result.records()) {
        // Records after the first one lacking a program field are never read.
        if (!row.has("program"))
            break;
        const int program = leadingInteger(row.field("program"));
        // A plan header starts whenever the number changes: for rows numbered 1, 1, 2 the page
        // gets header 1, two legs, a break, header 2, one leg. A row reading 0 matches the
        // starting value and gets no header.
        if (program != previous) {
            // Only plans after a numbered one get a separating break, so the page does not open
            // with a blank line.
            if (previous >= 1)
                html += "<br />";
            html += fmt::format("<span style=\"font-weight:bolder\">方案{}（{} 次换乘）</span><br />",
                                program, htmlText(row.field("TransferTime")));
        }
        previous = program;
        html += boardingPart(row);
        html += alightingPart(row);
    }
    return html;
}

ShowTransferViewController::ShowTransferViewController(ShowLocationDelegate* delegate, std::string begin,
                                                       std::string end)
    : m_delegate(delegate), m_strBegin(std::move(begin)), m_strEnd(std::move(end)) {}

ShowTransferViewController::~ShowTransferViewController() {
    // Detaching first keeps an answer that arrives late from reaching this destroyed screen, and
    // the delegates are cleared for the same reason.
    m_requests.detachAll();
    if (m_menu)
        m_menu->setDelegate(nullptr);
    if (m_webView)
        m_webView->setDelegate(nullptr);
    if (isViewLoaded())
        view()->removeFromSuperview();
}

std::shared_ptr<View> ShowTransferViewController::loadView() {
    auto screen = View::create(kFrame);
    screen->setBackgroundColor(Color{1, 1, 1, 0.92});
    screen->setCornerRadius(6);

    m_labelTitle = Label::create(Rect{8, 4, 226, 30});
    m_labelTitle->setFont(Font::boldSystemFont(16));
    m_labelTitle->setTextColor(Color::rgb(20, 60, 140));
    m_labelTitle->setAdjustsFontSizeToFitWidth(true, 10);
    screen->addSubview(m_labelTitle);

    m_btnBack = Button::create(Rect{236, 4, 70, 30}, ButtonType::RoundedRect);
    m_btnBack->setTitle("返回");
    m_btnBack->setAction([this] { buttonPressed(); });
    screen->addSubview(m_btnBack);

    // The page fills the screen below the title row: it starts at 38 and leaves a 4 point margin
    // at the bottom.
    m_webView = HtmlView::create(Rect{4, 38, 302, kFrame.height - 42});
    m_webView->setOpaque(false);
    m_webView->setBackgroundColor(Color::clear());
    m_webView->setDelegate(this);
    screen->addSubview(m_webView);
    return screen;
}

void ShowTransferViewController::viewDidLoad() {
    auto client = WebServiceClient::initWithDelegateView(this, view());
    // Without a client no request is sent and the page stays empty.
    if (!client)
        return;
    // Kept so buttonPressed and the destructor can cut the request off.
    m_requests.add(client);
    client->startWithActionKeyAndParameters("getBusTransferRoute",
                                            {{"starting", m_strBegin}, {"destination", m_strEnd}});
}

void ShowTransferViewController::buttonPressed() {
    m_requests.detachAll();
    // The view is removed on every press, but m_bClosed lets the delegate hear of it once only.
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (m_bClosed)
        return;
    m_bClosed = true;
    if (m_delegate)
        m_delegate->doWithReturn();
}

// --- answers ---------------------------------------------------------------------------

void ShowTransferViewController::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // An answer that arrives after the screen closed is dropped.
    if (!result || m_bClosed)
        return;
    const auto code = result->code();
    // Code 999 carries a message for the user; any code other than 200 and 999 leaves the page as
    // it is.
    if (code == "999") {
        MyHelper::showAlertMessage("提示", result->msg());
        return;
    }
    if (code != "200")
        return;
    // The plan count comes from the first record only.
    m_labelTitle->setText(fmt::format("共有 {} 种换乘方案：", result->first().field("totalNumber")));
    m_htmlString = buildTransferHtml(*result);
    m_webView->loadHTMLString(m_htmlString);
    m_bHasPlans = true;
}

void ShowTransferViewController::doWithError(const std::string& error) {
    logf("plan screen: request failed: {}", error);
}

// --- the page's links -------------------------------------------------------------------

bool ShowTransferViewController::webViewShouldStartLoad(HtmlView&, const UrlRequest& request,
                                                        NavigationType type) {
    // The page's own load through loadHTMLString is not a link click, so it goes ahead.
    if (type != NavigationType::LinkClicked)
        return true;
    // The path reads "/", the code character, then the name (decoded already).
    const auto& path = request.path;
    if (path.size() < 2 || path[0] != '/')
        return false;
    const char code = path[1];
    const auto name = path.substr(2);
    // An unknown code opens no menu, but the link is still refused.
    if (code == kStationLink || code == kAliasLink)
        m_menu = MyHelper::showSiteAction1Delegate(name, this);
    else if (code == kLineLink)
        m_menu = MyHelper::showLineAction1Delegate(name, this);
    // A link tap never navigates, so the plans stay shown.
    return false;
}

void ShowTransferViewController::webViewDidFinishLoad(HtmlView& view) {
    // Turns off the long-press callout on the page's links.
    view.stringByEvaluatingJavaScript("document.body.style.webkitTouchCallout='none';");
}

// --- menus ------------------------------------------------------------------------------

void ShowTransferViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    if (index < 0 || index == sheet.cancelButtonIndex())
        return;
    const auto choice = sheet.buttonTitleAtIndex(index);
    // The sheet's title is the station or line name the menu was opened for.
    const auto name = sheet.title();
    const bool stationMenu = sheet.tag() == MyHelper::kSiteMenuTag;
    // Cleared before any choice is handled, the favorites choice included.
    UserDefaults::standard().setBoolForKey(false, "ShowLocation");

    if (choice == "添加到收藏夹") {
        // Needs no tab, so it runs even when the app delegate is missing.
        SiteManager::getInstance().addSiteItemIsSite(name, stationMenu);
        return;
    }
    auto* tab = inquireTab();
    if (!tab)
        return;
    if (stationMenu && choice == "周边吃喝玩乐") {
        tab->inquireShop(name);
        return;
    }
    if (stationMenu && (choice == "设为起点" || choice == "设为终点")) {
        auto* page = tab->subTransfer();
        (choice == "设为起点" ? page->beginField() : page->endField()).setText(name);
        // Filling a transfer field also closes this screen, which tells the delegate.
        buttonPressed();
        return;
    }
    if (choice == "车辆位置") {
        // The other field is emptied: it belongs to an earlier inquiry.
        if (stationMenu)
            tab->showLocation(std::string(), name);
        else
            tab->showLocation(name, std::string());
        return;
    }
    if (choice == "站点查询" || choice == "线路查询")
        tab->showLineQuery(name);
}

// --- accessors ----------------------------------------------------------------------------

Label& ShowTransferViewController::titleLabel() {
    // The comma operator calls view() first, which loads the view and so creates the label before
    // it is dereferenced.
    return view(), *m_labelTitle;
}
Button& ShowTransferViewController::backButton() {
    return view(), *m_btnBack;
}
HtmlView& ShowTransferViewController::webView() {
    return view(), *m_webView;
}
