// The line page of the Inquire tab ("站点线路"): one field that takes a line or
// a station name from the search popup that the root screen owns, and the
// query button that opens the line detail screen for a line or the stops of
// a station.
//
//   page->lineField().setText("k1");
//   page->btnQueryClick(); // the line detail screen for K1 opens over the page
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowLineDelegate.h"
#include "DetailViews/ShowLineViewController.h"
#include "DetailViews/ShowTableDelegate.h"
#include "DetailViews/ShowTableViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui

// Whether a text names a line: one of the named lines, or a first character that is an ASCII letter or digit.
bool isBusLineText(const std::string& text);

class SubInquireBusline : public ViewController,
                          public ShowLineDelegate,
                          public ShowTableDelegate,
                          public platform::ui::TextFieldDelegate {
public:
    SubInquireBusline();
    ~SubInquireBusline() override;
    SubInquireBusline(const SubInquireBusline&) = delete;
    SubInquireBusline& operator=(const SubInquireBusline&) = delete;

    static constexpr double kPageHeight = 245;

    // Closes the line detail screen and the result list (with the screen it has open).
    void close();
    // A child screen closed: the input widgets show again.
    void doWithReturn() override;
    // The query button.
    void btnQueryClick();
    // Opens a line detail screen for the line and hides the input widgets.
    void queryBusLine(const std::string& line);
    // The stops of a station with their lines.
    void queryBusSite(const std::string& station);

    platform::ui::TextField& lineField();
    platform::ui::Button& queryButton();
    ShowLineViewController* showLineView() const { return m_showLineView.get(); }
    ShowTableViewController* showTableView() const { return m_showTableView.get(); }
    // The station last handed to queryBusSite.
    const std::string& siteQuery() const { return m_strSiteQuery; }
    bool inputsShown() const;

    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void registerForLine();
    void setInputsHidden(bool hidden);
    void showChild(platform::ui::View& child);

    std::shared_ptr<platform::ui::ImageView> m_imageBackground;
    std::shared_ptr<platform::ui::TextField> m_edtBusLine;
    std::shared_ptr<platform::ui::Button> m_btnQueryLine;
    std::unique_ptr<ShowLineViewController> m_showLineView;
    std::unique_ptr<ShowTableViewController> m_showTableView;
    std::string m_strSiteQuery;
    platform::Observation m_getBusLineObservation;
};
