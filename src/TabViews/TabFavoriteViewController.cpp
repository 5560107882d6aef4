/*
 * Runs the Favourites tab. viewDidLoad builds a scrolling strip with the fixed 收藏夹 button,
 * registers with FavoriteManager, asks it for the list and shows the site page. Each itemsChanged
 * callback discards the category buttons and pages and rebuilds them from the manager's category
 * names and counts, which describe consecutive runs of its items. tabButtonAction and showWindow
 * share m_lastButton, m_lastView and m_nIndex to keep one button selected and one page visible.
 */
#include "TabViews/TabFavoriteViewController.h"

#include "SubViews/SubFavoritySite.h"
#include "SubViews/SubFavorityShop.h"
#include "TabViews/TabStrip.h"

using namespace platform::ui;

TabFavoriteViewController::TabFavoriteViewController() = default;

TabFavoriteViewController::~TabFavoriteViewController() {
    // Detaching the delegate leaves the manager holding no pointer to this tab once it is gone.
    if (m_favoriteManager)
        m_favoriteManager->setDelegate(nullptr);
}

std::shared_ptr<Button> TabFavoriteViewController::addTabButton(double x, const std::string& title) {
    auto button = TabStrip::addTabButton(*m_scrollView, x, title, title == "收藏夹");
    // The tag is the page index for that x. x = 2 gives (2-2+100)/100 = 1, and the category button
    // at x = 100·i+2 gives i+1, whose page is m_tableArray[i-1].
    button->setTag(static_cast<int>((x - 2 + 100) / 100));
    button->setAction([this](Button& b) { tabButtonAction(b); });
    // New buttons start transparent and fade in over one second.
    button->setAlpha(0.0);
    View::animate(1.0, [button] { button->setAlpha(1.0); });
    return button;
}

void TabFavoriteViewController::viewDidLoad() {
    auto page = view();
    page->setBackgroundColor(Color::clear());
    m_scrollView = TabStrip::makeStrip(Rect{0, 0, 320, 38}, Size{100, 38});
    page->addSubview(m_scrollView);
    m_btnSite = addTabButton(2, "收藏夹");
    // m_lastButton is a raw pointer; m_btnSite is what keeps the button alive.
    m_lastButton = m_btnSite.get();

    // Category pages come only from itemsChanged, so only the site page can be shown at this
    // point.
    m_tableArray.clear();
    m_favoriteManager = &FavoriteManager::getInstance();
    m_favoriteManager->setDelegate(this);
    m_favoriteManager->getFavoriteList();
    showWindow(1);
}

void TabFavoriteViewController::tabButtonAction(Button& button) {
    if (&button == m_lastButton)
        return;
    if (m_lastButton)
        TabStrip::setSelected(*m_lastButton, false);
    TabStrip::setSelected(button, true);
    m_lastButton = &button;
    // The site button is matched by its title, any other button by its tag.
    showWindow(button.currentTitle() == "收藏夹" ? 1 : button.tag());
}

void TabFavoriteViewController::showWindow(int index) {
    if (m_lastView)
        m_lastView->setHidden(true);
    std::shared_ptr<View> page;
    if (index == 1) {
        if (!m_subSite)
            m_subSite = std::make_unique<SubFavoritySite>();
        page = m_subSite->view();
    } else if (index >= 2 && static_cast<size_t>(index - 2) < m_tableArray.size()) {
        page = m_tableArray[index - 2]->view();
    }
    if (!page)
        return;
    m_nIndex = index;
    // Every shown page gets the same fixed frame and is added to the view on each show.
    page->setFrame(kPageFrame);
    view()->addSubview(page);
    page->setHidden(false);
    m_lastView = page;
}

void TabFavoriteViewController::itemsChanged() {
    view();
    // Read before the rebuild, since the category page now shown is about to be removed.
    bool showingCategory = m_nIndex >= 2;
    for (auto& button : m_categoryButtons)
        button->removeFromSuperview();
    m_categoryButtons.clear();
    for (auto& page : m_tableArray) {
        // isViewLoaded is checked so that no page's view is made just to remove it.
        if (page->isViewLoaded())
            page->view()->removeFromSuperview();
    }
    m_tableArray.clear();
    // The page shown went with the rebuild: fall back on "收藏夹".
    if (showingCategory) {
        // While a category was shown, the site button is reselected by hand and the site page
        // shown. When the site page was already showing, nothing here changes.
        m_lastView = nullptr;
        m_lastButton = nullptr;
        TabStrip::setSelected(*m_btnSite, true);
        m_lastButton = m_btnSite.get();
        showWindow(1);
    }

    auto& manager = FavoriteManager::getInstance();
    const auto& names = manager.EachCategoryName();
    const auto& counts = manager.EachCategory();
    // The strip has one 100-wide slot for 收藏夹 plus one per category: three names give 400 by 38.
    m_scrollView->setContentSize(Size{100.0 * (names.size() + 1), 38});
    // first is the item index where the current category's run starts.
    int first = 0;
    for (size_t i = 1; i <= names.size(); ++i) {
        m_categoryButtons.push_back(addTabButton(100.0 * i + 2, names[i - 1]));
        auto page = std::make_unique<SubFavorityShop>();
        page->view()->setHidden(true);
        page->view()->setFrame(kPageFrame);
        std::vector<FavoriteItem> items;
        // Items the manager can't return for an index are skipped, so a page may hold fewer than
        // its count.
        for (int k = 0; k < counts[i - 1]; ++k) {
            if (auto item = manager.getFavoriteItem(static_cast<size_t>(first + k)))
                items.push_back(*item);
        }
        page->reloadData(std::move(items));
        // For example, counts {2, 3} give the first page items 0–1 and the second page items 2–4.
        first += counts[i - 1];
        m_tableArray.push_back(std::move(page));
    }
}
