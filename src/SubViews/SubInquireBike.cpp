/*
 * Lays out a site field, a distance field and a query button over a background. A hidden info
 * table covers the same area, and a dimmed full-screen overlay holds the distance table. Tapping
 * the distance field opens the overlay instead of a keyboard. Picking a distance writes it into
 * the field, hides the inputs and shows the info table; tapping any info row brings the inputs
 * back. Both tables use this object as data source and delegate and are told apart by comparing
 * against distanceTable_. The query button only ever shows a nothing-found alert.
 */
#include "SubViews/SubInquireBike.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"

using namespace platform::ui;

namespace {
constexpr const char* kDistances = "500,1000,2000,5000,10000";
constexpr double kRowHeight = 50;
constexpr Rect kDistanceListFrame{60, 100, 200, 250};
} // namespace

// Both lists come from the same distance string, so the info table shows the same five rows as the
// distance window, such as "500m".
SubInquireBike::SubInquireBike()
    : distanceData(splitFieldList(kDistances)), bick_infoData(splitFieldList(kDistances)) {}

SubInquireBike::~SubInquireBike() {
    if (textField)
        textField->setDelegate(nullptr);
    // The tables and the overlay are shared, and the overlay sits in the phone window, so they can
    // outlive the page. Clearing the callbacks and detaching the overlay keeps them from reaching
    // a destroyed page.
    for (auto* table : {distanceTable_.get(), bick_infoTable.get()}) {
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
    if (distanceDilogWindow)
        distanceDilogWindow->removeFromSuperview();
}

std::shared_ptr<View> SubInquireBike::loadView() {
    auto page = View::create(Rect{0, 0, 310, 285});
    page->setBackgroundColor(Color::clear());

    auto panel = Color{1, 1, 1, 0.85};
    // Under the input controls; the info list covers it when it shows.
    auto background = ImageView::create(Rect{0, 0, 310, 176});
    background->setImage(Image::named("input_background.png"));
    page->addSubview(background);
    Label1 = Label::create(Rect{15, 20, 90, 36});
    Label1->setText("站点名称：");
    page->addSubview(Label1);
    siteText = TextField::create(Rect{105, 20, 190, 36});
    siteText->setPlaceholder("请输入地点");
    siteText->setBorderStyle(BorderStyle::RoundedRect);
    page->addSubview(siteText);

    Lable2 = Label::create(Rect{15, 70, 90, 36});
    Lable2->setText("查询范围：");
    page->addSubview(Lable2);
    textField = TextField::create(Rect{105, 70, 190, 36});
    textField->setPlaceholder("请选择距离");
    textField->setBorderStyle(BorderStyle::RoundedRect);
    textField->setDelegate(this);
    page->addSubview(textField);
    arrow = ImageView::create(Rect{270, 82, 16, 12});
    arrow->setImage(Image::named("table_arrow.png"));
    page->addSubview(arrow);

    btn_OK = Button::create(Rect{105, 126, 100, 36}, ButtonType::RoundedRect);
    btn_OK->setTitle("查询");
    btn_OK->setAction([this] { btnOKClick(); });
    page->addSubview(btn_OK);

    // It has the same frame as the page and is added after the inputs, so when unhidden it covers
    // them.
    bick_infoTable = TableView::create(Rect{0, 0, 310, 285});
    bick_infoTable->setBackgroundColor(panel);
    bick_infoTable->setCornerRadius(6);
    bick_infoTable->setRowHeight(kRowHeight);
    bick_infoTable->setDataSource(this);
    bick_infoTable->setDelegate(this);
    bick_infoTable->setHidden(true);
    page->addSubview(bick_infoTable);

    // A window of its own over the whole screen, status bar included; a tap
    // beside the list closes it without a choice.
    distanceDilogWindow = View::create(Rect{0, 0, PhoneWindow::kWidth, PhoneWindow::kHeight});
    distanceDilogWindow->setBackgroundColor(Color{0, 0, 0, 0.4});
    // The tap only hides the overlay; it stays in the window for the next show.
    distanceDilogWindow->addTapHandler(1, [this](Point) { hideDistanceWindow(); });
    distanceTable_ = TableView::create(kDistanceListFrame);
    distanceTable_->setBackgroundColor(Color::white());
    distanceTable_->setCornerRadius(8);
    distanceTable_->setRowHeight(kRowHeight);
    distanceTable_->setDataSource(this);
    distanceTable_->setDelegate(this);
    distanceDilogWindow->addSubview(distanceTable_);
    distanceDilogWindow->setHidden(true);
    return page;
}

void SubInquireBike::btnOKClick() {
    endEditing();
    MyHelper::showAlertMessage("对不起", "没有查询到任何信息");
}

bool SubInquireBike::textFieldShouldBeginEditing(TextField& field) {
    // Only the distance field is intercepted; the site field edits normally. Returning false keeps
    // the keyboard away, and endEditing first closes any keyboard the site field opened.
    if (&field != textField.get())
        return true;
    endEditing();
    showDistanceWindow();
    return false;
}

void SubInquireBike::showDistanceWindow() {
    view();
    // The overlay is added to the window on the first show only; later shows just unhide it.
    if (!distanceDilogWindow->superview())
        PhoneWindow::instance().addLayer(distanceDilogWindow);
    distanceDilogWindow->setHidden(false);
    distanceTable_->reloadData();
}

void SubInquireBike::hideDistanceWindow() {
    if (distanceDilogWindow)
        distanceDilogWindow->setHidden(true);
}

bool SubInquireBike::isDistanceWindowShown() const {
    // Before the first show the overlay has no superview, so this is false.
    return distanceDilogWindow && distanceDilogWindow->superview() && !distanceDilogWindow->isHidden();
}

bool SubInquireBike::isInfoListShown() const {
    return bick_infoTable && !bick_infoTable->isHidden();
}

int SubInquireBike::tableViewNumberOfRows(TableView& table) {
    // Any table that is not distanceTable_ is treated as the info table.
    return static_cast<int>((&table == distanceTable_.get() ? distanceData : bick_infoData).size());
}

std::shared_ptr<TableViewCell> SubInquireBike::tableViewCellForRow(TableView& table, int row) {
    const auto& data = &table == distanceTable_.get() ? distanceData : bick_infoData;
    auto cell = TableViewCell::create(TableViewCellStyle::Default, "BikeCell");
    // Row 2 of either table reads "2000m".
    cell->textLabel()->setText(data[static_cast<size_t>(row)] + "m");
    return cell;
}

void SubInquireBike::tableViewDidSelectRow(TableView& table, int row) {
    table.deselectRow(row, true);
    if (&table == distanceTable_.get()) {
        if (row < 0 || static_cast<size_t>(row) >= distanceData.size())
            return;
        // The field gets the bare value, for example "2000", without the "m" suffix.
        textField->setText(distanceData[static_cast<size_t>(row)]);
        hideDistanceWindow();
        setInputsHidden(true);
        bick_infoTable->reloadData();
        bick_infoTable->setHidden(false);
        return;
    }
    // A tap on any info row returns to the inputs.
    bick_infoTable->setHidden(true);
    setInputsHidden(false);
}

void SubInquireBike::setInputsHidden(bool hidden) {
    btn_OK->setHidden(hidden);
    Lable2->setHidden(hidden);
    Label1->setHidden(hidden);
    siteText->setHidden(hidden);
    textField->setHidden(hidden);
    arrow->setHidden(hidden);
}

TextField& SubInquireBike::distanceField() {
    return view(), *textField;
}
TextField& SubInquireBike::siteField() {
    return view(), *siteText;
}
Button& SubInquireBike::queryButton() {
    return view(), *btn_OK;
}
TableView& SubInquireBike::infoTable() {
    return view(), *bick_infoTable;
}
