/*
 * Finds bus stations near a place. Above a background image sit a name field and a query button,
 * and a map shares the same area. A query clears the map, starts a place search in kCity and
 * switches to the map. Each place found becomes a red pin whose car button, or a tap on the map,
 * asks the web service for stations near currentPoint. Station rows become green pins.
 * m_nRequestAntion picks the pin colour when the map asks for a pin view, and CountPoint tags pins
 * in creation order. The search icon on the map brings the input back.
 */
#include "SubViews/SubDestinationQuery.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace platform;
using namespace platform::ui;

namespace {

constexpr Rect kPageFrame{0, 0, 310, 285};
constexpr Rect kMapFrame{0, 0, 310, 280};

// A coordinate as the server takes it: printf's "%f", six decimals.
std::string coordinateText(double degrees) {
    char text[64];
    // "%f" always gives six decimals, so 121.5 is sent as "121.500000".
    std::snprintf(text, sizeof text, "%f", degrees);
    return text;
}

// A coordinate of a station row read as a single-precision number; none when
// the field holds no number, so a broken row puts no pin at 0°, 0°.
std::optional<double> singlePrecision(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    // errno is reset so that ERANGE can only come from this strtof call.
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    // No digits ("abc"), float overflow ("1e50") and non-finite results ("nan", "inf") all give
    // none.
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    // Keeps only float precision, about seven significant digits, widened back to double.
    return static_cast<double>(value);
}

} // namespace

SubDestinationQuery::SubDestinationQuery() = default;

SubDestinationQuery::~SubDestinationQuery() {
    // Detaches the web service clients still held, before the page's views and delegates go.
    m_requests.detachAll();
    if (textField)
        textField->setDelegate(nullptr);
    if (_mapView)
        _mapView->setDelegate(nullptr);
    if (_search)
        _search->setDelegate(nullptr);
}

std::shared_ptr<View> SubDestinationQuery::loadView() {
    auto page = View::create(kPageFrame);
    page->setBackgroundColor(Color::clear());

    bg_image = ImageView::create(Rect{0, 0, 310, 160});
    bg_image->setImage(Image::named("input_background.png"));
    page->addSubview(bg_image);

    textField = TextField::create(Rect{15, 30, 280, 36});
    textField->setPlaceholder("请输入地点名称");
    textField->setFont(Font::systemFont(16));
    textField->setBorderStyle(BorderStyle::RoundedRect);
    textField->setDelegate(this);
    page->addSubview(textField);

    Query = Button::create(Rect{105, 96, 100, 36}, ButtonType::RoundedRect);
    Query->setTitle("查询");
    Query->setAction([this] { btnQueryClick(); });
    page->addSubview(Query);

    // The search object gets this page as its delegate, so poi results come to
    // mapSearchDidGetPoiResult.
    _search = std::make_unique<MapSearch>(this);

    _mapView = MapView::create(kMapFrame);
    _mapView->setShowsUserLocation(true);
    _mapView->setRegion(_mapView->regionThatFits(kCityRegion), false);
    // Hidden until a query, and sethide shows either the map or the input, never both.
    _mapView->setHidden(true);
    _mapView->setCornerRadius(16);
    _mapView->setClipsToBounds(true);
    _mapView->setDelegate(this);
    page->addSubview(_mapView);

    m_btnSearchIcon = Button::create(Rect{0, 0, 40, 40});
    m_btnSearchIcon->setImage(Image::named("searchIcon.png"));
    m_btnSearchIcon->setAction([this] { btnSearchIconClick(); });
    // Added to the map, so the icon shows and hides with it.
    _mapView->addSubview(m_btnSearchIcon);

    _mapView->addTapHandler(2, [this](Point p) {
        // The touched screen point becomes the coordinate the nearby-station request uses.
        currentPoint = _mapView->convertPointToCoordinate(p);
        getNearStationQuery();
    });
    return page;
}

void SubDestinationQuery::clearKey() {
    if (textField)
        textField->resignFirstResponder();
}

void SubDestinationQuery::sethide(bool hide) {
    // Loads the view so every member exists. hide = true hides the input and shows the map.
    view();
    bg_image->setHidden(hide);
    textField->setHidden(hide);
    Query->setHidden(hide);
    _mapView->setHidden(!hide);
}

void SubDestinationQuery::btnQueryClick() {
    clearKey();
    const std::string name = placeField().text();
    if (name.empty())
        return;
    // Clears earlier places, stations and overlays before a new search.
    _mapView->removeAnnotations(_mapView->annotations());
    _mapView->removeOverlays();
    if (!_search->poiSearchInCity(kCity, name, 0))
        log("place search failed to start");
    // The map shows even when the search could not start.
    sethide(true);
}

void SubDestinationQuery::btnSearchIconClick() {
    // The next pins are tagged again from 0 and come out red.
    CountPoint = 0;
    m_nRequestAntion = 0;
    sethide(false);
}

bool SubDestinationQuery::textFieldShouldReturn(TextField&) {
    clearKey();
    return true;
}

void SubDestinationQuery::getNearStationQuery() {
    // Bound to this page and its view. A null client ends the request here.
    auto client = WebServiceClient::initWithDelegateView(this, view());
    if (!client)
        return; // no server chosen yet: the client has told the rider
    // Held so the destructor can detach it if the page goes while the request runs.
    m_requests.add(client);
    client->startWithActionKeyAndParameters("getNearStationQuery",
                                            {{"radius", kRadius},
                                             {"longitude", coordinateText(currentPoint.longitude)},
                                             {"latitude", coordinateText(currentPoint.latitude)}});
}

// --- the map ------------------------------------------------------------------------------

std::shared_ptr<PinAnnotationView>
SubDestinationQuery::mapViewViewForAnnotation(MapView&, const std::shared_ptr<PointAnnotation>& annotation) {
    auto pin = PinAnnotationView::create(annotation, "OK");
    // The colour is read when the map builds the view, not when the annotation was added. Place
    // pins are red with a car button that queries around currentPoint, which selecting the pin has
    // set.
    if (m_nRequestAntion == 0) {
        pin->setPinColor(PinColor::Red);
        auto car = Button::create(Rect{0, 0, 40, 40});
        car->setImage(Image::named("carIcon.png"));
        car->setAction([this] { getNearStationQuery(); });
        pin->setRightCalloutAccessoryView(car);
    } else {
        pin->setPinColor(PinColor::Green);
    }
    pin->setAnimatesDrop(true);
    pin->setCanShowCallout(true);
    // Tags run 0, 1, 2… in the order the map asks for views, until the search icon resets them.
    pin->setTag(CountPoint);
    ++CountPoint;
    return pin;
}

void SubDestinationQuery::mapViewDidSelectAnnotationView(MapView&, PinAnnotationView& pin) {
    if (auto annotation = pin.annotation())
        currentPoint = annotation->coordinate;
}

void SubDestinationQuery::mapSearchDidGetPoiResult(MapSearch&, const std::vector<PoiResultGroup>& groups,
                                                   int error) {
    // Any error, no groups, or an empty first group adds nothing. Only the first group's places
    // are pinned.
    if (error != MapSearch::kErrorNone || groups.empty() || groups.front().places.empty())
        return;
    for (const auto& place : groups.front().places) {
        _mapView->addAnnotation(
            std::make_shared<PointAnnotation>(PointAnnotation{place.coordinate, place.name, {}}));
    }
}

// --- the nearby stations --------------------------------------------------------------------

void SubDestinationQuery::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    const auto& first = result->first();
    // A reply without both code and msg is dropped silently. A failed one shows the server's msg
    // in an alert.
    if (!first.has("code") || !first.has("msg"))
        return;
    if (!result->isSuccess()) {
        MyHelper::showAlertMessage("提示", result->msg());
        return;
    }
    // Reset so that if no row has a usable position, later pins are red again.
    m_nRequestAntion = 0;
    auto rows = result->list("stationName");
    // An empty list, or a first row without a station name, adds no pins.
    if (rows.empty() || rows.front()->field("stationName").empty())
        return;
    for (const SoapRecord* row : rows) {
        auto latitude = singlePrecision(row->field("latitude"));
        auto longitude = singlePrecision(row->field("longitude"));
        // Rows with a missing or unreadable coordinate are logged and skipped, and the remaining
        // rows are still pinned.
        if (!latitude || !longitude) {
            logf("nearby station {} has no usable position", row->field("stationName"));
            continue;
        }
        // Pins made from here on are the stations' green ones.
        m_nRequestAntion = 1;
        _mapView->addAnnotation(std::make_shared<PointAnnotation>(
            PointAnnotation{{*latitude, *longitude}, row->field("stationName"), row->field("stationAddr")}));
    }
}

void SubDestinationQuery::doWithError(const std::string& error) {
    logf("place page: request failed: {}", error);
    // Every request failure gets the same network alert. The detail goes only to the log.
    MyHelper::showAlertMessage("提示", "网络连接失败");
}

// --- for the tab and tests ------------------------------------------------------------------

TextField& SubDestinationQuery::placeField() {
    // The comma operator loads the view first, then returns the field it created.
    return view(), *textField;
}
Button& SubDestinationQuery::queryButton() {
    return view(), *Query;
}
Button& SubDestinationQuery::searchIconButton() {
    return view(), *m_btnSearchIcon;
}
MapView& SubDestinationQuery::mapView() {
    return view(), *_mapView;
}
bool SubDestinationQuery::inputShown() const {
    // False before loading, when Query is still null. After that, true only while the button shows
    // and the map is hidden.
    return Query && !Query->isHidden() && _mapView && _mapView->isHidden();
}
