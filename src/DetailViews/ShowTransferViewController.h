// The plan screen: the journey plans between two stations as a small HTML
// page in which every station and line is a link. Tapping a station opens the
// station menu, tapping a line the line menu.
//
//   auto screen = std::make_unique<ShowTransferViewController>(this, "鼓楼", "火车站");
//   page->addSubview(screen->view()); // the plans are asked for at once
//
// Link targets are a code character ("0" station, "1" line, "2" a station's
// alias) followed by the name, with the characters that would end or split a
// link target percent-encoded, so every name comes back whole when tapped.
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowLocationDelegate.h"
#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/HtmlView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// The plans of a getBusTransferRoute answer as the page shows them.
std::string buildTransferHtml(const SoapResult& result);
// A link target: the code character and the name, encoded for the target.
std::string transferLinkTarget(char code, const std::string& name);

class ShowTransferViewController : public ViewController,
                                   public WebServiceDelegate,
                                   public platform::ui::HtmlViewDelegate,
                                   public platform::ui::ActionSheetDelegate {
public:
    // The plans from begin to end; the delegate (the transfer page) is not owned.
    ShowTransferViewController(ShowLocationDelegate* delegate, std::string begin, std::string end);
    ~ShowTransferViewController() override;
    ShowTransferViewController(const ShowTransferViewController&) = delete;
    ShowTransferViewController& operator=(const ShowTransferViewController&) = delete;

    static constexpr platform::ui::Rect kFrame{0, 0, 310, 320};

    // The back button: the screen leaves and tells the delegate (once).
    void buttonPressed();

    // --- WebServiceDelegate -----------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;
    // --- the page -------------------------------------------------------------------
    bool webViewShouldStartLoad(platform::ui::HtmlView& view, const platform::ui::UrlRequest& request,
                                platform::ui::NavigationType type) override;
    void webViewDidFinishLoad(platform::ui::HtmlView& view) override;
    // --- the station and line menus -------------------------------------------------
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    const std::string& begin() const { return m_strBegin; }
    const std::string& end() const { return m_strEnd; }
    const std::string& htmlString() const { return m_htmlString; }
    bool isClosed() const { return m_bClosed; }
    bool hasPlans() const { return m_bHasPlans; }
    platform::ui::Label& titleLabel();
    platform::ui::Button& backButton();
    platform::ui::HtmlView& webView();

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ui::HtmlView> m_webView;
    std::shared_ptr<platform::ui::Label> m_labelTitle;
    std::shared_ptr<platform::ui::Button> m_btnBack;
    ShowLocationDelegate* m_delegate{nullptr};
    std::string m_htmlString;
    std::string m_strBegin;
    std::string m_strEnd;

    WebServiceRequests m_requests;
    std::shared_ptr<platform::ui::ActionSheet> m_menu;
    bool m_bClosed{false};
    bool m_bHasPlans{false};
};
