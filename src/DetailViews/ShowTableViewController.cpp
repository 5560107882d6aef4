/*
 * Shows one result list, whose kind is fixed by the mode given at construction: charge points,
 * charge records, consumer records or the lines of a station. reloadData picks the action for the
 * mode and sends it, or, for charge points, shows a cached list; doWithSuccess parses the answer
 * and hands it to the reader for the mode. Each reader fills m_contentArray and m_detailArray in
 * step, one entry per row. A chosen row either searches the map or offers a line menu that opens a
 * nested line or position screen over the list, which stays hidden until doWithReturn finds the
 * nested screen closed. After buttonPressed sets m_bClosed, no new request is sent and late
 * answers change nothing.
 */
#include "DetailViews/ShowTableViewController.h"

#include "Helper/Charge/ChargePointCache.h"
#include "Helper/Common/MyHelper.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CDRefreshView.h"
#include "platform/ui/Label.h"

#include <fmt/format.h>

#include <utility>

using namespace platform;
using namespace platform::ui;

namespace {

// Height of the title band; the table starts below it here and in setFrame.
constexpr double kTitleHeight = 36;
// The demo city fills the map before a charge point is searched; the search
// then centres the map on what it finds.
constexpr CoordinateRegion kCityRegion{{38.4643, 106.2180}, {0.15, 0.15}};

// A record time as "yyyy-MM-dd HH:mm:ss"; a time in another form is shown as
// the server sent it rather than as an empty row.
std::string recordTime(const std::string& text) {
    return MyHelper::convertDateTime(text).value_or(text);
}

} // namespace

// m_nIndex holds the mode; a value outside the kMode constants makes reloadData return without
// asking.
ShowTableViewController::ShowTableViewController(ShowTableDelegate* delegate, int mode, std::string title)
    : m_strTitle(std::move(title)), m_nIndex(mode), m_delegate(delegate) {}

ShowTableViewController::~ShowTableViewController() {
    // Requests are detached first, like the other delegate links cleared below, so nothing reports
    // into the controller while it is torn down.
    m_requests.detachAll();
    if (_search)
        _search->setDelegate(nullptr);
    if (_mapView)
        _mapView->setDelegate(nullptr);
    if (m_sheet)
        m_sheet->setDelegate(nullptr);
    if (m_tableCenter) {
        m_tableCenter->setDataSource(nullptr);
        m_tableCenter->setDelegate(nullptr);
    }
    // The nested screens go first: they must not report to a list that is going.
    m_showLineView.reset();
    m_showLocationView.reset();
    // Only a loaded view is removed; view() would otherwise create one.
    if (isViewLoaded())
        view()->removeFromSuperview();
}

std::shared_ptr<View> ShowTableViewController::loadView() {
    auto screen = View::create(kFrame);
    screen->setBackgroundColor(Color{1, 1, 1, 0.92});
    screen->setCornerRadius(6);

    m_labelTitle = Label::create(Rect{8, 4, 220, 30});
    m_labelTitle->setFont(Font::boldSystemFont(16));
    m_labelTitle->setTextColor(Color::rgb(20, 60, 140));
    m_labelTitle->setAdjustsFontSizeToFitWidth(true, 10);
    screen->addSubview(m_labelTitle);

    m_btnBack = Button::create(Rect{236, 4, 70, 30}, ButtonType::RoundedRect);
    m_btnBack->setTitle("返回");
    m_btnBack->setAction([this] { buttonPressed(); });
    screen->addSubview(m_btnBack);

    // The table fills the rest: with kFrame's height of 292 it is 256 high.
    m_tableCenter = TableView::create(Rect{0, kTitleHeight, kFrame.width, kFrame.height - kTitleHeight});
    m_tableCenter->setBackgroundColor(Color::clear());
    m_tableCenter->setDataSource(this);
    m_tableCenter->setDelegate(this);
    screen->addSubview(m_tableCenter);
    // Mode 6 does not reload: a header promising a refresh would mislead.
    if (m_nIndex != kModeStationLocation)
        m_refreshView = CDRefreshView::attachTo(*m_tableCenter);

    if (m_nIndex == kModeChargePoints) {
        // The map covers the whole screen and starts hidden; its own back button sits where the
        // list's does and only hides the map again.
        _mapView = MapView::create(Rect{0, 0, kFrame.width, kFrame.height});
        _mapView->setDelegate(this);
        _mapView->setShowsUserLocation(true);
        _mapView->setRegion(_mapView->regionThatFits(kCityRegion), false);
        _mapView->setCornerRadius(8);
        _mapView->setClipsToBounds(true);
        _mapView->setHidden(true);
        m_btnMapBack = Button::create(Rect{236, 4, 70, 30}, ButtonType::RoundedRect);
        m_btnMapBack->setTitle("返回");
        m_btnMapBack->setAction([this] { hideMap(); });
        _mapView->addSubview(m_btnMapBack);
        screen->addSubview(_mapView);
        // _search exists only in this mode, together with _mapView; searchOnMap returns early
        // without the map, so startMapSearch never runs without a search object.
        _search = std::make_unique<MapSearch>(this);
    }
    return screen;
}

void ShowTableViewController::viewDidLoad() {
    m_labelTitle->setText(m_strTitle);
    // false lets the charge point mode show its cached list first.
    reloadData(false);
}

void ShowTableViewController::setFrame(Rect frame) {
    view()->setFrame(frame);
    // Keeps the layout of loadView for any size: a 310-wide frame puts the back button at 310 - 74
    // = 236, as loadView does.
    m_tableCenter->setFrame(Rect{0, kTitleHeight, frame.width, frame.height - kTitleHeight});
    m_btnBack->setFrame(Rect{frame.width - 74, 4, 70, 30});
    if (_mapView) {
        _mapView->setFrame(Rect{0, 0, frame.width, frame.height});
        m_btnMapBack->setFrame(Rect{frame.width - 74, 4, 70, 30});
    }
    if (m_refreshView)
        m_refreshView->setFrame(Rect{0, -CDRefreshView::kHeight, frame.width, CDRefreshView::kHeight});
}

// --- requests ---------------------------------------------------------------------------

void ShowTableViewController::reloadData(bool refresh) {
    // A closed list sends nothing, whether asked by the first load or by a pull.
    if (m_bClosed)
        return;
    SoapParameters parameters;
    std::string action;
    switch (m_nIndex) {
    case kModeChargePoints:
        // m_bRefresh is set only in this mode and records whether the server was asked on purpose.
        m_bRefresh = refresh;
        if (!m_bRefresh) {
            // A pull (refresh true) skips the cache; the server's answer then rewrites it in
            // readChargePoints.
            if (auto cached = ChargePointCache::read(m_strTitle)) {
                showChargePoints(std::move(*cached));
                return;
            }
        }
        action = "getChargePoint";
        parameters = {{"area", m_strTitle}};
        break;
    case kModeChargeRecords:
        action = "getChargeRecords";
        // In both record modes the screen's title is the card number that is sent.
        parameters = {{"cardID", m_strTitle}, {"count", "11"}};
        break;
    case kModeConsumerRecords:
        action = "getConsumerRecords";
        parameters = {{"cardID", m_strTitle}, {"count", "11"}};
        break;
    case kModeStationLines:
    // Both station modes ask for the same lines; they differ only in what a chosen line opens.
    case kModeStationLocation:
        action = "getBusStationLines";
        parameters = {{"busStation", m_strTitle}, {"pageIndex", "1"}, {"pageSize", "10"}};
        break;
    default:
        return;
    }
    auto client = WebServiceClient::initWithDelegateView(this, view());
    if (!client)
        return; // no server chosen yet: the client has told the rider
    // Kept so buttonPressed and the destructor can detach it.
    m_requests.add(client);
    m_bLoading = true;
    client->startWithActionKeyAndParameters(action, parameters);
}

void ShowTableViewController::doWithSuccess(const std::optional<std::string>& fragment) {
    m_bLoading = false;
    // Counted before the closed check, so answers that arrive after closing are counted too.
    ++m_nAnswers;
    if (m_bClosed)
        return;
    auto result = SoapResult::parse(fragment);
    // An answer that cannot be parsed leaves the list as it was.
    if (!result)
        return;
    const auto code = result->code();
    // "999" carries a message for the rider; any other code but "200" is dropped without a word
    // and the rows stay.
    if (code == "999") {
        MyHelper::showAlertMessage("提示", result->msg());
        return;
    }
    if (code != "200")
        return;
    switch (m_nIndex) {
    case kModeChargePoints:
        readChargePoints(*result);
        break;
    case kModeChargeRecords:
        readChargeRecords(*result);
        break;
    case kModeConsumerRecords:
        readConsumerRecords(*result);
        break;
    case kModeStationLines:
    case kModeStationLocation:
        readStationLines(*result);
        break;
    default:
        break;
    }
}

void ShowTableViewController::doWithError(const std::string& error) {
    m_bLoading = false;
    ++m_nAnswers;
    // The list keeps its rows; pulling down tries again.
    logf("result list: request failed: {}", error);
}

void ShowTableViewController::readChargeRecords(const SoapResult& result) {
    // A first record without chargeType counts as an empty answer and the old rows stay.
    if (result.first().field("chargeType").empty())
        return;
    std::vector<std::string> contents;
    std::vector<std::string> details;
    for (const auto& row : result.records()) {
        const auto type = row.field("chargeType");
        // Rows stop at the first one without a type; any after it are dropped.
        if (type.empty())
            break;
        const auto count = row.field("chargeCount");
        contents.push_back(recordTime(row.field("chargeTime")));
        // A count of "0" shows the card balance instead: type, amount and "卡余额" in place of the
        // count line.
        if (count != "0") {
            details.push_back(fmt::format("充值类型：{}\n充值金额：{}元\n充值次数：{}次。", type,
                                          row.field("chargeAmount"), count));
        } else {
            details.push_back(fmt::format("充值类型：{}\n充值金额：{}元\n卡余额：{}元。", type,
                                          row.field("chargeAmount"), row.field("residualAmount")));
        }
    }
    // Both arrays are replaced together, so row i of each always describes the same record.
    m_contentArray = std::move(contents);
    m_detailArray = std::move(details);
    m_tableCenter->reloadData();
}

void ShowTableViewController::readConsumerRecords(const SoapResult& result) {
    if (result.first().field("consumerTime").empty())
        return;
    std::vector<std::string> contents;
    std::vector<std::string> details;
    for (const auto& row : result.records()) {
        contents.push_back(recordTime(row.field("consumerTime")));
        // Cards counted in rides carry consumerCount; the others are counted in money.
        if (row.has("consumerCount")) {
            details.push_back(fmt::format("乘坐 {} 路使用 {} 次\n剩余： {} 次\n车号：{}",
                                          row.field("lineNumber"), row.field("consumerCount"),
                                          row.field("residualCount"), row.field("busNumber")));
        } else {
            details.push_back(fmt::format("乘坐 {} 路消费 {} 元\n剩余： {} 元\n车号：{}",
                                          row.field("lineNumber"), row.field("consumerAmount"),
                                          row.field("residualAmount"), row.field("busNumber")));
        }
    }
    m_contentArray = std::move(contents);
    m_detailArray = std::move(details);
    m_tableCenter->reloadData();
}

void ShowTableViewController::readStationLines(const SoapResult& result) {
    // As with the records, a first row without lineName leaves the old list in place.
    if (result.first().field("lineName").empty())
        return;
    m_contentArray.clear();
    m_detailArray.clear();
    for (const auto& row : result.records()) {
        // The content is the stop's GPS code, shown by rowLabel; the detail is its list of lines,
        // which showLineChoice splits into menu buttons.
        m_contentArray.push_back(row.field("stationGPS"));
        m_detailArray.push_back(row.field("lineName"));
    }
    m_labelTitle->setText(m_strTitle);
    // A sheet of the old rows would offer lines of a stop that is gone.
    m_nSelect = -1;
    m_tableCenter->reloadData();
}

void ShowTableViewController::readChargePoints(const SoapResult& result) {
    const auto info = result.first().field("info");
    if (info.empty())
        return;
    // Each point is shown with the text before its first '(' as the label and the rest as the
    // detail.
    auto points = splitFieldList(info);
    // A failed cache write is only logged; the points are still shown.
    if (!ChargePointCache::write(m_strTitle, points))
        logf("result list: cannot write the charge points of {}", m_strTitle);
    showChargePoints(std::move(points));
}

void ShowTableViewController::showChargePoints(std::vector<std::string> points) {
    m_contentArray = std::move(points);
    m_detailArray.clear();
    for (const auto& point : m_contentArray) {
        auto open = point.find('(');
        // For "A(B)" the label is "A" and the detail "(B)"; a point without '(' gets an empty
        // detail and its whole text as the label.
        m_detailArray.push_back(open == std::string::npos ? std::string() : point.substr(open));
    }
    m_tableCenter->reloadData();
}

// --- the list ------------------------------------------------------------------------------

std::string ShowTableViewController::rowLabel(int row) const {
    // Rows outside the content array get an empty label rather than an out-of-range read.
    if (row < 0 || static_cast<size_t>(row) >= m_contentArray.size())
        return {};
    const auto& content = m_contentArray[static_cast<size_t>(row)];
    switch (m_nIndex) {
    case kModeChargePoints:
        // find returns npos when there is no '(', and substr then keeps the whole text.
        return content.substr(0, content.find('('));
    case kModeStationLines:
    case kModeStationLocation:
        return "GPS编号: " + content;
    default:
        return content;
    }
}

std::string ShowTableViewController::rowDetail(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_detailArray.size())
        return {};
    return m_detailArray[static_cast<size_t>(row)];
}

int ShowTableViewController::tableViewNumberOfRows(TableView&) {
    // The row count follows the content array; rowDetail checks its own bounds in case the detail
    // array is shorter.
    return static_cast<int>(m_contentArray.size());
}

std::shared_ptr<TableViewCell> ShowTableViewController::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Subtitle, "ShowTableCell");
    cell->textLabel()->setFont(Font::named("Arial", 17));
    cell->textLabel()->setText(rowLabel(row));
    cell->detailTextLabel()->setText(rowDetail(row));
    // Record rows show three detail lines and no highlight, since selecting them does nothing.
    if (m_nIndex == kModeChargeRecords || m_nIndex == kModeConsumerRecords) {
        cell->detailTextLabel()->setNumberOfLines(3);
        cell->detailTextLabel()->setFont(Font::systemFont(12));
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    } else {
        cell->detailTextLabel()->setAdjustsFontSizeToFitWidth(true, 9);
    }
    return cell;
}

double ShowTableViewController::tableViewHeightForRow(TableView&, int) {
    // 100 points for the three-line record rows, 50 for the rest.
    return m_nIndex == kModeChargeRecords || m_nIndex == kModeConsumerRecords ? 100 : 50;
}

void ShowTableViewController::tableViewDidSelectRow(TableView& table, int row) {
    // Deselected before the bounds check, so the highlight clears even for a row that does
    // nothing.
    table.deselectRow(row, true);
    if (row < 0 || static_cast<size_t>(row) >= m_contentArray.size())
        return;
    switch (m_nIndex) {
    case kModeChargePoints:
        searchOnMap(m_contentArray[static_cast<size_t>(row)]);
        break;
    case kModeStationLines:
    case kModeStationLocation:
        showLineChoice(row);
        break;
    default:
        break;
    }
}

void ShowTableViewController::scrollViewDidScroll(ScrollView& list) {
    if (m_refreshView)
        m_refreshView->followScroll(list);
}

void ShowTableViewController::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
    // m_refreshView is null in the station position mode, so a drag there never reloads; elsewhere
    // the header's canBeDoing decides.
    if (!m_refreshView || !m_refreshView->canBeDoing())
        return;
    reloadData(true);
}

// --- the stops of a station -----------------------------------------------------------------

void ShowTableViewController::showLineChoice(int row) {
    // Remembered so the menu's answer can find this row's GPS code; readStationLines sets it back
    // to -1.
    m_nSelect = row;
    m_sheet = ActionSheet::create("请选择公交线路", this);
    for (const auto& line : splitFieldList(m_detailArray[static_cast<size_t>(row)]))
        m_sheet->addButtonWithTitle(line);
    // Cancel is added last and its index stored, which actionSheetClickedButtonAtIndex checks.
    m_sheet->setCancelButtonIndex(m_sheet->addButtonWithTitle("取消"));
    m_sheet->showInView(*view());
}

void ShowTableViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    if (index < 0 || index == sheet.cancelButtonIndex())
        return;
    // Rejects a menu answer whose row no longer exists after the rows were read again.
    if (m_nSelect < 0 || static_cast<size_t>(m_nSelect) >= m_contentArray.size())
        return;
    const auto line = sheet.buttonTitleAtIndex(index);
    if (line.empty())
        return;
    openNested(line);
}

void ShowTableViewController::openNested(const std::string& line) {
    auto parent = view()->superview();
    if (!parent)
        return; // the list has been closed
    // Any earlier nested screen is destroyed before the new one is made.
    m_showLineView.reset();
    m_showLocationView.reset();
    std::shared_ptr<View> nested;
    if (m_nIndex == kModeStationLocation) {
        m_showLocationView = std::make_unique<ShowLocationViewController>(
            this, line, m_strTitle, m_contentArray[static_cast<size_t>(m_nSelect)]);
        nested = m_showLocationView->view();
    } else {
        m_showLineView = std::make_unique<ShowLineViewController>(this, line);
        nested = m_showLineView->view();
    }
    // The nested screen is a sibling in the parent at the list's own frame, so it lies over the
    // list without being inside it.
    nested->setFrame(view()->frame());
    parent->addSubview(nested);
    setListHidden(true);
}

void ShowTableViewController::doWithReturn() {
    // Each nested screen reports here when it closes; while one is still open the list stays
    // hidden.
    bool nestedOpen = (m_showLineView && !m_showLineView->isClosed()) ||
                      (m_showLocationView && !m_showLocationView->isClosed());
    if (nestedOpen)
        return;
    setListHidden(false);
}

void ShowTableViewController::setListHidden(bool hidden) {
    // Loads the view first so the widgets exist.
    view();
    m_tableCenter->setHidden(hidden);
    m_labelTitle->setHidden(hidden);
    m_btnBack->setHidden(hidden);
}

// --- closing ---------------------------------------------------------------------------------

void ShowTableViewController::buttonPressed() {
    // Detaching and removal run on every call; m_bClosed lets the delegate hear only the first
    // close.
    m_requests.detachAll();
    m_bLoading = false;
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (m_bClosed)
        return;
    m_bClosed = true;
    if (m_delegate)
        m_delegate->doWithReturn();
}

void ShowTableViewController::closeWithNested() {
    // Nested screens close first; any doWithReturn they send shows the list's widgets again, just
    // before buttonPressed removes the whole list.
    if (m_showLocationView)
        m_showLocationView->closeView();
    if (m_showLineView)
        m_showLineView->closeAction();
    buttonPressed();
}

// --- the map of the charge points ------------------------------------------------------------

void ShowTableViewController::searchOnMap(const std::string& text) {
    if (!_mapView)
        return;
    _mapView->setHidden(false);
    // The map comes back on top and drops the pins and overlays of the last search.
    view()->bringSubviewToFront(*_mapView);
    _mapView->removeAnnotations(_mapView->annotations());
    _mapView->removeOverlays();
    // A geocoder that knows the point by its name alone may not match the
    // name with its address: then the name is asked for once more.
    const auto name = text.substr(0, text.find('('));
    // For "Station A(Road 5)" the retry is "Station A"; a text without '(' leaves no retry.
    m_strSearchRetry = name != text ? name : std::string();
    startMapSearch(text);
}

void ShowTableViewController::startMapSearch(const std::string& keyword) {
    // A search that cannot start leaves the map shown and empty.
    if (!_search->poiSearchInCity(kSearchCity, keyword, 0))
        logf("result list: the map search for {} did not start", keyword);
}

void ShowTableViewController::mapSearchDidGetPoiResult(MapSearch&, const std::vector<PoiResultGroup>& groups,
                                                       int error) {
    if (!_mapView)
        return;
    const bool found = error == MapSearch::kErrorNone && !groups.empty() && !groups.front().places.empty();
    // The retry is cleared on each answer, so one searchOnMap searches at most twice.
    const auto retry = std::exchange(m_strSearchRetry, std::string());
    if (!found) {
        // Retries only when the search itself worked but found nothing, and only while the map is
        // still shown.
        if (error == MapSearch::kErrorNone && !retry.empty() && isMapShown())
            startMapSearch(retry);
        return;
    }
    for (const auto& place : groups.front().places) {
        auto annotation = std::make_shared<PointAnnotation>();
        annotation->coordinate = place.coordinate;
        annotation->title = place.name;
        _mapView->addAnnotation(annotation);
        // The centre moves with each pin and ends on the last place found.
        _mapView->setCenterCoordinate(place.coordinate, false);
    }
}

std::shared_ptr<PinAnnotationView>
ShowTableViewController::mapViewViewForAnnotation(MapView&,
                                                  const std::shared_ptr<PointAnnotation>& annotation) {
    auto pin = PinAnnotationView::create(annotation, "OK");
    pin->setPinColor(PinColor::Red);
    pin->setAnimatesDrop(true);
    pin->setCanShowCallout(true);
    return pin;
}

void ShowTableViewController::hideMap() {
    if (_mapView)
        _mapView->setHidden(true);
}

bool ShowTableViewController::isMapShown() const {
    // False in the modes that have no map.
    return _mapView && !_mapView->isHidden();
}

// --- accessors ---------------------------------------------------------------------------------

TableView& ShowTableViewController::table() {
    // The comma operator runs view() to load the widgets, then returns the table.
    return view(), *m_tableCenter;
}
Label& ShowTableViewController::titleLabel() {
    return view(), *m_labelTitle;
}
Button& ShowTableViewController::backButton() {
    return view(), *m_btnBack;
}
