// The map view: a slippy map of raster tiles in the common web-map scheme
// (XYZ, Web Mercator, 256 px) from the configured URL template, drawn at the
// zoom that fits the region asked for; the rider pans by dragging and zooms
// with the wheel. Missing tiles show a neutral background (or a coarser tile
// already at hand) while they load. On top: the user's location when known,
// point annotations shown as red or green pins with a callout (title,
// subtitle and a right accessory), conversion between view points and
// coordinates, and a keyword place search in a named city over a geocoder.
//
//   ui::MapView::setTileUrlTemplate("http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png"); // once, at start
//   m_mapView = ui::MapView::create(ui::Rect { 0, 0, 310, 245 });
//   m_mapView->setRegion(m_mapView->regionThatFits({ { 38.464, 106.218 }, { 0.06, 0.1 } }), false);
//   m_mapView->setDelegate(this);
//   m_mapView->addTapHandler(2, [this](ui::Point p) { nearbyAt(m_mapView->convertPointToCoordinate(p)); });
#pragma once

#include "platform/ui/TileMath.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

struct PointAnnotation {
    Coordinate coordinate;
    std::string title;
    std::string subtitle;
};

enum class PinColor { Red = 0, Green = 1, Purple = 2 };

class MapView;

class PinAnnotationView : public View {
public:
    static constexpr double kWidth = 32;
    static constexpr double kHeight = 39;

    static std::shared_ptr<PinAnnotationView> create(std::shared_ptr<PointAnnotation> annotation,
                                                     const std::string& reuseIdentifier = {});
    PinAnnotationView(std::shared_ptr<PointAnnotation> annotation, const std::string& reuseIdentifier);
    ~PinAnnotationView() override;

    std::shared_ptr<PointAnnotation> annotation() const;
    const std::string& reuseIdentifier() const;
    PinColor pinColor() const;
    void setPinColor(PinColor color);
    bool animatesDrop() const;
    void setAnimatesDrop(bool drops);
    bool canShowCallout() const;
    void setCanShowCallout(bool shows);
    // A control at the right of the callout (a button with its own action).
    void setRightCalloutAccessoryView(std::shared_ptr<View> view);
    std::shared_ptr<View> rightCalloutAccessoryView() const;

    std::string className() const override { return "PinAnnotationView"; }
    std::string displayedText() const override;

    struct Data;

private:
    Data* d() const;
};

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The pin for an annotation; null gives a plain red pin with a callout.
    virtual std::shared_ptr<PinAnnotationView>
    mapViewViewForAnnotation(MapView&, const std::shared_ptr<PointAnnotation>&) {
        return nullptr;
    }
    virtual void mapViewDidSelectAnnotationView(MapView&, PinAnnotationView&) {}
    virtual void mapViewRegionDidChange(MapView&) {}
};

class MapView : public View {
public:
    static std::shared_ptr<MapView> create(Rect frame = {});
    explicit MapView(Rect frame = {});
    ~MapView() override;

    // Where every map view fetches its tiles: "{z}", "{x}" and "{y}" stand for
    // the tile's place; empty: no tiles, only the background.
    static void setTileUrlTemplate(const std::string& urlTemplate);
    static std::string tileUrlTemplate();

    void setDelegate(MapViewDelegate* delegate); // not owned

    // What the view shows: the centre asked for, and the span of the whole view.
    CoordinateRegion region() const;
    // Shows at least the region's span around its centre (the other axis
    // shows more, as the view's shape asks). Empty or broken regions are ignored.
    void setRegion(CoordinateRegion region, bool animated = false);
    // The region the view would show for this one at a whole zoom level (the
    // deepest at which the span still fits), so tiles show at their own size.
    CoordinateRegion regionThatFits(CoordinateRegion region) const;
    void setCenterCoordinate(Coordinate center, bool animated = false);
    // The zoom level on show, between the tiles' levels while not whole.
    double zoomLevel() const;

    // Showing the rider's location starts the system's position source where
    // there is one; without one there is no dot and no message.
    void setShowsUserLocation(bool shows);
    bool showsUserLocation() const;
    // Whether maps use the system's position source (on by default; the test
    // driver and the tour turn it off so their maps never depend on the machine).
    static void setPositioningEnabled(bool enabled);
    static bool isPositioningEnabled();
    bool hasPositionSource() const;
    // Which source later maps use: a Qt positioning plugin by name with its
    // parameters (say "nmea" with "nmea.source" for a recorded GPS log), or
    // "" for the system's default.
    static void setPositionSource(const std::string& name, const std::map<std::string, std::string>& parameters = {});
    // Where the rider is, when a position source has told; none draws no dot.
    std::optional<Coordinate> userLocation() const;
    void setUserLocation(Coordinate location);
    void clearUserLocation();

    void addAnnotation(std::shared_ptr<PointAnnotation> annotation);
    void addAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<PointAnnotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations);
    std::vector<std::shared_ptr<PointAnnotation>> annotations() const;
    // The map draws no overlays; kept so that screens can ask for none.
    void removeOverlays() {}
    std::shared_ptr<PinAnnotationView>
    viewForAnnotation(const std::shared_ptr<PointAnnotation>& annotation) const;
    // Selects the pin and opens its callout, as a tap on the pin would.
    void selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool animated = true);
    void deselectAnnotation();
    std::shared_ptr<PointAnnotation> selectedAnnotation() const;
    // The callout view shown now (null when none).
    std::shared_ptr<View> calloutView() const;

    Coordinate convertPointToCoordinate(Point point) const;
    Point convertCoordinateToPoint(Coordinate coordinate) const;

    std::string className() const override { return "MapView"; }

    struct Data;

protected:
    void layoutSubviews() override;

private:
    Data* d() const;
    void placePins();
    void addPinFor(const std::shared_ptr<PointAnnotation>& annotation);
};

// The map component's manager, started once with the access key.
class MapManager {
public:
    // The key is the 40-character upper-case hexadecimal string issued to the
    // application; false (nothing started) for anything else.
    static bool start(const std::string& key);
    static bool isStarted();
};

struct Place {
    std::string name;
    std::string address;
    Coordinate coordinate;
};

struct PoiResultGroup {
    std::vector<Place> places;
};

class MapSearch;

class MapSearchDelegate {
public:
    virtual ~MapSearchDelegate() = default;
    // error 0 is success (an empty group when nothing was found); otherwise
    // one of MapSearch's error codes and no groups.
    virtual void mapSearchDidGetPoiResult(MapSearch&, const std::vector<PoiResultGroup>&, int) {}
};

// A keyword place search in a named city, answered by a geocoder in the
// form open map services use: GET <address>?q=<keyword>, <city>&format=jsonv2&limit=N,
// a JSON array of places with "lat", "lon" and "display_name". Pages hold
// kPageSize places.
class MapSearch {
public:
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorUnknownCity = 1; // not told apart by geocoders: their answer is empty
    static constexpr int kErrorNoAnswer = 2;    // no answer, or one that is not a list of places
    static constexpr int kErrorRefused = 3;     // the geocoder refused the query (an HTTP 4xx error)
    static constexpr int kPageSize = 10;

    // The geocoder's search address, e.g. "http://127.0.0.1:8080/search"; set
    // once by the application from its configuration.
    static void setServiceUrl(const std::string& url);
    static std::string serviceUrl();

    explicit MapSearch(MapSearchDelegate* delegate = nullptr);
    ~MapSearch();
    MapSearch(const MapSearch&) = delete;
    MapSearch& operator=(const MapSearch&) = delete;

    void setDelegate(MapSearchDelegate* delegate); // not owned
    // Starts the search; false when it cannot start (no service, empty
    // keyword). The answer reaches the delegate on the main thread.
    bool poiSearchInCity(const std::string& city, const std::string& keyword, int pageIndex);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

// Reads a geocoder's answer: the places of a JSON array, each with "lat" and
// "lon" (text or numbers) and a name ("name", else the first part of
// "display_name"), skipping entries without a usable position or name; none
// for anything but an array (an error object, a page of HTML, broken JSON).
std::optional<std::vector<Place>> parseGeocodingAnswer(const std::string& body);

} // namespace platform::ui
