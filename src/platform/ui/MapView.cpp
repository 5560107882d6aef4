/*
 * Draws a tiled map with pins, a callout bubble and the rider's position, and searches places
 * through a geocoding service. MapView::Data holds the centre and a fractional zoom; every
 * conversion between coordinates and view points goes through topLeft and the tilemath projection,
 * and setRegion is the one path that changes them, moving the pins and telling the delegate. Tiles
 * come from the shared TileCache, whose observer repaints the map as tiles arrive, and a missing
 * tile is drawn from a coarser one already in memory. Selecting a pin opens a callout built from
 * its annotation. MapSearch queries a configurable geocoder and turns its JSON answer into one
 * page of places.
 */
#include "platform/ui/MapView.h"

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/TileCache.h"
#include "platform/ui/ViewPrivate.h"

#include <QGeoPositionInfoSource>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <atomic>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>

namespace platform::ui {

// --- pins ------------------------------------------------------------------------------

struct PinAnnotationView::Data : View::Impl {
    // The annotation is shared with the map's pin list; accessory is placed inside the callout
    // when the pin is selected.
    std::shared_ptr<PointAnnotation> annotation;
    std::string reuseIdentifier;
    PinColor color{PinColor::Red};
    bool drops{false};
    bool callout{false};
    std::shared_ptr<View> accessory;
    ViewWidget* makeWidget() override;
};

namespace {

// Red, and any value not listed, fall through to the default red.
QColor pinQColor(PinColor color) {
    switch (color) {
    case PinColor::Green:
        return QColor(40, 170, 60);
    case PinColor::Purple:
        return QColor(150, 60, 190);
    case PinColor::Red:
        break;
    }
    return QColor(220, 30, 30);
}

class PinWidget : public ViewWidget {
public:
    using ViewWidget::ViewWidget;

protected:
    // Drawn in fixed points inside the pin's frame with the needle at x 8, which is why MapView
    // places a pin 8 points left of its coordinate and a full pin height above it.
    void paintContent(QPainter& painter) override {
        auto* d = static_cast<PinAnnotationView::Data*>(m_impl);
        if (!d)
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        // A shadow, the needle, then the head.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawEllipse(QPointF(12, 37), 6, 2);
        QPen needle(QColor(90, 90, 90));
        needle.setWidthF(2);
        painter.setPen(needle);
        painter.drawLine(QPointF(8, 14), QPointF(8, 38));
        // The gradient's centre sits up and to the left of the head's centre, so the head looks
        // lit from there.
        QRadialGradient head(QPointF(6, 6), 8);
        head.setColorAt(0, pinQColor(d->color).lighter(170));
        head.setColorAt(1, pinQColor(d->color));
        painter.setPen(QPen(pinQColor(d->color).darker(140), 1));
        painter.setBrush(head);
        painter.drawEllipse(QPointF(8, 8), 7, 7);
    }
};

} // namespace

ViewWidget* PinAnnotationView::Data::makeWidget() {
    return new PinWidget(this);
}

std::shared_ptr<PinAnnotationView> PinAnnotationView::create(std::shared_ptr<PointAnnotation> annotation,
                                                             const std::string& reuseIdentifier) {
    return std::make_shared<PinAnnotationView>(std::move(annotation), reuseIdentifier);
}

PinAnnotationView::PinAnnotationView(std::shared_ptr<PointAnnotation> annotation,
                                     const std::string& reuseIdentifier)
    : View(std::make_unique<Data>(), {0, 0, kWidth, kHeight}) {
    d()->annotation = std::move(annotation);
    d()->reuseIdentifier = reuseIdentifier;
}

PinAnnotationView::~PinAnnotationView() = default;

PinAnnotationView::Data* PinAnnotationView::d() const {
    return static_cast<Data*>(impl());
}

std::shared_ptr<PointAnnotation> PinAnnotationView::annotation() const {
    return d()->annotation;
}

const std::string& PinAnnotationView::reuseIdentifier() const {
    return d()->reuseIdentifier;
}

PinColor PinAnnotationView::pinColor() const {
    return d()->color;
}

void PinAnnotationView::setPinColor(PinColor color) {
    d()->color = color;
    // Repaints at once, since the colour is read only while painting.
    d()->update();
}

bool PinAnnotationView::animatesDrop() const {
    return d()->drops;
}

void PinAnnotationView::setAnimatesDrop(bool drops) {
    d()->drops = drops;
}

bool PinAnnotationView::canShowCallout() const {
    return d()->callout;
}

void PinAnnotationView::setCanShowCallout(bool shows) {
    d()->callout = shows;
}

void PinAnnotationView::setRightCalloutAccessoryView(std::shared_ptr<View> view) {
    d()->accessory = std::move(view);
}

std::shared_ptr<View> PinAnnotationView::rightCalloutAccessoryView() const {
    return d()->accessory;
}

std::string PinAnnotationView::displayedText() const {
    // A pin without an annotation shows no text.
    return d()->annotation ? d()->annotation->title : std::string{};
}

// --- map ---------------------------------------------------------------------------------

struct MapView::Data : View::Impl {
    MapViewDelegate* delegate{nullptr};
    // What the view shows: its centre and a zoom level, fractional between
    // the tiles' own levels.
    Coordinate center{30.67, 104.06};
    // Fractional zoom is kept as it is; only painting picks a whole tile level.
    double zoom{10};
    bool showsUser{false};
    // The latest valid position, from the position source or from setUserLocation;
    // clearUserLocation empties it.
    std::optional<Coordinate> user;
    // The system's position source while the rider's location is shown;
    // none where the system offers no source.
    std::unique_ptr<QGeoPositionInfoSource> positions;
    // Pairs an annotation with its view; pins stay in the order they were added.
    struct Pin {
        std::shared_ptr<PointAnnotation> annotation;
        std::shared_ptr<PinAnnotationView> view;
    };
    std::vector<Pin> pins;
    std::shared_ptr<PointAnnotation> selected;
    std::shared_ptr<View> callout;
    // The TileCache observer id, removed again in the destructor.
    int tileObserver{0};
    ViewWidget* makeWidget() override;

    Size viewSize() const {
        auto f = owner->frame();
        // A view not yet given a size counts as one tile square, so zoom and region math never
        // work with a zero size.
        return {f.width > 0 ? f.width : tilemath::kTileSize, f.height > 0 ? f.height : tilemath::kTileSize};
    }
    // The view's top-left corner in world pixels at a zoom.
    Point topLeft(double atZoom) const {
        const auto size = viewSize();
        // scale is the size of a level-atZoom pixel on screen. E.g. zoom 10.5 and atZoom 10 give a
        // scale of about 1.414, so half of a 320-point width spans about 113 level-10 pixels.
        const double scale = std::exp2(zoom - atZoom);
        const auto c = tilemath::project(center, atZoom);
        return {c.x - size.width / 2 / scale, c.y - size.height / 2 / scale};
    }
};

namespace {

const QColor kBackground{238, 235, 228};

// The zoom at which a region just fits a view: the whole span shows, along
// the tighter of the two axes.
double zoomToFit(const CoordinateRegion& region, Size size) {
    const auto& s = region.span;
    // Longitude maps linearly to world pixels: a view one tile wide with a longitude span of
    // 360/1024 degrees gives log2(1024) = 10.
    const double zoomLon = std::log2(size.width * 360.0 / (tilemath::kTileSize * s.longitudeDelta));
    const auto north = tilemath::project({region.center.latitude + s.latitudeDelta / 2, 0}, 0);
    const auto south = tilemath::project({region.center.latitude - s.latitudeDelta / 2, 0}, 0);
    // Latitude does not map linearly, so the span's north and south edges are projected at level 0
    // and the view height is divided by the distance between them; an empty distance falls back to
    // the longitude level.
    const double height = south.y - north.y;
    const double zoomLat = height > 0 ? std::log2(size.height / height) : zoomLon;
    double zoom = std::min(zoomLon, zoomLat);
    // A span read back from region() comes back a hair off its level (the
    // projection stretches north and south of the centre unevenly): a level
    // that close is the level itself, so tiles stay at their own size.
    if (std::abs(zoom - std::round(zoom)) < 1e-4)
        zoom = std::round(zoom);
    return std::clamp(zoom, double(tilemath::kMinZoom), double(tilemath::kMaxZoom));
}

CoordinateRegion regionAt(Coordinate center, double zoom, Size size) {
    // Undoes zoomToFit for a view: the latitude span comes from unprojecting the top and bottom
    // edges, the longitude span is the view width's share of the world at that level, and the
    // centre is kept.
    const auto c = tilemath::project(center, zoom);
    const auto north = tilemath::unproject({c.x, c.y - size.height / 2}, zoom);
    const auto south = tilemath::unproject({c.x, c.y + size.height / 2}, zoom);
    return {center, {north.latitude - south.latitude, size.width / tilemath::worldSize(zoom) * 360.0}};
}

class MapWidget : public ViewWidget {
public:
    using ViewWidget::ViewWidget;

protected:
    MapView::Data* data() const { return static_cast<MapView::Data*>(m_impl); }

    void paintContent(QPainter& painter) override {
        auto* d = data();
        if (!d)
            return;
        // Painting order is background, tiles, then the rider's dot, so the dot stays on top of
        // every tile.
        const double w = width();
        const double h = height();
        painter.fillRect(QRectF(0, 0, w, h), kBackground);
        paintTiles(painter, *d, w, h);
        if (d->showsUser && d->user) {
            auto p = static_cast<MapView*>(d->owner)->convertCoordinateToPoint(*d->user);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 110, 230, 50));
            painter.drawEllipse(QPointF(p.x, p.y), 16, 16);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(QColor(40, 110, 230));
            painter.drawEllipse(QPointF(p.x, p.y), 6, 6);
        }
    }

    static void paintTiles(QPainter& painter, const MapView::Data& d, double w, double h) {
        auto& cache = TileCache::shared();
        // Tiles come from the whole level nearest the zoom and are scaled by the rest. E.g. zoom
        // 10.4 draws level-10 tiles at about 1.32 times their size, and zoom 10.6 draws level-11
        // tiles at about 0.76.
        const int z = std::clamp(static_cast<int>(std::lround(d.zoom)), tilemath::kMinZoom, tilemath::kMaxZoom);
        const double scale = std::exp2(d.zoom - z);
        const double side = tilemath::kTileSize * scale;
        const Point origin = d.topLeft(z);
        const long long count = 1LL << z;
        // Columns are not clamped, because the world repeats sideways; rows are clamped to
        // 0..count-1 because it does not repeat up and down.
        const long long x0 = static_cast<long long>(std::floor(origin.x / tilemath::kTileSize));
        const long long y0 = std::max(0LL, static_cast<long long>(std::floor(origin.y / tilemath::kTileSize)));
        const long long x1 = static_cast<long long>(std::floor((origin.x + w / scale) / tilemath::kTileSize));
        const long long y1 =
            std::min(count - 1, static_cast<long long>(std::floor((origin.y + h / scale) / tilemath::kTileSize)));
        if (scale != 1.0)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (long long ty = y0; ty <= y1; ++ty) {
            for (long long tx = x0; tx <= x1; ++tx) {
                // A column outside the world wraps around: with count 4, column -1 reads tile 3
                // and column 5 reads tile 1.
                const TileKey key{z, static_cast<int>(((tx % count) + count) % count), static_cast<int>(ty)};
                const QRectF target((tx * tilemath::kTileSize - origin.x) * scale,
                                    (ty * tilemath::kTileSize - origin.y) * scale, side, side);
                if (const QImage* image = cache.tile(key)) {
                    painter.drawImage(target, *image);
                    continue;
                }
                // While the tile loads, a coarser one already here stands in for it.
                for (int up = 1; up <= 4 && z - up >= 0; ++up) {
                    const TileKey parent{z - up, key.x >> up, key.y >> up};
                    const QImage* coarse = cache.tileInMemory(parent);
                    if (!coarse)
                        continue;
                    const double part = tilemath::kTileSize / double(1 << up);
                    const QRectF source((key.x - (parent.x << up)) * part, (key.y - (parent.y << up)) * part, part,
                                        part);
                    painter.drawImage(target, *coarse, source);
                    break;
                }
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps the move and release events coming to this widget.
        m_press = event->position();
        m_moved = false;
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        auto* d = data();
        if (!d)
            return;
        const QPointF delta = event->position() - m_press;
        // Moves shorter than 4 points from the press still count as a tap; once dragging has
        // begun, every move counts.
        if (!m_moved && std::hypot(delta.x(), delta.y()) < 4)
            return;
        m_moved = true;
        auto* map = static_cast<MapView*>(d->owner);
        const auto size = d->viewSize();
        // The new centre is the coordinate that sat at the view's centre minus the move, so
        // dragging right by 10 points moves the centre 10 points left and the map follows the
        // pointer. The press point is then reset, so each move adds only its own step.
        map->setCenterCoordinate(
            map->convertPointToCoordinate({size.width / 2 - delta.x(), size.height / 2 - delta.y()}));
        m_press = event->position();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        auto* d = data();
        if (!d || m_moved)
            return;
        // A drag never taps. Otherwise the tap goes first to subviews such as pins and the
        // callout; if none handles it, the selection closes. keep holds the map alive through the
        // tap handlers.
        auto keep = retainView(d->owner);
        const QPointF p = event->position();
        if (!d->owner->performTap({p.x(), p.y()}, 1))
            static_cast<MapView*>(d->owner)->deselectAnnotation();
    }

    // The wheel zooms by whole levels, keeping the place under the pointer where it is.
    void wheelEvent(QWheelEvent* event) override {
        auto* d = data();
        if (!d || event->angleDelta().y() == 0)
            return;
        auto* map = static_cast<MapView*>(d->owner);
        const Point at{event->position().x(), event->position().y()};
        const auto fixed = map->convertPointToCoordinate(at);
        // The step starts from the rounded level, so a fractional zoom snaps: 10.4 up gives 11 and
        // 10.6 down gives 10.
        const double zoom = std::clamp(std::round(d->zoom) + (event->angleDelta().y() > 0 ? 1 : -1),
                                       double(tilemath::kMinZoom), double(tilemath::kMaxZoom));
        const auto size = d->viewSize();
        const auto p = tilemath::project(fixed, zoom);
        // The new centre is chosen so that the coordinate under the pointer projects to the same
        // view point at the new level.
        const auto center = tilemath::unproject({p.x - at.x + size.width / 2, p.y - at.y + size.height / 2}, zoom);
        map->setRegion(regionAt(center, zoom, size));
        event->accept();
    }

private:
    QPointF m_press;
    bool m_moved{false};
};

std::shared_ptr<View> makeCallout(const PointAnnotation& annotation, const std::shared_ptr<View>& accessory) {
    // The accessory gets 6 extra points of room. Text width is the wider label, clamped to
    // 40..220. E.g. a 100-point title and a 30 by 30 accessory give a bubble 156 wide and 44 high.
    const double accessoryWidth = accessory ? accessory->frame().width + 6 : 0;
    auto title = Label::create();
    title->setText(annotation.title);
    title->setFont(Font::boldSystemFont(15));
    title->setTextColor(Color::white());
    auto subtitle = Label::create();
    subtitle->setText(annotation.subtitle);
    subtitle->setFont(Font::systemFont(12));
    subtitle->setTextColor(Color::white());
    const double textWidth = std::clamp(
        std::max(title->sizeThatFits(1000).width, subtitle->sizeThatFits(1000).width), 40.0, 220.0);
    const double height = std::max(44.0, accessory ? accessory->frame().height + 6 : 0.0);
    auto bubble = View::create({0, 0, textWidth + accessoryWidth + 20, height});
    bubble->setBackgroundColor(Color{0.1, 0.1, 0.12, 0.88});
    bubble->setCornerRadius(8);
    bubble->setBorder(1, Color{1, 1, 1, 0.6});
    // The bubble takes touches so that a tap on it does not close it.
    bubble->addTapHandler(1, [](Point) {});
    // A title alone is centred over the bubble's full height; with a subtitle the two sit as two
    // lines.
    if (annotation.subtitle.empty()) {
        title->setFrame({10, 0, textWidth, height});
    } else {
        title->setFrame({10, 4, textWidth, 20});
        subtitle->setFrame({10, 24, textWidth, 16});
        bubble->addSubview(subtitle);
    }
    bubble->addSubview(title);
    if (accessory) {
        auto f = accessory->frame();
        // The accessory sits right of the text, centred vertically in the bubble.
        accessory->setFrame({textWidth + 16, (height - f.height) / 2, f.width, f.height});
        bubble->addSubview(accessory);
    }
    return bubble;
}

} // namespace

ViewWidget* MapView::Data::makeWidget() {
    return new MapWidget(this);
}

std::shared_ptr<MapView> MapView::create(Rect frame) {
    return std::make_shared<MapView>(frame);
}

MapView::MapView(Rect frame) : View(std::make_unique<Data>(), frame) {
    setClipsToBounds(true);
    // The first zoom fits a 0.15-degree square around the default centre into the view's size.
    d()->zoom = zoomToFit({d()->center, {0.15, 0.15}}, d()->viewSize());
    Data* data = d();
    // The observer holds the raw Data pointer; the destructor removes it, so it never outlives the
    // view.
    d()->tileObserver = TileCache::shared().addObserver([data](TileKey key) {
        // Only tiles of the level on show, or coarser ones standing in for it, change the picture.
        if (key.z <= std::lround(data->zoom))
            data->update();
    });
}

MapView::~MapView() {
    // The position source goes first, so its callbacks, which hold the raw Data pointer, stop
    // before the rest is torn down.
    d()->positions.reset();
    TileCache::shared().removeObserver(d()->tileObserver);
}

namespace {
// These settings are read only when a position source is made, so they affect sources made
// afterwards, not one already running.
std::atomic<bool> g_positioningEnabled{true};
std::mutex g_sourceMutex;
std::string g_sourceName; // "" = the system's default source
std::map<std::string, std::string> g_sourceParameters;

// The source is made without a parent; the caller owns it. It may be null when the name is unknown
// or the system has none.
QGeoPositionInfoSource* makePositionSource() {
    std::lock_guard lock(g_sourceMutex);
    if (g_sourceName.empty())
        return QGeoPositionInfoSource::createDefaultSource(nullptr);
    QVariantMap parameters;
    for (const auto& [key, value] : g_sourceParameters)
        parameters.insert(QString::fromStdString(key), QString::fromStdString(value));
    return QGeoPositionInfoSource::createSource(QString::fromStdString(g_sourceName), parameters, nullptr);
}
} // namespace

void MapView::setPositionSource(const std::string& name, const std::map<std::string, std::string>& parameters) {
    std::lock_guard lock(g_sourceMutex);
    g_sourceName = name;
    g_sourceParameters = parameters;
}

void MapView::setPositioningEnabled(bool enabled) {
    // Checked only when showing the rider's location starts; a source already running keeps
    // running.
    g_positioningEnabled = enabled;
}

bool MapView::isPositioningEnabled() {
    return g_positioningEnabled;
}

bool MapView::hasPositionSource() const {
    return d()->positions != nullptr;
}

MapView::Data* MapView::d() const {
    return static_cast<Data*>(impl());
}

void MapView::setTileUrlTemplate(const std::string& urlTemplate) {
    TileCache::shared().setUrlTemplate(urlTemplate);
}

std::string MapView::tileUrlTemplate() {
    return TileCache::shared().urlTemplate();
}

void MapView::setDelegate(MapViewDelegate* delegate) {
    d()->delegate = delegate;
}

CoordinateRegion MapView::region() const {
    return regionAt(d()->center, d()->zoom, d()->viewSize());
}

double MapView::zoomLevel() const {
    return d()->zoom;
}

void MapView::setRegion(CoordinateRegion region, bool) {
    // The animated flag is ignored. A span that is not positive or not finite, or a centre that is
    // not finite, is dropped whole; NaN fails the "> 0" tests too.
    const auto& s = region.span;
    if (!(s.latitudeDelta > 0) || !(s.longitudeDelta > 0) || !std::isfinite(s.latitudeDelta) ||
        !std::isfinite(s.longitudeDelta) || !std::isfinite(region.center.latitude) ||
        !std::isfinite(region.center.longitude))
        return;
    // The latitude is held within the projection's range and the longitude wrapped into -180..180,
    // e.g. 190 becomes -170.
    region.center.latitude = std::clamp(region.center.latitude, -tilemath::kMaxLatitude, tilemath::kMaxLatitude);
    region.center.longitude = std::remainder(region.center.longitude, 360.0);
    d()->center = region.center;
    d()->zoom = zoomToFit(region, d()->viewSize());
    placePins();
    d()->update();
    if (d()->delegate) {
        auto keep = retainView(this);
        d()->delegate->mapViewRegionDidChange(*this);
    }
}

CoordinateRegion MapView::regionThatFits(CoordinateRegion region) const {
    // An empty span comes back unchanged.
    if (!(region.span.latitudeDelta > 0) || !(region.span.longitudeDelta > 0))
        return region;
    const auto size = d()->viewSize();
    // A whole level, so that tiles show at their own size and stay sharp.
    const double zoom = std::floor(zoomToFit(region, size) + 1e-9);
    return regionAt(region.center, zoom, size);
}

void MapView::setCenterCoordinate(Coordinate center, bool animated) {
    // Keeps the current zoom and goes through setRegion, so the pins move and the delegate hears
    // of it.
    setRegion(regionAt(center, d()->zoom, d()->viewSize()), animated);
}

void MapView::setShowsUserLocation(bool shows) {
    Data* data = d();
    data->showsUser = shows;
    // Turning it off destroys the source but keeps the last position; painting checks showsUser,
    // so the dot is hidden. Turning it on again makes a new source only when none exists and
    // positioning is enabled.
    if (!shows) {
        data->positions.reset();
    } else if (!data->positions && g_positioningEnabled) {
        // The system's source (a location service, a GPS device); none means
        // no dot and no message. Its errors only mean no position yet.
        data->positions.reset(makePositionSource());
        if (data->positions) {
            // Both connections use the source as their context, so they end when the source is
            // destroyed; invalid fixes are ignored.
            QObject::connect(data->positions.get(), &QGeoPositionInfoSource::positionUpdated,
                             data->positions.get(), [data](const QGeoPositionInfo& info) {
                                 if (!info.isValid() || !info.coordinate().isValid())
                                     return;
                                 data->user = Coordinate{info.coordinate().latitude(), info.coordinate().longitude()};
                                 data->update();
                             });
            QObject::connect(data->positions.get(), &QGeoPositionInfoSource::errorOccurred,
                             data->positions.get(), [](QGeoPositionInfoSource::Error error) {
                                 logf("position source: error {}", static_cast<int>(error));
                             });
            data->positions->startUpdates();
        }
    }
    data->update();
}

bool MapView::showsUserLocation() const {
    return d()->showsUser;
}

std::optional<Coordinate> MapView::userLocation() const {
    return d()->user;
}

void MapView::setUserLocation(Coordinate location) {
    // Sets the position directly; a running source will overwrite it with its next fix.
    d()->user = location;
    d()->update();
}

void MapView::clearUserLocation() {
    d()->user.reset();
    d()->update();
}

Point MapView::convertCoordinateToPoint(Coordinate c) const {
    // Both conversions measure from the top-left corner at the current zoom, so each is the
    // inverse of the other.
    const auto origin = d()->topLeft(d()->zoom);
    const auto p = tilemath::project(c, d()->zoom);
    return {p.x - origin.x, p.y - origin.y};
}

Coordinate MapView::convertPointToCoordinate(Point p) const {
    const auto origin = d()->topLeft(d()->zoom);
    return tilemath::unproject({origin.x + p.x, origin.y + p.y}, d()->zoom);
}

void MapView::addPinFor(const std::shared_ptr<PointAnnotation>& annotation) {
    std::shared_ptr<PinAnnotationView> pin;
    // The delegate may supply the pin's view; without one, or when it returns none, a default pin
    // that can show a callout is made.
    if (d()->delegate) {
        auto keep = retainView(this);
        pin = d()->delegate->mapViewViewForAnnotation(*this, annotation);
    }
    if (!pin) {
        pin = PinAnnotationView::create(annotation);
        pin->setCanShowCallout(true);
    }
    std::weak_ptr<PointAnnotation> weak = annotation;
    // The tap handler holds the annotation weakly, so a pin never keeps its annotation alive.
    // Adding the same annotation twice adds a second pin.
    pin->addTapHandler(1, [this, weak](Point) {
        if (auto a = weak.lock())
            selectAnnotation(a);
    });
    d()->pins.push_back({annotation, pin});
    addSubview(pin);
    auto p = convertCoordinateToPoint(annotation->coordinate);
    const Rect target{p.x - 8, p.y - PinAnnotationView::kHeight, PinAnnotationView::kWidth,
                      PinAnnotationView::kHeight};
    if (!pin->animatesDrop()) {
        pin->setFrame(target);
        return;
    }
    // A dropping pin starts 200 points above its place and falls there in 0.3 s, easing in.
    pin->setFrame({target.x, target.y - 200, target.width, target.height});
    View::animate(
        0.3, [&] { pin->setFrame(target); }, {}, AnimationCurve::EaseIn);
}

void MapView::placePins() {
    for (auto& pin : d()->pins) {
        auto p = convertCoordinateToPoint(pin.annotation->coordinate);
        pin.view->setFrame({p.x - 8, p.y - PinAnnotationView::kHeight, PinAnnotationView::kWidth,
                            PinAnnotationView::kHeight});
    }
    // The callout is centred over the selected coordinate, 2 points above the pin's head.
    if (d()->callout && d()->selected) {
        auto p = convertCoordinateToPoint(d()->selected->coordinate);
        auto f = d()->callout->frame();
        d()->callout->setFrame(
            {p.x - f.width / 2, p.y - PinAnnotationView::kHeight - f.height - 2, f.width, f.height});
    }
}

void MapView::layoutSubviews() {
    // Nothing to place when there are no pins and no callout.
    if (d()->pins.empty() && !d()->callout)
        return;
    placePins();
}

void MapView::addAnnotation(std::shared_ptr<PointAnnotation> annotation) {
    // A null annotation is ignored.
    if (!annotation)
        return;
    addPinFor(annotation);
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations) {
    for (auto& a : annotations)
        addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<PointAnnotation>& annotation) {
    auto& pins = d()->pins;
    // Removes every pin for this annotation, duplicates included, and closes the callout when it
    // was the selected one.
    for (auto it = pins.begin(); it != pins.end();) {
        if (it->annotation != annotation) {
            ++it;
            continue;
        }
        it->view->removeFromSuperview();
        it = pins.erase(it);
    }
    if (d()->selected == annotation)
        deselectAnnotation();
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations) {
    // Iterates over a copy, so a caller's vector that changes during removal cannot disturb the
    // loop.
    for (auto& a : std::vector(annotations))
        removeAnnotation(a);
}

std::vector<std::shared_ptr<PointAnnotation>> MapView::annotations() const {
    std::vector<std::shared_ptr<PointAnnotation>> out;
    for (auto& pin : d()->pins)
        out.push_back(pin.annotation);
    return out;
}

std::shared_ptr<PinAnnotationView>
MapView::viewForAnnotation(const std::shared_ptr<PointAnnotation>& annotation) const {
    for (auto& pin : d()->pins) {
        if (pin.annotation == annotation)
            return pin.view;
    }
    return nullptr;
}

void MapView::selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool) {
    // An annotation without a pin is ignored. Any earlier selection is closed first, so selecting
    // the same one again rebuilds its callout.
    auto pin = viewForAnnotation(annotation);
    if (!pin)
        return;
    auto keep = retainView(this);
    deselectAnnotation();
    d()->selected = annotation;
    // A callout opens only when the pin allows one and the title is not empty; the delegate hears
    // of the selection either way.
    if (pin->canShowCallout() && !annotation->title.empty()) {
        d()->callout = makeCallout(*annotation, pin->rightCalloutAccessoryView());
        addSubview(d()->callout);
        placePins();
    }
    if (d()->delegate)
        d()->delegate->mapViewDidSelectAnnotationView(*this, *pin);
}

void MapView::deselectAnnotation() {
    // Clears the selection and removes the callout; the delegate is not told.
    d()->selected.reset();
    if (d()->callout) {
        d()->callout->removeFromSuperview();
        d()->callout.reset();
    }
}

std::shared_ptr<PointAnnotation> MapView::selectedAnnotation() const {
    return d()->selected;
}

std::shared_ptr<View> MapView::calloutView() const {
    return d()->callout;
}

// --- manager ------------------------------------------------------------------------------

namespace {

bool& mapStarted() {
    static bool started = false;
    return started;
}

} // namespace

bool MapManager::start(const std::string& key) {
    // Only a key of exactly 40 characters made of digits and upper-case A-F counts; lower-case
    // letters fail. Each call replaces the earlier result, so a bad key after a good one stops the
    // manager.
    const bool valid = key.size() == 40 && std::all_of(key.begin(), key.end(), [](char c) {
                           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
                       });
    mapStarted() = valid;
    return valid;
}

bool MapManager::isStarted() {
    return mapStarted();
}

// --- place search ---------------------------------------------------------------------------

namespace {

std::mutex& serviceMutex() {
    static std::mutex m;
    return m;
}

std::string& serviceAddress() {
    static std::string url;
    return url;
}

std::optional<double> degrees(const QJsonValue& value, double limit) {
    // Takes a JSON number or a numeric string, so " 30.5 " reads 30.5; anything else, a value that
    // is not finite, or one beyond the limit (a latitude of 91) gives no value.
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number) || std::abs(number) > limit)
        return std::nullopt;
    return number;
}

} // namespace

// Gives no value only when the body is not valid JSON or not an array; an empty array gives an
// empty list, and items without usable coordinates or a name are skipped.
std::optional<std::vector<Place>> parseGeocodingAnswer(const std::string& body) {
    QJsonParseError error;
    auto json = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray())
        return std::nullopt;
    std::vector<Place> places;
    for (const auto& item : json.array()) {
        if (!item.isObject())
            continue;
        auto object = item.toObject();
        auto latitude = degrees(object.value("lat"), 90);
        auto longitude = degrees(object.value("lon"), 180);
        if (!latitude || !longitude)
            continue;
        QString display = object.value("display_name").toString().trimmed();
        QString name = object.value("name").toString().trimmed();
        if (name.isEmpty()) {
            // "鼓楼, 兴庆区解放街10号, 银川": the name comes first.
            name = display.section(QRegularExpression("[,，]"), 0, 0).trimmed();
        }
        if (name.isEmpty())
            continue;
        places.push_back(Place{fromQString(name), fromQString(display), {*latitude, *longitude}});
    }
    return places;
}

struct MapSearch::Impl {
    MapSearch* owner{nullptr};
    MapSearchDelegate* delegate{nullptr};
    std::shared_ptr<HttpRequest> request;
};

void MapSearch::setServiceUrl(const std::string& url) {
    std::lock_guard lock(serviceMutex());
    serviceAddress() = url;
}

std::string MapSearch::serviceUrl() {
    std::lock_guard lock(serviceMutex());
    return serviceAddress();
}

// Impl is shared so that request callbacks can hold it weakly; the destructor detaches the request
// and clears owner, so an answer arriving later reports nothing.
MapSearch::MapSearch(MapSearchDelegate* delegate) : m_impl(std::make_shared<Impl>()) {
    m_impl->owner = this;
    m_impl->delegate = delegate;
}

MapSearch::~MapSearch() {
    if (m_impl->request)
        m_impl->request->detach();
    m_impl->owner = nullptr;
}

void MapSearch::setDelegate(MapSearchDelegate* delegate) {
    m_impl->delegate = delegate;
}

bool MapSearch::poiSearchInCity(const std::string& city, const std::string& keyword, int pageIndex) {
    const std::string address = serviceUrl();
    // No search without a service address or a keyword. A new search detaches the previous
    // request, so only the newest one reports.
    if (address.empty() || keyword.empty())
        return false;
    if (m_impl->request)
        m_impl->request->detach();
    // Pages are 0..4. The geocoder is asked for every page up to the one wanted and the earlier
    // ones are dropped: for a page size of 10, page 2 asks for 30 places and reports the last 10.
    const int page = std::clamp(pageIndex, 0, 4);
    HttpRequestSpec spec;
    // Open geocoders take the city as the last part of the free-form query.
    spec.url = address + (address.find('?') == std::string::npos ? "?" : "&") +
               "q=" + urlEncode(city.empty() ? keyword : keyword + ", " + city) +
               "&format=jsonv2&limit=" + std::to_string(kPageSize * (page + 1)) + "&accept-language=zh";
    spec.headers.emplace_back("Accept", "application/json");
    std::weak_ptr<Impl> weak = m_impl;
    auto report = [weak](const std::vector<PoiResultGroup>& groups, int error) {
        auto impl = weak.lock();
        if (!impl || !impl->owner || !impl->delegate)
            return;
        impl->delegate->mapSearchDidGetPoiResult(*impl->owner, groups, error);
    };
    HttpRequest::Callbacks callbacks;
    callbacks.finished = [report, page](const HttpResponse& response) {
        // A status other than 200, or a body that does not parse, reports an empty list: a 4xx
        // status counts as refused, anything else as no answer. Success always reports one group,
        // which may be empty.
        auto places = response.status == 200 ? parseGeocodingAnswer(response.body) : std::nullopt;
        if (!places) {
            logf("place search: the geocoder answered {}: {}", response.status, response.body.substr(0, 200));
            report({}, response.status >= 400 && response.status < 500 ? kErrorRefused : kErrorNoAnswer);
            return;
        }
        PoiResultGroup group;
        const std::size_t skip = static_cast<std::size_t>(page) * kPageSize;
        if (places->size() > skip)
            group.places.assign(places->begin() + static_cast<std::ptrdiff_t>(skip), places->end());
        report({group}, kErrorNone);
    };
    // A transport failure carries no usable status, so it always reports no answer.
    callbacks.failed = [report](const HttpResponse& response) {
        logf("place search failed: {}", response.errorText);
        report({}, kErrorNoAnswer);
    };
    m_impl->request = HttpRequest::create(spec, callbacks);
    m_impl->request->start();
    return true;
}

} // namespace platform::ui
