// The line detail screen: the stations of a line in each direction as a
// strip of columns, with the times of the first and last vehicle. Tapping a
// column opens the station menu, tapping the title the line menu.
//
//   auto screen = std::make_unique<ShowLineViewController>(this, "K1");
//   page->addSubview(screen->view()); // the route is asked for at once
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowLineDelegate.h"
#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/AlertView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
class ScrollView;
} // namespace platform::ui

class ShowLineViewController : public ViewController,
                               public WebServiceDelegate,
                               public platform::ui::ActionSheetDelegate {
public:
    // A screen for the line; the delegate is not owned.
    ShowLineViewController(ShowLineDelegate* delegate, std::string line);
    ~ShowLineViewController() override;
    ShowLineViewController(const ShowLineViewController&) = delete;
    ShowLineViewController& operator=(const ShowLineViewController&) = delete;

    static constexpr platform::ui::Rect kFrame{0, 0, 310, 292};

    // Removes the screen and tells the delegate (once).
    void closeAction();
    void btnUpClick();
    void btnDownClick();
    // The title button: the line menu for the text before the first space.
    void titleClick();

    // --- WebServiceDelegate -----------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;
    // --- the station and line menus ------------------------------------------------
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    const std::string& line() const { return m_strTitle; }
    bool isClosed() const { return m_bClosed; }
    bool isDown() const { return m_bDown; }
    // Whether the route has been read (or has failed).
    bool hasAnswer() const { return m_bAnswered; }
    const std::vector<std::string>& upStations() const { return m_upArray; }
    const std::vector<std::string>& downStations() const { return m_downArray; }
    platform::ui::Button& titleButton();
    platform::ui::Label& stationLabel();
    platform::ui::Label& startLabel();
    platform::ui::Label& stopLabel();
    platform::ui::Button& backButton();
    platform::ui::Button& upButton();
    platform::ui::Button& downButton();
    platform::ui::ScrollView& strip();
    // The station columns, left to right.
    std::vector<std::shared_ptr<platform::ui::Button>> stationButtons() const;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void readRoute(const SoapResult& result);
    void showFailure();
    void selectDirection(bool down);
    void drawStrip();
    void stationClick(const platform::ui::Button& column);

    std::shared_ptr<platform::ui::Button> m_labelTitle;
    std::shared_ptr<platform::ui::Label> m_labelStation;
    std::shared_ptr<platform::ui::Label> m_labelStart;
    std::shared_ptr<platform::ui::Label> m_labelStop;
    std::shared_ptr<platform::ui::Button> m_btnBack;
    std::shared_ptr<platform::ui::Button> m_btnUp;
    std::shared_ptr<platform::ui::Button> m_btnDown;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    bool m_bDown{false};
    std::string m_strTitle;
    std::vector<std::string> m_upArray;
    std::vector<std::string> m_downArray;
    ShowLineDelegate* m_delegate{nullptr};

    WebServiceRequests m_requests;
    std::shared_ptr<platform::ui::ActionSheet> m_menu;
    bool m_bClosed{false};
    bool m_bAnswered{false};
};
