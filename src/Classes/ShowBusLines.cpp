/*
 * Runs the search popup that lies over the root screen. loadView builds a dimmed backdrop with a
 * panel holding the field, a close button and the result list, and this object serves as delegate
 * and data source for the field and the list. Pressing return calls searchText, which checks the
 * text, records whether it is a line or a station search, and sends the fuzzy query. doWithSuccess
 * fills m_siteArray from the answer and reloads the list. A tapped row is posted as "getBusLine"
 * and the popup hides.
 */
#include "Classes/ShowBusLines.h"

#include "Classes/HighlightRow.h"
#include "Helper/Common/AppConfig.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "SubViews/SubInquireBusline.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Every letter except lower-case i and t and upper-case B, I, R and T.
constexpr const char* kRefusedLetters = "abcdefghjklmnopqrsuvwxyzACDEFGHJKLMNOPQSUVWXYZ";

} // namespace

ShowBusLines::ShowBusLines() = default;

// Pending requests are detached and the field and table lose their delegate and data source, so
// neither can call back into this object once it is gone.
ShowBusLines::~ShowBusLines() {
    m_requests.detachAll();
    if (Textfield)
        Textfield->setDelegate(nullptr);
    if (m_showTable) {
        m_showTable->setDataSource(nullptr);
        m_showTable->setDelegate(nullptr);
    }
    // The check keeps view() from building the whole popup just to remove it.
    if (isViewLoaded())
        view()->removeFromSuperview();
}

std::shared_ptr<View> ShowBusLines::loadView() {
    auto popup = View::create(Rect{0, 0, 320, 460});
    popup->setBackgroundColor(Color{0, 0, 0, 0.45});
    // Tapping the backdrop or the panel ends editing, so the keyboard goes without closing the
    // popup.
    popup->addTapHandler(1, [this](Point) { endEditing(); });

    auto panel = View::create(Rect{10, 30, 300, 380});
    panel->setBackgroundColor(Color::rgb(245, 247, 250));
    panel->setCornerRadius(8);
    panel->addTapHandler(1, [this](Point) { endEditing(); });
    popup->addSubview(panel);

    Textfield = TextField::create(Rect{10, 10, 214, 36});
    Textfield->setPlaceholder("线路或站点名称");
    Textfield->setFont(Font::systemFont(16));
    Textfield->setBorderStyle(BorderStyle::RoundedRect);
    Textfield->setReturnKeyType(ReturnKeyType::Search);
    Textfield->setDelegate(this);
    panel->addSubview(Textfield);

    m_btnClose = Button::create(Rect{232, 10, 58, 36}, ButtonType::RoundedRect);
    m_btnClose->setTitle("关闭");
    m_btnClose->setAction([this] { closeClick(); });
    panel->addSubview(m_btnClose);

    // The list starts below the field row and its 318 points of height end at 374, inside the
    // panel's 380.
    m_showTable = TableView::create(Rect{0, 56, 300, 318});
    m_showTable->setRowHeight(kHighlightRowHeight);
    m_showTable->setDataSource(this);
    m_showTable->setDelegate(this);
    panel->addSubview(m_showTable);
    return popup;
}

void ShowBusLines::closeClick() {
    endEditing();
    view()->setHidden(true);
}

bool ShowBusLines::textFieldShouldReturn(TextField&) {
    searchText();
    return true;
}

void ShowBusLines::searchText() {
    endEditing();
    // endEditing runs first, so the keyboard is gone even when the text is refused or empty.
    const auto text = popupField().text();
    // Any listed letter anywhere rejects the text: "K12" is refused because of K, while "BRT1"
    // passes.
    if (text.find_first_of(kRefusedLetters) != std::string::npos) {
        MyHelper::showAlertMessage("提示", "站点或线路格式不正确");
        return;
    }
    // Empty text is dropped silently, with no alert and no request.
    if (text.empty())
        return;
    // The search text is kept so each result row can highlight it.
    keywords = text;
    if (isBusLineText(text)) {
        // m_request is set before sending because doWithSuccess reads it to choose which answer
        // field to list.
        m_request = kLineSearch;
        send("getBusLineFuzzyQuery", AppConfig::shared().officialUrl, text);
        return;
    }
    m_request = kStationSearch;
    send("stationFuzzyQuery", {}, text);
}

void ShowBusLines::send(const std::string& action, const std::string& url, const std::string& text) {
    // Station names go to the chosen server, which is known only once selection has finished.
    auto client = url.empty()
                      ? WebServiceClient::initWithTagViewTag(this, view(), WebServiceClient::kSilentTag)
                      : WebServiceClient::initWithDelegateAndURLViewURLtag(this, view(), url,
                                                                           WebServiceClient::kSilentTag);
    if (!client)
        return;
    m_requests.add(client);
    client->startWithActionKeyAndParameters(action,
                                            {{"query", text}, {"pageIndex", "1"}, {"pageSize", "20"}});
}

void ShowBusLines::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    // Code "999" shows the server's own message and leaves the list unchanged.
    if (result->code() == "999") {
        MyHelper::showAlertMessage("提示", result->msg());
        return;
    }
    const char* key = m_request == kLineSearch ? "busLineNum" : "station";
    // If the first row lacks the field, the earlier results stay on screen.
    if (result->first().field(key).empty())
        return;
    // A usable answer replaces the whole list rather than adding to it.
    m_siteArray.clear();
    for (const auto* row : result->list(key))
        m_siteArray.push_back(row->field(key));
    m_showTable->reloadData();
}

int ShowBusLines::tableViewNumberOfRows(TableView&) {
    return static_cast<int>(m_siteArray.size());
}

std::shared_ptr<TableViewCell> ShowBusLines::tableViewCellForRow(TableView&, int row) {
    return makeHighlightedRow(m_siteArray.at(static_cast<size_t>(row)), keywords);
}

double ShowBusLines::tableViewHeightForRow(TableView&, int) {
    return kHighlightRowHeight;
}

void ShowBusLines::tableViewDidSelectRow(TableView&, int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_siteArray.size())
        return;
    // The name is copied so it stays valid even if the list changes while the notification is
    // handled.
    const auto name = m_siteArray[static_cast<size_t>(row)];
    popupField().setText(name);
    NotificationCenter::defaultCenter().post("getBusLine", {{"MyInfo", name}});
    // The field is emptied once the name has been posted, so the popup opens blank the next time.
    popupField().setText("");
    view()->setHidden(true);
}

TextField& ShowBusLines::popupField() {
    // The comma operator calls view() first, which builds the popup through loadView so the member
    // exists, then discards that result and returns the member. table and closeButton follow the
    // same pattern.
    return view(), *Textfield;
}
TableView& ShowBusLines::table() {
    return view(), *m_showTable;
}
Button& ShowBusLines::closeButton() {
    return view(), *m_btnClose;
}
