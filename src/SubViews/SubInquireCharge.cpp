/*
 * Shows one table of charge areas taken from the ChargeManager singleton, with this page as the
 * manager's delegate. viewDidLoad attaches a pull-to-refresh view and asks for the areas with
 * getChargePoint(false). A pull that ends with the refresh view ready asks again with true, and
 * getChargeAreaSuccess reloads the table either way. Choosing an area hides the table and puts a
 * charge-points ShowTableViewController in its place until doWithReturn finds it closed.
 */
#include "SubViews/SubInquireCharge.h"

#include "platform/ui/CDRefreshView.h"

using namespace platform::ui;

namespace {
constexpr Rect kListFrame{0, 0, 310, 285};
constexpr double kRowHeight = 50;
} // namespace

SubInquireCharge::SubInquireCharge() = default;

SubInquireCharge::~SubInquireCharge() {
    // The manager is cleared only while it still points at this page, so a page that has since
    // taken it over keeps its callbacks.
    if (m_chargeManager && m_chargeManager->m_delegate() == this)
        m_chargeManager->setM_delegate(nullptr);
    if (m_tableCenter) {
        m_tableCenter->setDataSource(nullptr);
        m_tableCenter->setDelegate(nullptr);
    }
}

std::shared_ptr<View> SubInquireCharge::loadView() {
    auto page = View::create(kListFrame);
    page->setBackgroundColor(Color::clear());
    m_tableCenter = TableView::create(kListFrame);
    m_tableCenter->setBackgroundColor(Color{1, 1, 1, 0.85});
    m_tableCenter->setCornerRadius(6);
    m_tableCenter->setRowHeight(kRowHeight);
    m_tableCenter->setDataSource(this);
    m_tableCenter->setDelegate(this);
    page->addSubview(m_tableCenter);
    return page;
}

void SubInquireCharge::viewDidLoad() {
    m_chargeManager = &ChargeManager::getInstance();
    m_refreshView = CDRefreshView::attachTo(*m_tableCenter);
    m_chargeManager->setM_delegate(this);
    m_chargeManager->getChargePoint(false);
    m_tableCenter->reloadData();
}

void SubInquireCharge::getChargeAreaSuccess() {
    m_tableCenter->reloadData();
}

int SubInquireCharge::tableViewNumberOfRows(TableView&) {
    // There is always at least one row, so an empty or missing manager still shows the kNoData
    // row: 0 areas give 1 row.
    return std::max(1, m_chargeManager ? m_chargeManager->getChargeCount() : 0);
}

std::shared_ptr<TableViewCell> SubInquireCharge::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Default, "ChargeAreaCell");
    cell->textLabel()->setFont(Font::named("Arial", 17));
    // An empty optional marks the no-data row, which gets no accessory and no selection highlight.
    auto area = m_chargeManager ? m_chargeManager->getChargeItem(row) : std::nullopt;
    if (!area) {
        cell->textLabel()->setText(kNoData);
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true, 10);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        return cell;
    }
    cell->textLabel()->setText(*area);
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    return cell;
}

void SubInquireCharge::tableViewDidSelectRow(TableView& table, int row) {
    table.deselectRow(row, true);
    auto area = m_chargeManager ? m_chargeManager->getChargeItem(row) : std::nullopt;
    if (!area)
        return; // the no-data row
    m_showTableView.reset();
    m_showTableView =
        std::make_unique<ShowTableViewController>(this, ShowTableViewController::kModeChargePoints, *area);
    // The list takes the table's frame and the table is hidden, so the list appears in its place.
    m_showTableView->setFrame(m_tableCenter->frame());
    m_tableCenter->setHidden(true);
    view()->addSubview(m_showTableView->view());
}

void SubInquireCharge::doWithReturn() {
    if (m_showTableView && !m_showTableView->isClosed())
        return;
    m_tableCenter->setHidden(false);
}

void SubInquireCharge::closeView() {
    if (m_showTableView)
        m_showTableView->buttonPressed();
}

void SubInquireCharge::scrollViewDidScroll(ScrollView& list) {
    if (m_refreshView)
        m_refreshView->followScroll(list);
}

void SubInquireCharge::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
    if (!m_refreshView || !m_refreshView->canBeDoing() || !m_chargeManager)
        return;
    // The delegate is set again because another page may have taken the shared manager meanwhile.
    m_chargeManager->setM_delegate(this);
    m_chargeManager->getChargePoint(true);
}

TableView& SubInquireCharge::table() {
    return view(), *m_tableCenter;
}
