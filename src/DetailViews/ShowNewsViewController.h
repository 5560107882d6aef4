// The reading page of a notice: its title, a back button and the notice's
// HTML, laid where the list was. Notice HTML comes from the server, so the
// page loads nothing from the local disk and runs nothing: pictures load only
// over http(s) from the configured servers, and a tapped link opens in the
// system browser only when it is an http(s) address.
//
//   m_showNewsView = std::make_unique<ShowNewsViewController>(this, item.strTitle, item.strContent);
//   m_showNewsView->view()->setFrame(m_tableCenter->frame());
#pragma once

#include "Classes/ViewController.h"
#include "platform/ui/HtmlView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

class ShowNewsDelegate {
public:
    virtual ~ShowNewsDelegate() = default;
    virtual void doWithReturn() = 0;
};

class ShowNewsViewController : public ViewController, public platform::ui::HtmlViewDelegate {
public:
    // The opener is told doWithReturn when the page closes; it is not owned.
    ShowNewsViewController(ShowNewsDelegate* opener, std::string title, std::string content);
    ~ShowNewsViewController() override;

    // The back button: takes the page off the screen and tells the opener.
    void buttonPressed();

    bool webViewShouldStartLoad(platform::ui::HtmlView& view, const platform::ui::UrlRequest& request,
                                platform::ui::NavigationType type) override;

    // The servers a notice's pictures may come from ("http://host:port"):
    // the configured endpoints and the chosen server.
    static std::vector<std::string> allowedPictureOrigins();

    platform::ui::HtmlView& webView();
    platform::ui::Label& titleLabel();
    platform::ui::Button& backButton();
    const std::string& title() const { return m_strTitle; }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ui::HtmlView> m_webView;
    std::shared_ptr<platform::ui::Label> m_labelTitle;
    std::shared_ptr<platform::ui::Button> m_btnBack;
    ShowNewsDelegate* m_delegate{nullptr};
    std::string m_strTitle;
    std::string m_strContent;
};
