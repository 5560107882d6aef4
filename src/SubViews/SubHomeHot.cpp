/*
 * Builds the picture wall in two phases. viewDidLoad asks ShopManager for the wall, and
 * getNumSuccess takes each page's entry count and lays out an outer paging view holding one
 * vertical scroll view per page, with blank buttons and hidden captions. getPicWallSuccess then
 * fills the first page. Other pictures load through loadItem when the outer view rests on a page
 * or a page's own view rests on some rows. One running index over all pages addresses the shop
 * items, m_buttons and m_captions alike.
 */
#include "SubViews/SubHomeHot.h"

#include "Helper/Common/MyHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressOverlay.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

SubHomeHot::SubHomeHot(int crruPage) : m_crruPage(crruPage) {}

SubHomeHot::~SubHomeHot() {
    // The pages and the outer view may outlive this controller, so their delegate pointers to it
    // are cleared.
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
    for (auto& page : m_pages)
        page->setDelegate(nullptr);
}

std::shared_ptr<View> SubHomeHot::loadView() {
    auto view = View::create(Rect{0, 0, kWidth, kHeight});
    view->setBackgroundColor(Color::clear());
    m_scrollView = ScrollView::create(Rect{0, 0, kWidth, kHeight});
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsScrollIndicators(false);
    m_scrollView->setDelegate(this);
    view->addSubview(m_scrollView);
    m_pageControl = PageControl::create(Rect{136, 270, 38, 36});
    m_pageControl->setHidesForSinglePage(true);
    // A tap on the page control scrolls to the chosen page through showPage.
    m_pageControl->setOnPageChanged([this](PageControl& control) { showPage(control.currentPage()); });
    view->addSubview(m_pageControl);
    return view;
}

void SubHomeHot::viewDidLoad() {
    // The page number given at construction reaches the shop manager before the wall is requested.
    ShopManager::getInstance().setCurrPic(m_crruPage);
    askForWall();
}

void SubHomeHot::askForWall() {
    auto& manager = ShopManager::getInstance();
    // The manager answers through this page's ShopManagerDelegate methods, so the delegate is set
    // on every request, retries included.
    manager.setDelegate(this);
    manager.getPicWall(MyHelper::getUserId().value_or(""));
}

void SubHomeHot::getNumSuccess(const std::vector<int>& pageSizes) {
    // view() makes sure the outer view and page control exist; any earlier layout is torn down so
    // a second answer starts over.
    view();
    for (auto& page : m_pages) {
        page->setDelegate(nullptr);
        page->removeFromSuperview();
    }
    m_pages.clear();
    m_buttons.clear();
    m_captions.clear();
    m_pageSizes = pageSizes;

    const int pageCount = static_cast<int>(pageSizes.size());
    m_scrollView->setContentSize(Size{pageCount * kWidth, kHeight});
    m_scrollView->setContentOffset(Point{0, 0});
    m_pageControl->setNumberOfPages(pageCount);
    m_pageControl->setCurrentPage(0);
    // A single page shows no control; zero pages leave an empty outer view.
    m_pageControl->setHidden(pageCount <= 1);

    // The tag runs on across pages: with sizes {3, 2}, page 1's buttons get tags 3 and 4.
    int tag = 0;
    for (int i = 0; i < pageCount; ++i) {
        const int n = pageSizes[static_cast<size_t>(i)];
        auto page = ScrollView::create(Rect{kWidth * i, 0, kWidth, kHeight});
        // Two buttons fit in each 120-point row, rounded up, so 5 entries need 3 rows and a height
        // of 360.
        page->setContentSize(Size{kWidth, 120.0 * ((n + 1) / 2)});
        page->setShowsScrollIndicators(false);
        page->setDelegate(this);
        m_scrollView->addSubview(page);
        m_pages.push_back(page);
        for (int j = 0; j < n; ++j) {
            // Column j % 2 sits at x 25 or 155, and row j / 2 at y 9 plus 120 per row; entry 3 is
            // at (155, 129).
            auto button = Button::create(Rect{25.0 + 130 * (j % 2), 9.0 + 120 * (j / 2), 123, 112});
            button->setTitle("");
            button->setBackgroundColor(Color{1, 1, 1, 0.35});
            button->setTag(tag);
            button->setAction([this, tag] { buttonClick(tag); });
            auto caption = Label::create(Rect{0, 92, 123, 20});
            caption->setTextColor(Color::white());
            caption->setBackgroundColor(Color{0, 0, 0, 0.5});
            caption->setTextAlignment(TextAlignment::Center);
            caption->setAdjustsFontSizeToFitWidth(true, 8);
            caption->setHidden(true);
            button->addSubview(caption);
            page->addSubview(button);
            m_buttons.push_back(button);
            m_captions.push_back(caption);
            ++tag;
        }
    }
    ProgressOverlay::hide(*m_scrollView);
}

void SubHomeHot::getPicWallSuccess(int) {
    // Only the first page's entries load here; other pages wait for scrolling to come to rest.
    if (m_pageSizes.empty())
        return;
    for (int k = 0; k < m_pageSizes.front(); ++k)
        loadItem(k);
}

void SubHomeHot::loadItem(int index) {
    auto* item = ShopManager::getInstance().shopItemAt(static_cast<size_t>(index));
    // An entry is skipped when the manager has no item or no button exists for it.
    if (!item || index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return;
    item->getNetimage(m_buttons[static_cast<size_t>(index)]);
    auto& caption = m_captions[static_cast<size_t>(index)];
    caption->setText(item->shopName);
    // The caption shows only when the shop has a name.
    caption->setHidden(item->shopName.empty());
}

int SubHomeHot::firstEntryOfPage(int page) const {
    // Sums the sizes of earlier pages, so with {3, 2, 4} page 2 starts at entry 5; indexes past
    // the last page add nothing.
    int first = 0;
    for (int i = 0; i < page && i < static_cast<int>(m_pageSizes.size()); ++i)
        first += m_pageSizes[static_cast<size_t>(i)];
    return first;
}

void SubHomeHot::outerCameToRest(int page) {
    if (page < 0 || page >= static_cast<int>(m_pageSizes.size()))
        return;
    const int first = firstEntryOfPage(page);
    // At most the page's first six entries, its top three rows, are loaded.
    const int count = std::min(6, m_pageSizes[static_cast<size_t>(page)]);
    for (int k = 0; k < count; ++k)
        loadItem(first + k);
}

void SubHomeHot::pageCameToRest(int page) {
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return;
    // The vertical offset is truncated to whole points before the row arithmetic.
    const int y = static_cast<int>(m_pages[static_cast<size_t>(page)]->contentOffset().y);
    const int first = firstEntryOfPage(page);
    const int size = m_pageSizes[static_cast<size_t>(page)];
    // Integer divisions truncate toward zero, as the rows of the layout do.
    const int end = first + ((y + 250) / 120) * 2 + 2;
    // At y 0, k runs from 2 to 5 (rows 1 and 2); at y 240, from 4 to 9. k also stops at the page's
    // size, and a negative k is skipped.
    for (int k = ((y - 137) / 120) * 2 + 4; k < size && first + k < end; ++k) {
        if (k >= 0)
            loadItem(first + k);
    }
}

void SubHomeHot::showPage(int page) {
    if (page < 0 || page >= static_cast<int>(m_pageSizes.size()))
        return;
    // The scroll handler and outerCameToRest are called directly, as at the end of a swipe.
    m_scrollView->setContentOffset(Point{kWidth * page, 0});
    scrollViewDidScroll(*m_scrollView);
    outerCameToRest(page);
}

void SubHomeHot::scrollViewDidScroll(ScrollView& view) {
    if (&view != m_scrollView.get())
        return;
    const double w = view.frame().width;
    const double x = view.contentOffset().x;
    // This rounds to the nearest page: with width 310, an offset of 154 gives floor(-1/310)+1 = 0,
    // and 155 gives floor(0)+1 = 1.
    m_pageControl->setCurrentPage(static_cast<int>(std::floor((x - w / 2) / w)) + 1);
}

void SubHomeHot::scrollViewDidEndDecelerating(ScrollView& view) {
    // The outer view and every page share this delegate, so the view is matched to tell which one
    // came to rest.
    if (&view == m_scrollView.get()) {
        const double w = view.frame().width;
        // lround picks the page whose start is nearest the offset.
        outerCameToRest(static_cast<int>(std::lround(view.contentOffset().x / w)));
        return;
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].get() == &view)
            pageCameToRest(static_cast<int>(i));
    }
}

void SubHomeHot::scrollViewDidEndDraggingWillDecelerate(ScrollView& view, bool decelerate) {
    // A drag released without momentum counts as coming to rest now; otherwise the end of
    // deceleration reports it.
    if (!decelerate)
        scrollViewDidEndDecelerating(view);
}

void SubHomeHot::buttonClick(int index) {
    // The index is the button's running tag across all pages.
    auto* item = ShopManager::getInstance().getShopItem(static_cast<size_t>(index));
    if (!item)
        return;
    auto& manager = ShopManager::getInstance();
    // getScriptSuccess receives the answer, so this page takes back the manager's delegate.
    manager.setDelegate(this);
    manager.getScriptExtrCode(MyHelper::getUserId().value_or(""), item->extrCode);
}

void SubHomeHot::getScriptSuccess(const ScriptItem& item) {
    ShopManager::getInstance().goScript(item);
}

void SubHomeHot::getPicWallFailed() {
    // The alert is kept in m_retryAlert so it stays alive while shown, with this page as its
    // delegate.
    m_retryAlert = AlertView::create("失败", "获取优惠信息失败，是否重试？", this, "取消", {"重试"});
    m_retryAlert->show();
}

void SubHomeHot::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Any button but cancel asks for the whole wall again, and its answer lays out the pages anew.
    if (index != alert.cancelButtonIndex())
        askForWall();
}
