/*
 * Runs the Home tab. kTabs ties each strip title to an x position, a page index from 1 to 5 and a
 * page frame. viewDidLoad builds the strip with the first button selected, and buttonAction maps a
 * tapped title to its index and calls showWindow. pageView makes each page on first request and
 * keeps it, and showWindow fades the old page out and the new one in over kFadeSeconds.
 */
#include "TabViews/TabHomeViewController.h"

#include "SubViews/PlaceholderPages.h"
#include "SubViews/SubHomeBus.h"
#include "SubViews/SubHomeHot.h"
#include "SubViews/SubHomeLost.h"
#include "SubViews/SubHomeNearby.h"
#include "SubViews/SubHomeSystem.h"
#include "TabViews/TabStrip.h"

using namespace platform::ui;

namespace {

struct HomeTab {
    const char* title;
    double x;
    int index;
    Rect frame;
};

// Buttons sit 100 apart from x = 2; only the 热门 page gets the taller 275 frame.
constexpr HomeTab kTabs[] = {
    {"热门", 2, 1, {5, 85, 310, 275}},       {"周边", 102, 2, {5, 85, 310, 245}},
    {"交通公告", 202, 3, {5, 85, 310, 245}}, {"失物招领", 302, 4, {5, 85, 310, 245}},
    {"系统公告", 402, 5, {5, 85, 310, 245}},
};

constexpr double kFadeSeconds = 1.0;
// Handed unchanged to SubHomeHot's constructor.
constexpr int kHotPageNumber = 3;

} // namespace

TabHomeViewController::TabHomeViewController() = default;
TabHomeViewController::~TabHomeViewController() = default;

void TabHomeViewController::viewDidLoad() {
    auto page = view();
    page->setBackgroundColor(Color::clear());
    m_scrollView = TabStrip::makeStrip(Rect{0, 0, 320, 40}, Size{500, 40});
    page->addSubview(m_scrollView);
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        auto button = TabStrip::addTabButton(*m_scrollView, kTabs[i].x, kTabs[i].title, i == 0);
        button->setAction([this](Button& b) { buttonAction(b); });
        if (i == 0)
            m_lastButton = button.get();
    }
    m_nIndex = 1;
    showWindow(1);
}

void TabHomeViewController::buttonAction(Button& button) {
    if (&button == m_lastButton)
        return;
    if (m_lastButton)
        TabStrip::setSelected(*m_lastButton, false);
    TabStrip::setSelected(button, true);
    m_lastButton = &button;
    for (auto& tab : kTabs) {
        // A title that matches no entry leaves m_nIndex as it was, so the previous index is shown
        // again.
        if (button.currentTitle() == tab.title)
            m_nIndex = tab.index;
    }
    // Scrolls the strip so the tapped button, 96 wide, is in view.
    m_scrollView->scrollRectToVisible(Rect{button.frame().x, 0, 96, 38}, true);
    showWindow(m_nIndex);
}

std::shared_ptr<View> TabHomeViewController::pageView(int index) {
    // Creates the page with factory only when the slot is empty, then returns its view. The
    // unique_ptr slot keeps the page for later calls.
    auto make = [](auto& page, auto factory) {
        if (!page)
            page = factory();
        return page->view();
    };
    switch (index) {
    case 1:
        return make(m_subHot, [] { return std::make_unique<SubHomeHot>(kHotPageNumber); });
    case 2:
        return make(m_subNearby, [] { return std::make_unique<SubHomeNearby>(); });
    case 3:
        return make(m_subBus, [] { return std::make_unique<SubHomeBus>(); });
    case 4:
        return make(m_subLost, [] { return std::make_unique<SubHomeLost>(); });
    case 5:
        return make(m_subSystem, [] { return std::make_unique<SubHomeSystem>(); });
    default:
        return nullptr;
    }
}

void TabHomeViewController::showWindow(int index) {
    // The page shown fades out and stays, invisible.
    if (m_lastView) {
        auto old = m_lastView;
        View::animate(kFadeSeconds, [old] { old->setAlpha(0.0); });
        m_lastView = nullptr;
    }
    auto page = pageView(index);
    if (!page)
        return;
    // The page's frame comes from the kTabs entry with that index.
    for (auto& tab : kTabs) {
        if (tab.index == index)
            page->setFrame(tab.frame);
    }
    // The page is added to the view on every show, not only the first.
    view()->addSubview(page);
    m_lastView = page;
    // A returning page fades in from the alpha 0 its fade-out left. The completion unhides it if
    // it is hidden.
    View::animate(
        kFadeSeconds, [page] { page->setAlpha(1.0); },
        [page](bool) {
            if (page->isHidden())
                page->setHidden(false);
        });
}

ScrollView& TabHomeViewController::strip() {
    view();
    return *m_scrollView;
}
