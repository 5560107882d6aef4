/*
 * Handles two fields, a line and a station, plus a query button that chooses by which fields are
 * filled. A station alone goes to the web service, a line alone opens the auto-match picker, and
 * both open the location screen. A station text with five or more digits is sent as a station code
 * to getBusStationLines; any other is sent as a fuzzy station search. m_nIndex records which, and
 * doWithSuccess uses it to offer lines or stations in an action sheet whose tag decides what a
 * pick opens. Child screens hide the inputs and grow the page until doWithReturn finds none open.
 */
#include "SubViews/SubInquireLocation.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/Log.h"
#include "platform/RegexSearch.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <fmt/format.h>

using namespace platform;
using namespace platform::ui;

namespace {

// The station code in what a rider typed: the first run of five or more digits.
constexpr const char* kStationCodePattern = "\\d{5,}";

// Line names are Latin letters and digits ("K1", "BRT1"); other characters stay as typed.
std::string upperCaseAscii(std::string text) {
    // Only ASCII a–z change, so "brt1" becomes "BRT1"; the bytes of multi-byte UTF-8 characters
    // are left alone.
    for (auto& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace

SubInquireLocation::SubInquireLocation() = default;

SubInquireLocation::~SubInquireLocation() {
    // Pending requests are detached and the views' delegates cleared, so no callback reaches a
    // destroyed page.
    m_requests.detachAll();
    if (m_sheet)
        m_sheet->setDelegate(nullptr);
    if (m_edtBusline)
        m_edtBusline->setDelegate(nullptr);
    if (m_edtLocation)
        m_edtLocation->setDelegate(nullptr);
}

std::shared_ptr<View> SubInquireLocation::loadView() {
    auto page = View::create(Rect{0, 0, 310, kPageHeight});
    page->setBackgroundColor(Color::clear());

    m_imageBackground = ImageView::create(Rect{0, 0, 310, 160});
    m_imageBackground->setImage(Image::named("input_background.png"));
    page->addSubview(m_imageBackground);

    m_edtBusline = TextField::create(Rect{15, 18, 280, 36});
    m_edtBusline->setPlaceholder("请输入公交线路，如：1");
    m_edtBusline->setFont(Font::systemFont(16));
    m_edtBusline->setBorderStyle(BorderStyle::RoundedRect);
    m_edtBusline->setReturnKeyType(ReturnKeyType::Search);
    m_edtBusline->setDelegate(this);
    page->addSubview(m_edtBusline);

    m_edtLocation = TextField::create(Rect{15, 64, 280, 36});
    m_edtLocation->setPlaceholder("请输入站点名称或GPS编号");
    m_edtLocation->setFont(Font::systemFont(16));
    m_edtLocation->setBorderStyle(BorderStyle::RoundedRect);
    m_edtLocation->setReturnKeyType(ReturnKeyType::Search);
    m_edtLocation->setDelegate(this);
    page->addSubview(m_edtLocation);

    m_btnQuery = Button::create(Rect{105, 112, 100, 36}, ButtonType::RoundedRect);
    m_btnQuery->setTitle("查询");
    m_btnQuery->setAction([this] { btnQueryClick(); });
    page->addSubview(m_btnQuery);
    return page;
}

void SubInquireLocation::viewDidLoad() {}

// --- the query button ---------------------------------------------------------------

void SubInquireLocation::btnQueryClick() {
    endEditing();
    const auto line = lineField().text();
    const auto station = stationField().text();
    // With both fields empty, the button does nothing.
    if (line.empty() && station.empty())
        return;
    if (line.empty()) {
        // For example, "西门 10023" gives the code "10023", while "1234" has too few digits and
        // falls through to the fuzzy search.
        if (auto code = firstMatch(kStationCodePattern, station)) {
            // The code is kept so that a line picked later from the sheet is paired with it.
            m_GPS = code->text;
            send(kStationLines, "getBusStationLines",
                 {{"busStation", m_GPS}, {"pageIndex", "1"}, {"pageSize", "10"}});
            return;
        }
        send(kStationSearch, "stationFuzzyQuery",
             {{"query", station}, {"pageIndex", "1"}, {"pageSize", "10"}});
        return;
    }
    if (station.empty()) {
        openAutoMatch(line);
        return;
    }
    queryBusLocationLocation(line, station);
}

void SubInquireLocation::send(Request kind, const std::string& action, const SoapParameters& parameters) {
    auto client = WebServiceClient::initWithDelegateView(this, view());
    // When no client is made, nothing is sent and m_nIndex keeps its previous kind.
    if (!client)
        return;
    // A single field serves all requests: a later request overwrites the kind, and every answer is
    // read as the latest kind.
    m_nIndex = kind;
    m_requests.add(client);
    client->startWithActionKeyAndParameters(action, parameters);
}

// --- child screens ------------------------------------------------------------------

void SubInquireLocation::queryBusLocationLocation(const std::string& line, const std::string& station) {
    m_showLocationView.reset();
    // The "ShowLocation" default is set true before each location screen opens.
    UserDefaults::standard().setBoolForKey(true, "ShowLocation");
    m_showLocationView = std::make_unique<ShowLocationViewController>(this, line, station, GPS);
    // The picked station's code goes to this screen only; a later query without a new pick carries
    // none.
    GPS.reset();
    showChild(*m_showLocationView->view());
}

void SubInquireLocation::openAutoMatch(const std::string& line) {
    m_autoMatchView.reset();
    m_autoMatchView = std::make_unique<AutoMatchViewController>(this, line);
    showChild(*m_autoMatchView->view());
}

void SubInquireLocation::showChild(View& child) {
    setInputsHidden(true);
    // The screens over the page need more height than its inputs.
    auto frame = view()->frame();
    // The page grows to the child's height but never drops below kPageHeight.
    frame.height = std::max(kPageHeight, child.frame().height);
    view()->setFrame(frame);
    // shared_from_this requires the child view to be owned by a shared_ptr already.
    view()->addSubview(child.shared_from_this());
}

void SubInquireLocation::setInputsHidden(bool hidden) {
    view();
    m_imageBackground->setHidden(hidden);
    m_edtBusline->setHidden(hidden);
    m_edtLocation->setHidden(hidden);
    m_btnQuery->setHidden(hidden);
}

bool SubInquireLocation::inputsShown() const {
    return m_btnQuery && !m_btnQuery->isHidden();
}

void SubInquireLocation::closeView() {
    if (m_showLocationView)
        m_showLocationView->closeView();
    // A picker left open would hide the fields that the other screens have just filled.
    if (m_autoMatchView)
        m_autoMatchView->closeView();
    // The list closes with the position screen it has open.
    if (m_showTableView)
        m_showTableView->closeWithNested();
}

void SubInquireLocation::doWithReturn() {
    // Any open child keeps the inputs hidden; they return only after all three have closed.
    bool childOpen = (m_showLocationView && !m_showLocationView->isClosed()) ||
                     (m_autoMatchView && !m_autoMatchView->isClosed()) ||
                     (m_showTableView && !m_showTableView->isClosed());
    if (childOpen)
        return;
    setInputsHidden(false);
    auto frame = view()->frame();
    frame.height = kPageHeight;
    view()->setFrame(frame);
}

void SubInquireLocation::userDidSelected(const std::vector<std::string>& nameAndCode) {
    // Element 0 is the station name and element 1 its code. A missing or empty code clears GPS, so
    // an older pick is not reused.
    if (nameAndCode.empty())
        return;
    stationField().setText(nameAndCode[0]);
    if (nameAndCode.size() > 1 && !nameAndCode[1].empty())
        GPS = nameAndCode[1];
    else
        GPS.reset();
}

// --- the fields ---------------------------------------------------------------------

bool SubInquireLocation::textFieldShouldBeginEditing(TextField& field) {
    // The line field is upper-cased whenever either field starts editing, so "k1" becomes "K1"
    // before it is used.
    m_edtBusline->setText(upperCaseAscii(m_edtBusline->text()));
    // Tapping the station field while a line is typed opens the picker for that line instead of
    // the keyboard.
    if (&field == m_edtLocation.get() && !m_edtBusline->text().empty()) {
        endEditing();
        openAutoMatch(m_edtBusline->text());
        return false;
    }
    return true;
}

bool SubInquireLocation::textFieldShouldReturn(TextField&) {
    // Search on either field's keyboard runs the same query as the button.
    btnQueryClick();
    return true;
}

// --- answers ------------------------------------------------------------------------

void SubInquireLocation::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    const auto code = result->code();
    // Code "999" shows the server's message; any other code but "200" is dropped silently.
    if (code == "999") {
        MyHelper::showAlertMessage("提示", result->msg());
        return;
    }
    if (code != "200")
        return;
    if (m_nIndex == kStationLines)
        showLineChoice(*result);
    else if (m_nIndex == kStationSearch)
        showStationChoice(*result);
}

void SubInquireLocation::doWithError(const std::string& error) {
    logf("location page: request failed: {}", error);
    MyHelper::showAlertMessage("查询失败", "网络连接不稳定");
}

void SubInquireLocation::showLineChoice(const SoapResult& result) {
    // The first record's "lineName" is one string that splitFieldList later breaks into sheet
    // buttons.
    const auto lines = result.first().field("lineName");
    if (!lines.empty())
        m_LineNum = lines;
    // Lines of an earlier station would lead the rider to a wrong screen.
    if (lines.empty()) {
        MyHelper::showAlertMessage("提示", "没有查询到经过该站点的公交线路。");
        return;
    }
    m_sheet = ActionSheet::create("请选择公交线路", this);
    m_sheet->setTag(kLineSheet);
    for (const auto& line : splitFieldList(m_LineNum))
        m_sheet->addButtonWithTitle(line);
    // Cancel is added last and its index is recorded, which actionSheetClickedButtonAtIndex
    // checks.
    m_sheet->setCancelButtonIndex(m_sheet->addButtonWithTitle("取消"));
    m_sheet->showInView(*view());
}

void SubInquireLocation::showStationChoice(const SoapResult& result) {
    m_siteArray.clear();
    // Records are read only when the first one has a station, and rows with an empty station are
    // skipped.
    if (!result.first().field("station").empty()) {
        for (const auto& row : result.records()) {
            auto name = row.field("station");
            if (!name.empty())
                m_siteArray.push_back(name);
        }
    }
    if (m_siteArray.empty()) {
        MyHelper::showAlertMessage(
            "查询失败",
            fmt::format("没有查询到与\"{}\"有关的站点，请更换关键词后重试。", stationField().text()));
        return;
    }
    m_sheet = ActionSheet::create("选择具体的站台", this);
    m_sheet->setTag(kStationSheet);
    for (const auto& name : m_siteArray)
        m_sheet->addButtonWithTitle(name);
    m_sheet->setCancelButtonIndex(m_sheet->addButtonWithTitle("取消"));
    m_sheet->showInView(*view());
}

void SubInquireLocation::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // Negative indexes and Cancel do nothing.
    if (index < 0 || index == sheet.cancelButtonIndex())
        return;
    const auto choice = sheet.buttonTitleAtIndex(index);
    if (sheet.tag() == kLineSheet) {
        // A picked line is paired with the station code from the earlier getBusStationLines
        // request, which becomes the location screen's station.
        queryBusLocationLocation(choice, m_GPS);
        return;
    }
    // Any other sheet is the station sheet, so the picked station opens its list in
    // station-location mode.
    queryStationLines(choice);
}

void SubInquireLocation::queryStationLines(const std::string& station) {
    m_showTableView.reset();
    m_showTableView =
        std::make_unique<ShowTableViewController>(this, ShowTableViewController::kModeStationLocation, station);
    showChild(*m_showTableView->view());
}

// --- accessors ----------------------------------------------------------------------

TextField& SubInquireLocation::lineField() {
    return view(), *m_edtBusline;
}
TextField& SubInquireLocation::stationField() {
    return view(), *m_edtLocation;
}
Button& SubInquireLocation::queryButton() {
    return view(), *m_btnQuery;
}
