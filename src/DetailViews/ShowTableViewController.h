// The result list screen, one list in five modes: the charge points of an
// area (1), the charge records (2) and ride records (3) of an IC card, and
// the stops of a station name with their lines, leading to the line detail
// screen (4) or to the position screen (6).
//
//   m_showTableView = std::make_unique<ShowTableViewController>(this,
//   ShowTableViewController::kModeStationLines, "鼓楼"); view()->addSubview(m_showTableView->view()); // the
//   request starts as the view loads
//
// Modes 1 to 4 reload when the list is pulled down past its header; mode 1
// then fetches the area from the server instead of its cache. A tap on a
// charge point shows it on the map; a tap on a stop offers its lines.
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowLineDelegate.h"
#include "DetailViews/ShowLineViewController.h"
#include "DetailViews/ShowLocationDelegate.h"
#include "DetailViews/ShowLocationViewController.h"
#include "DetailViews/ShowTableDelegate.h"
#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class CDRefreshView;
class Label;
} // namespace platform::ui

class ShowTableViewController : public ViewController,
                                public WebServiceDelegate,
                                public ShowLineDelegate,
                                public ShowLocationDelegate,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public platform::ui::ActionSheetDelegate,
                                public platform::ui::MapViewDelegate,
                                public platform::ui::MapSearchDelegate {
public:
    static constexpr int kModeChargePoints = 1;
    static constexpr int kModeChargeRecords = 2;
    static constexpr int kModeConsumerRecords = 3;
    static constexpr int kModeStationLines = 4;
    static constexpr int kModeStationLocation = 6;

    // The city that charge points are searched for on the map.
    static constexpr const char* kSearchCity = "银川";

    // A list in the mode with its argument (area name, card number or station
    // name); the delegate is not owned.
    ShowTableViewController(ShowTableDelegate* delegate, int mode, std::string title);
    ~ShowTableViewController() override;
    ShowTableViewController(const ShowTableViewController&) = delete;
    ShowTableViewController& operator=(const ShowTableViewController&) = delete;

    static constexpr platform::ui::Rect kFrame{0, 0, 310, 292};

    // The back button: removes the screen and tells the delegate (once).
    void buttonPressed();
    // Closes the position or line detail screen the list has open, then the list.
    void closeWithNested();
    // A nested screen closed: the list, its title and back button show again.
    void doWithReturn() override;
    // Places the screen (the charge areas page gives it its own list's frame);
    // the list and the map follow its size.
    void setFrame(platform::ui::Rect frame);
    // Asks the server (or, in mode 1, the cache) again, as a pull down does.
    void reloadData(bool refresh);

    // --- WebServiceDelegate -----------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;
    // --- the list ---------------------------------------------------------------
    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;
    double tableViewHeightForRow(platform::ui::TableView& table, int row) override;
    void tableViewDidSelectRow(platform::ui::TableView& table, int row) override;
    void scrollViewDidScroll(platform::ui::ScrollView& view) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& view, bool decelerate) override;
    // --- the line choice ------------------------------------------------------------
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
    // --- the map of mode 1 -------------------------------------------------------------
    std::shared_ptr<platform::ui::PinAnnotationView>
    mapViewViewForAnnotation(platform::ui::MapView& map,
                             const std::shared_ptr<platform::ui::PointAnnotation>& annotation) override;
    void mapSearchDidGetPoiResult(platform::ui::MapSearch& search,
                                  const std::vector<platform::ui::PoiResultGroup>& groups,
                                  int error) override;

    // --- read by the pages, the tour and tests -------------------------------------------
    int mode() const { return m_nIndex; }
    const std::string& title() const { return m_strTitle; }
    bool isClosed() const { return m_bClosed; }
    const std::vector<std::string>& contents() const { return m_contentArray; }
    const std::vector<std::string>& details() const { return m_detailArray; }
    // The label and detail a row shows.
    std::string rowLabel(int row) const;
    std::string rowDetail(int row) const;
    ShowLineViewController* showLineView() const { return m_showLineView.get(); }
    ShowLocationViewController* showLocationView() const { return m_showLocationView.get(); }
    platform::ui::TableView& table();
    platform::ui::Label& titleLabel();
    platform::ui::Button& backButton();
    // Null in mode 6, which does not refresh.
    platform::ui::CDRefreshView* refreshView() const { return m_refreshView.get(); }
    // The map of mode 1 (null in the other modes).
    platform::ui::MapView* mapView() const { return _mapView.get(); }
    platform::ui::Button* mapBackButton() const { return m_btnMapBack.get(); }
    bool isMapShown() const;
    // Whether a request of the list is on its way.
    bool isLoading() const { return m_bLoading; }
    // How many answers the list has read (successful or not).
    int answersRead() const { return m_nAnswers; }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void readChargeRecords(const SoapResult& result);
    void readConsumerRecords(const SoapResult& result);
    void readStationLines(const SoapResult& result);
    void readChargePoints(const SoapResult& result);
    void showChargePoints(std::vector<std::string> points);
    void showLineChoice(int row);
    void openNested(const std::string& line);
    void searchOnMap(const std::string& text);
    void startMapSearch(const std::string& keyword);
    void hideMap();
    void setListHidden(bool hidden);

    std::shared_ptr<platform::ui::TableView> m_tableCenter;
    std::shared_ptr<platform::ui::Label> m_labelTitle;
    std::shared_ptr<platform::ui::Button> m_btnBack;
    std::unique_ptr<ShowLineViewController> m_showLineView;
    std::unique_ptr<ShowLocationViewController> m_showLocationView;
    std::string m_strTitle;
    std::vector<std::string> m_contentArray;
    std::vector<std::string> m_detailArray;
    std::shared_ptr<platform::ui::CDRefreshView> m_refreshView;
    int m_nIndex;
    int m_nSelect{-1};
    bool m_bRefresh{false};
    ShowTableDelegate* m_delegate{nullptr};
    std::unique_ptr<platform::ui::MapSearch> _search;
    std::shared_ptr<platform::ui::MapView> _mapView;
    std::shared_ptr<platform::ui::Button> m_btnMapBack;
    // The point's name, asked for when its whole text finds no place.
    std::string m_strSearchRetry;

    WebServiceRequests m_requests;
    std::shared_ptr<platform::ui::ActionSheet> m_sheet;
    bool m_bClosed{false};
    bool m_bLoading{false};
    int m_nAnswers{0};
};
