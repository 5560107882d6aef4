/*
 * Shows one NewsManager feed in a rounded, translucent table panel. viewDidLoad wires the table to
 * this page and puts a pull-to-refresh header just above the table's top. It then asks the manager
 * for the feed without refresh and reloads the table. A drag released past the header's threshold
 * asks again with refresh. Each of the manager's three success callbacks reloads the table only
 * when its feed is this page's. Tapping a notice lays a reading view over the table's frame and
 * hides the table until doWithReturn.
 */
#include "SubViews/NewsListPage.h"

#include "platform/ui/CDRefreshView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

NewsListPage::NewsListPage(uint32_t feed) : m_feed(feed) {}

NewsListPage::~NewsListPage() {
    // The table is held by shared pointer, so its data source and delegate are cleared to leave it
    // no pointer to this page.
    if (m_tableCenter) {
        m_tableCenter->setDataSource(nullptr);
        m_tableCenter->setDelegate(nullptr);
    }
}

std::shared_ptr<View> NewsListPage::loadView() {
    auto view = View::create(Rect{0, 0, 310, 245});
    view->setBackgroundColor(Color{1, 1, 1, 0.85});
    view->setCornerRadius(6);
    m_tableCenter = TableView::create(Rect{0, 0, 310, 245});
    m_tableCenter->setBackgroundColor(Color::clear());
    m_tableCenter->setRowHeight(kRowHeight);
    view->addSubview(m_tableCenter);
    return view;
}

void NewsListPage::viewDidLoad() {
    // Drops any reading page left from an earlier load of the view.
    m_showNewsView.reset();
    m_newsManager = &NewsManager::getInstance();
    m_tableCenter->setDataSource(this);
    m_tableCenter->setDelegate(this);
    // y = −kHeight places the header just above the first row, where it is seen only while the
    // list is pulled down.
    m_refreshView = CDRefreshView::create(
        Rect{0, -CDRefreshView::kHeight, m_tableCenter->frame().width, CDRefreshView::kHeight});
    m_refreshView->setBackgroundColor(Color::clear());
    m_tableCenter->addSubview(m_refreshView);
    fetch(false);
    m_tableCenter->reloadData();
}

void NewsListPage::fetch(bool refresh) {
    // The delegate is set again on every request, not once at load, because the manager is a
    // shared singleton.
    m_newsManager->setDelegate(this);
    m_newsManager->getFeed(m_feed, refresh);
}

TableView& NewsListPage::table() {
    view();
    return *m_tableCenter;
}

CDRefreshView& NewsListPage::refreshView() {
    view();
    return *m_refreshView;
}

int NewsListPage::tableViewNumberOfRows(TableView&) {
    // Before viewDidLoad, or with an empty feed, this gives one row, so the kEmptyRow hint shows.
    // A feed of 5 items gives 5 rows.
    const auto count = m_newsManager ? m_newsManager->getCount(m_feed) : 0;
    return count == 0 ? 1 : static_cast<int>(count);
}

std::shared_ptr<TableViewCell> NewsListPage::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Subtitle);
    cell->textLabel()->setFont(Font::named("Arial", 17));
    auto item = m_newsManager ? m_newsManager->getItem(m_feed, static_cast<size_t>(row)) : std::nullopt;
    // With no item for this row, the row shows the hint text, shrinking down to size 11 to fit the
    // width.
    if (!item) {
        cell->textLabel()->setText(kEmptyRow);
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true, 11);
        return cell;
    }
    cell->textLabel()->setText(item->strTitle);
    cell->detailTextLabel()->setText(item->strDetail);
    return cell;
}

void NewsListPage::tableViewDidSelectRow(TableView& table, int row) {
    // Deselects first, so even the hint row does not stay highlighted.
    table.deselectRow(row, true);
    if (row < 0)
        return;
    auto item = m_newsManager ? m_newsManager->getItem(m_feed, static_cast<size_t>(row)) : std::nullopt;
    if (!item)
        return; // the placeholder row
    // The previous reading view is taken out of the panel before its controller is replaced, or it
    // would stay on screen.
    if (m_showNewsView && m_showNewsView->isViewLoaded())
        m_showNewsView->view()->removeFromSuperview();
    m_showNewsView = std::make_unique<ShowNewsViewController>(this, item->strTitle, item->strContent);
    auto reading = m_showNewsView->view();
    // The reading view takes the table's frame and the table hides, so the notice appears where
    // the list was.
    reading->setFrame(m_tableCenter->frame());
    m_tableCenter->setHidden(true);
    view()->addSubview(reading);
}

void NewsListPage::doWithReturn() {
    m_tableCenter->setHidden(false);
}

void NewsListPage::scrollViewDidScroll(ScrollView& list) {
    if (m_refreshView)
        m_refreshView->followScroll(list);
}

void NewsListPage::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
    // Refetches only when the header reports it can start. The deceleration flag is ignored.
    if (!m_refreshView || !m_refreshView->canBeDoing())
        return;
    fetch(true);
}

void NewsListPage::feedChanged(uint32_t feed) {
    // Each success callback passes its own feed, so a page showing another feed does not reload.
    if (feed == m_feed && m_tableCenter)
        m_tableCenter->reloadData();
}
