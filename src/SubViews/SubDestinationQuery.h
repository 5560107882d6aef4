// The place search page of the Inquire tab ("地点查询"): the rider types a
// place name, the map shows the places found as red pins, and the car button
// of a pin's callout, or a double tap anywhere on the map, asks the server for
// the bus stations within 500 m of that point, shown as green pins. The page
// shows either its input area or the map, never both; the search icon on the
// map goes back to the input area.
//
//   page->placeField().setText("公园");
//   page->btnQueryClick(); // the map with a red pin per park
#pragma once

#include "Classes/ViewController.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui

class SubDestinationQuery : public ViewController,
                            public platform::ui::MapViewDelegate,
                            public platform::ui::MapSearchDelegate,
                            public platform::ui::TextFieldDelegate,
                            public WebServiceDelegate {
public:
    // Where place searches are made, and the region the map opens on: the
    // whole of the city.
    static constexpr const char* kCity = "银川";
    static constexpr platform::ui::CoordinateRegion kCityRegion{{38.4643, 106.218}, {0.05, 0.1035}};
    static constexpr const char* kRadius = "500";

    SubDestinationQuery();
    ~SubDestinationQuery() override;
    SubDestinationQuery(const SubDestinationQuery&) = delete;
    SubDestinationQuery& operator=(const SubDestinationQuery&) = delete;

    // Dismisses the keyboard.
    void clearKey();
    // True hides the input area and shows the map; false the reverse.
    void sethide(bool hide);
    // The search button: a non-empty name is searched for in the city, on the map.
    void btnQueryClick();
    // The search icon on the map: back to the input area; the pins stay until the next search.
    void btnSearchIconClick();
    // Asks for the stations near the current point.
    void getNearStationQuery();

    platform::ui::TextField& placeField();
    platform::ui::Button& queryButton();
    platform::ui::Button& searchIconButton();
    platform::ui::MapView& mapView();
    bool inputShown() const;
    int countPoint() const { return CountPoint; }
    int requestKind() const { return m_nRequestAntion; }
    platform::ui::Coordinate current() const { return currentPoint; }

    // --- delegates ---
    std::shared_ptr<platform::ui::PinAnnotationView>
    mapViewViewForAnnotation(platform::ui::MapView& map,
                             const std::shared_ptr<platform::ui::PointAnnotation>& annotation) override;
    void mapViewDidSelectAnnotationView(platform::ui::MapView& map, platform::ui::PinAnnotationView& pin) override;
    void mapSearchDidGetPoiResult(platform::ui::MapSearch& search,
                                  const std::vector<platform::ui::PoiResultGroup>& groups, int error) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    std::shared_ptr<platform::ui::TextField> textField;
    std::shared_ptr<platform::ui::Button> Query;
    std::shared_ptr<platform::ui::ImageView> bg_image;
    std::unique_ptr<platform::ui::MapSearch> _search;
    std::shared_ptr<platform::ui::MapView> _mapView;
    int CountPoint{0};
    int m_nRequestAntion{0}; // 0: place pins (red, with a car button); 1: station pins (green)
    platform::ui::Coordinate currentPoint;
    std::shared_ptr<platform::ui::Button> m_btnSearchIcon;
    WebServiceRequests m_requests;
};
