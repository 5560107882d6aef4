/*
 * Runs the transfer page: two read-only station fields, each filled from a popup list, and a query
 * that opens the plan screen. Tapping a field calls showPopup, which records the target field in
 * m_nRequest. The popup's text is checked by checkPopupText and then searched with
 * stationFuzzyQuery, or listed as a single code row; choosing a row writes it into that field. On
 * query, any field holding a five-digit code is sent to translateToStation under kBeginTag or
 * kEndTag, and doWithSuccessTag writes the name back. With no code present, openPlan covers the
 * page until doWithReturn restores it.
 */
#include "SubViews/SubInquireTransfer.h"

#include "Classes/HighlightRow.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/Log.h"
#include "platform/RegexSearch.h"
#include "platform/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhoneWindow.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Finds the first run of five or more digits anywhere in the text, so "站12345" yields "12345".
constexpr const char* kStationCodePattern = "\\d{5,}";
constexpr const char* kDigits = "0123456789";
// Every letter except upper-case B, R and T, which station names may hold ("BRT").
constexpr const char* kRefusedLetters = "abcdefghijklmnopqrstuvwxyzACDEFGHIJKLMNOPQSUVWXYZ";
constexpr int kSilentTag = WebServiceClient::kSilentTag;

// message is set only for Refuse; it is the alert text.
struct PopupCheck {
    enum Kind { Search, Code, Refuse } kind;
    const char* message{nullptr};
};

// What the popup does with a text: search names, take it as a station code, or refuse it.
PopupCheck checkPopupText(const std::string& text) {
    // Traces: "12" searches, "a1" is refused, "12345" is a code, "123456" is refused as too long,
    // "鼓楼" searches. Empty text also searches, and searchPopupText then stops on it.
    const bool hasDigit = text.find_first_of(kDigits) != std::string::npos;
    const bool hasLetter = text.find_first_of(kRefusedLetters) != std::string::npos;
    // The length is measured with utf8::length rather than the byte size, so Chinese names are
    // weighed by their own length against the limits of 4 and 5.
    const size_t length = utf8::length(text);
    if (hasDigit && length <= 4) {
        if (hasLetter)
            return {PopupCheck::Refuse, "站点或GPS格式不正确"};
        return {PopupCheck::Search};
    }
    if (hasDigit && length == 5)
        return {PopupCheck::Code};
    if (hasDigit)
        return {PopupCheck::Refuse, "GPS编号只有5位数"};
    if (hasLetter)
        return {PopupCheck::Refuse, "站点格式不正确"};
    return {PopupCheck::Search};
}

// Gives the start and end fields the same font and border.
std::shared_ptr<TextField> makeStationField(Rect frame, const std::string& placeholder) {
    auto field = TextField::create(frame);
    field->setPlaceholder(placeholder);
    field->setFont(Font::systemFont(16));
    field->setBorderStyle(BorderStyle::RoundedRect);
    return field;
}

} // namespace

SubInquireTransfer::SubInquireTransfer() = default;

// The answers of pending requests are detached, and the delegates are cleared so that nothing
// calls back into a destroyed page. The popup sits in the phone window, not in the page, so it is
// removed from there explicitly.
SubInquireTransfer::~SubInquireTransfer() {
    m_requests.detachAll();
    // textfiel is null if the popup was never opened.
    for (auto* field : {m_edtBegin.get(), m_edtEnd.get(), textfiel.get()}) {
        if (field)
            field->setDelegate(nullptr);
    }
    if (resultTableView) {
        resultTableView->setDataSource(nullptr);
        resultTableView->setDelegate(nullptr);
    }
    if (textWindow)
        textWindow->removeFromSuperview();
}

std::shared_ptr<View> SubInquireTransfer::loadView() {
    // The page is 245 high, taller than its 160-high background, so it matches the height
    // doWithReturn restores.
    auto page = View::create(Rect{0, 0, 310, kPageHeight});
    page->setBackgroundColor(Color::clear());

    m_imageBackground = ImageView::create(Rect{0, 0, 310, 160});
    m_imageBackground->setImage(Image::named("input_background.png"));
    page->addSubview(m_imageBackground);

    m_edtBegin = makeStationField(Rect{15, 18, 230, 36}, "请选择起点站");
    m_edtBegin->setDelegate(this);
    page->addSubview(m_edtBegin);
    m_edtEnd = makeStationField(Rect{15, 64, 230, 36}, "请选择终点站");
    m_edtEnd->setDelegate(this);
    page->addSubview(m_edtEnd);

    btn_exchang = Button::create(Rect{252, 40, 46, 40}, ButtonType::RoundedRect);
    btn_exchang->setTitle("⇅");
    btn_exchang->titleLabel()->setFont(Font::boldSystemFont(22));
    btn_exchang->setAction([this] { exChangStarAndEnd(); });
    page->addSubview(btn_exchang);

    m_btnQuery = Button::create(Rect{105, 112, 100, 36}, ButtonType::RoundedRect);
    m_btnQuery->setTitle("查询");
    m_btnQuery->setAction([this] { btnQueryClick(); });
    page->addSubview(m_btnQuery);
    return page;
}

// The popup is a window of its own over the whole application, made on first use.
void SubInquireTransfer::makePopup() {
    // Built once; later calls reuse the same popup.
    if (textWindow)
        return;
    textWindow = View::create(Rect{0, 0, PhoneWindow::kWidth, PhoneWindow::kHeight});
    textWindow->setBackgroundColor(Color{0, 0, 0, 0.45});
    // Tapping the dimmed backdrop or the panel ends editing, which puts the keyboard away.
    textWindow->addTapHandler(1, [this](Point) { endEditing(); });

    auto panel = View::create(Rect{10, 50, 300, 380});
    panel->setBackgroundColor(Color::rgb(245, 247, 250));
    panel->setCornerRadius(8);
    panel->addTapHandler(1, [this](Point) { endEditing(); });
    textWindow->addSubview(panel);

    textfiel = TextField::create(Rect{10, 10, 214, 36});
    textfiel->setPlaceholder("站点名称或5位GPS编号");
    textfiel->setFont(Font::systemFont(16));
    textfiel->setBorderStyle(BorderStyle::RoundedRect);
    textfiel->setReturnKeyType(ReturnKeyType::Search);
    textfiel->setKeyboardType(KeyboardType::Default);
    textfiel->setDelegate(this);
    panel->addSubview(textfiel);

    m_btnClosePopup = Button::create(Rect{232, 10, 58, 36}, ButtonType::RoundedRect);
    m_btnClosePopup->setTitle("关闭");
    m_btnClosePopup->setAction([this] { closePopup(); });
    panel->addSubview(m_btnClosePopup);

    resultTableView = TableView::create(Rect{0, 56, 300, 318});
    resultTableView->setRowHeight(kHighlightRowHeight);
    resultTableView->setDataSource(this);
    resultTableView->setDelegate(this);
    panel->addSubview(resultTableView);

    // The popup is added to the window at once but stays hidden until showPopup.
    textWindow->setHidden(true);
    PhoneWindow::instance().addLayer(textWindow);
}

void SubInquireTransfer::showPopup(Request field) {
    makePopup();
    // Tells tableViewDidSelectRow which field the chosen row fills.
    m_nRequest = field;
    // If something detached the popup from the window, unhiding it alone would show nothing, so it
    // is re-added here.
    if (!textWindow->superview())
        PhoneWindow::instance().addLayer(textWindow);
    textWindow->setHidden(false);
}

void SubInquireTransfer::closePopup() {
    endEditing();
    if (textWindow)
        textWindow->setHidden(true);
}

bool SubInquireTransfer::isPopupShown() const {
    // A popup that is unhidden but detached counts as closed.
    return textWindow && !textWindow->isHidden() && textWindow->superview();
}

// --- the popup's search ----------------------------------------------------------------

void SubInquireTransfer::searchPopupText() {
    endEditing();
    const auto text = popupField().text();
    const auto check = checkPopupText(text);
    if (check.kind == PopupCheck::Refuse) {
        MyHelper::showAlertMessage("提示", check.message);
        return;
    }
    if (check.kind == PopupCheck::Code) {
        // A code is not searched. It becomes the only row, so choosing it puts the code in the
        // field for btnQueryClick to translate.
        m_siteArray = {text};
        resultTableView->reloadData();
        return;
    }
    // Empty text passes the check but sends nothing.
    if (text.empty())
        return;
    // Saved so that the result rows can highlight the searched text.
    keywords = text;
    // Asks for the first page of 20 matches. doWithSuccessTag drops this tag, since it is neither
    // kBeginTag nor kEndTag.
    send("stationFuzzyQuery", {{"query", text}, {"pageIndex", "1"}, {"pageSize", "20"}}, kSilentTag);
}

void SubInquireTransfer::send(const std::string& action, const SoapParameters& parameters, int tag) {
    // If no client is made, nothing is sent and nothing is reported.
    auto client = WebServiceClient::initWithTagViewTag(this, view(), tag);
    if (!client)
        return;
    // Kept so that the destructor can detach it.
    m_requests.add(client);
    client->startWithActionKeyAndParameters(action, parameters);
}

int SubInquireTransfer::tableViewNumberOfRows(TableView&) {
    return static_cast<int>(m_siteArray.size());
}

std::shared_ptr<TableViewCell> SubInquireTransfer::tableViewCellForRow(TableView&, int row) {
    // at() throws if the row passes the list's end.
    return makeHighlightedRow(m_siteArray.at(static_cast<size_t>(row)), keywords);
}

double SubInquireTransfer::tableViewHeightForRow(TableView&, int) {
    return kHighlightRowHeight;
}

void SubInquireTransfer::tableViewDidSelectRow(TableView&, int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_siteArray.size())
        return;
    const auto name = m_siteArray[static_cast<size_t>(row)];
    (m_nRequest == kBegin ? beginField() : endField()).setText(name);
    popupField().setText("");
    closePopup();
    resultTableView->reloadData();
}

// --- the page's buttons ------------------------------------------------------------------

void SubInquireTransfer::exChangStarAndEnd() {
    // Copied first, since the next line overwrites the start field.
    auto begin = beginField().text();
    beginField().setText(endField().text());
    endField().setText(begin);
}

void SubInquireTransfer::btnQueryClick() {
    endEditing();
    const auto begin = beginField().text();
    const auto end = endField().text();
    // Nothing happens unless both fields are filled.
    if (begin.empty() || end.empty())
        return;
    const auto beginCode = firstMatch(kStationCodePattern, begin);
    const auto endCode = firstMatch(kStationCodePattern, end);
    // A code goes to the server as a name only after translation: the plan
    // waits until the rider has seen the names and presses query again.
    if (beginCode) {
        m_nRequest = kTranslating;
        send("translateToStation", {{"gps", beginCode->text}}, kBeginTag);
    }
    if (endCode) {
        m_nRequest = kTranslating;
        send("translateToStation", {{"gps", endCode->text}}, kEndTag);
    }
    if (beginCode || endCode)
        return;
    openPlan(begin, end);
}

void SubInquireTransfer::openPlan(const std::string& begin, const std::string& end) {
    // The older plan screen is released before the new one is built.
    m_showTransferView.reset();
    m_showTransferView = std::make_unique<ShowTransferViewController>(this, begin, end);
    setInputsHidden(true);
    auto child = m_showTransferView->view();
    auto frame = view()->frame();
    // The page grows to the child's height when the child is taller, and never shrinks below 245.
    frame.height = std::max(kPageHeight, child->frame().height);
    view()->setFrame(frame);
    view()->addSubview(child);
}

void SubInquireTransfer::closeView() {
    closePopup();
    if (m_showTransferView)
        m_showTransferView->buttonPressed();
}

void SubInquireTransfer::doWithReturn() {
    setInputsHidden(false);
    auto frame = view()->frame();
    frame.height = kPageHeight;
    view()->setFrame(frame);
}

void SubInquireTransfer::setInputsHidden(bool hidden) {
    // Called only so that the page loads, which creates the widgets hidden below.
    view();
    m_imageBackground->setHidden(hidden);
    m_edtBegin->setHidden(hidden);
    m_edtEnd->setHidden(hidden);
    m_btnQuery->setHidden(hidden);
    btn_exchang->setHidden(hidden);
}

bool SubInquireTransfer::inputsShown() const {
    // False before the page is loaded.
    return m_btnQuery && !m_btnQuery->isHidden();
}

// --- the fields ------------------------------------------------------------------------

bool SubInquireTransfer::textFieldShouldBeginEditing(TextField& field) {
    // The start and end fields never get the keyboard. Refusing to edit opens the popup instead.
    if (&field == m_edtBegin.get()) {
        showPopup(kBegin);
        return false;
    }
    if (&field == m_edtEnd.get()) {
        showPopup(kEnd);
        return false;
    }
    return true;
}

bool SubInquireTransfer::textFieldShouldReturn(TextField& field) {
    // Only the popup field's return key searches.
    if (&field == textfiel.get())
        searchPopupText();
    return true;
}

// --- answers ---------------------------------------------------------------------------

void SubInquireTransfer::doWithSuccess(const std::optional<std::string>& fragment) {
    // Answers that cannot be parsed are dropped silently.
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    const auto code = result->code();
    // The request has taken its progress overlay away already.
    if (code == "999") {
        MyHelper::showAlertMessage("提示", "GPS编号错误");
        return;
    }
    // A list is accepted only while the popup serves a field, not during a translation.
    if (code != "200" || (m_nRequest != kBegin && m_nRequest != kEnd))
        return;
    // Translations answer with stationName, never station: they leave the list alone.
    if (result->first().field("station").empty())
        return;
    // Each answer replaces the whole list rather than adding to it.
    m_siteArray.clear();
    for (const auto* row : result->list("station"))
        m_siteArray.push_back(row->field("station"));
    if (resultTableView)
        resultTableView->reloadData();
}

void SubInquireTransfer::doWithSuccessTag(const std::optional<std::string>& fragment, int tag) {
    // Only the two translation answers are handled here.
    if (tag != kBeginTag && tag != kEndTag)
        return;
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    const auto code = result->code();
    if (code == "999") {
        MyHelper::showAlertMessage("提示", "无匹配信息");
        return;
    }
    if (code != "200")
        return;
    // The name is taken from the answer's first row.
    const auto name = result->first().field("stationName");
    // An answer without a name would empty the field the rider filled.
    if (name.empty()) {
        MyHelper::showAlertMessage("提示", "无匹配信息");
        return;
    }
    (tag == kBeginTag ? beginField() : endField()).setText(name);
}

void SubInquireTransfer::doWithError(const std::string& error) {
    // Failures are logged only; the rider sees no alert from here.
    logf("transfer page: request failed: {}", error);
}

// --- accessors ---------------------------------------------------------------------------

TextField& SubInquireTransfer::beginField() {
    // The comma operator loads the page before the field is dereferenced, so the field exists even
    // if the page was never shown.
    return view(), *m_edtBegin;
}
TextField& SubInquireTransfer::endField() {
    return view(), *m_edtEnd;
}
TextField& SubInquireTransfer::popupField() {
    // Builds the popup on first use, so the field is never null here.
    makePopup();
    return *textfiel;
}
TableView& SubInquireTransfer::resultTable() {
    makePopup();
    return *resultTableView;
}
Button& SubInquireTransfer::queryButton() {
    return view(), *m_btnQuery;
}
Button& SubInquireTransfer::swapButton() {
    return view(), *btn_exchang;
}
Button& SubInquireTransfer::popupCloseButton() {
    makePopup();
    return *m_btnClosePopup;
}
