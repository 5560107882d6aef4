/*
 * Builds the notice reading page: loadView lays out a title label, a back button and an HTML view,
 * and viewDidLoad fills them and limits what the HTML may load. The controller is the HTML view's
 * delegate, so every navigation passes through webViewShouldStartLoad, and the destructor clears
 * that link again. buttonPressed takes the page off the screen and then tells the opener.
 */
#include "DetailViews/ShowNewsViewController.h"

#include "Helper/Common/AppConfig.h"
#include "Helper/WebService/WebURL.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform::ui;

ShowNewsViewController::ShowNewsViewController(ShowNewsDelegate* opener, std::string title,
                                               std::string content)
    : m_delegate(opener), m_strTitle(std::move(title)), m_strContent(std::move(content)) {}

ShowNewsViewController::~ShowNewsViewController() {
    // m_webView is null when the view never loaded; otherwise its delegate is cleared so the view
    // cannot call back into a destroyed controller.
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

std::shared_ptr<View> ShowNewsViewController::loadView() {
    // 245 high: a 38-point title band above the 207-point HTML area.
    auto view = View::create(Rect{0, 0, 310, 245});
    m_labelTitle = Label::create(Rect{8, 4, 236, 30});
    m_labelTitle->setFont(Font::boldSystemFont(16));
    m_labelTitle->setAdjustsFontSizeToFitWidth(true, 11);
    view->addSubview(m_labelTitle);
    m_btnBack = Button::create(Rect{250, 5, 54, 28});
    m_btnBack->setTitle("返回");
    m_btnBack->setTitleColor(Color::systemBlue());
    m_btnBack->setBorder(1, Color::systemBlue());
    m_btnBack->setCornerRadius(5);
    m_btnBack->setAction([this] { buttonPressed(); });
    view->addSubview(m_btnBack);
    m_webView = HtmlView::create(Rect{0, 38, 310, 207});
    view->addSubview(m_webView);
    return view;
}

void ShowNewsViewController::viewDidLoad() {
    // The list page's own pale panel shows through.
    view()->setBackgroundColor(Color::clear());
    m_labelTitle->setBackgroundColor(Color::clear());
    m_btnBack->setBackgroundColor(Color::clear());
    m_webView->setBackgroundColor(Color::clear());
    m_webView->setOpaque(false);
    m_webView->setDelegate(this);
    // Set before the markup is loaded below, so the first load already keeps to these origins.
    m_webView->restrictResources(allowedPictureOrigins());
    m_labelTitle->setText(m_strTitle);
    m_webView->loadHTMLString(m_strContent);
}

std::vector<std::string> ShowNewsViewController::allowedPictureOrigins() {
    const auto& config = AppConfig::shared();
    std::vector<std::string> origins{config.officialUrl, config.backupUrl, config.interactUrl};
    // An empty WebURLString means no server is chosen, and it is left out rather than added as an
    // empty origin.
    if (!WebURLString().empty())
        origins.push_back(WebURLString());
    return origins;
}

bool ShowNewsViewController::webViewShouldStartLoad(HtmlView&, const UrlRequest& request,
                                                    NavigationType type) {
    // Loading the page's own markup is the only other navigation there is.
    if (type != NavigationType::LinkClicked)
        return true;
    // Approved links go to the system browser; javascript:, file:, mail and
    // phone addresses in a notice go nowhere.
    return request.scheme == "http" || request.scheme == "https";
}

void ShowNewsViewController::buttonPressed() {
    // Checks isViewLoaded, because calling view() would load a page only to remove it.
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (m_delegate)
        m_delegate->doWithReturn();
}

HtmlView& ShowNewsViewController::webView() {
    // view() loads the page on first use, so the widget exists even before the page is shown.
    view();
    return *m_webView;
}

Label& ShowNewsViewController::titleLabel() {
    view();
    return *m_labelTitle;
}

Button& ShowNewsViewController::backButton() {
    view();
    return *m_btnBack;
}
