/*
 * Lays out table cells and the table that stacks them. A TableViewCell holds a content view with
 * image, text and detail labels and places them by style and accessory in layoutSubviews().
 * CellWidget paints the selection gradient, the accessory marks and the bottom separator. The
 * table asks its data source for every row at once in reloadData(), takes each height from the
 * delegate or from rowHeight, and records running row tops in offsets. layoutRows(), rectForRow()
 * and rowAtPoint() all read offsets. TableWidget turns taps into rows for selectRowByTap(), which
 * selects the row and then tells the delegate.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/ScrollViewPrivate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform::ui {

// --- cell -------------------------------------------------------------------------

struct TableViewCell::Data : View::Impl {
    TableViewCellStyle style{TableViewCellStyle::Default};
    std::string reuseIdentifier;
    std::shared_ptr<View> content;
    std::shared_ptr<Label> text;
    std::shared_ptr<Label> detail;
    std::shared_ptr<ImageView> image;
    std::shared_ptr<View> accessoryView;
    TableViewCellAccessory accessory{TableViewCellAccessory::None};
    TableViewCellSelectionStyle selectionStyle{TableViewCellSelectionStyle::Blue};
    bool selected{false};
    // The table overwrites separator and separatorColor in layoutRows(), so they are meant to be
    // set on the table.
    bool separator{true};
    Color separatorColor{Color::rgb(224, 224, 224)};
    ViewWidget* makeWidget() override;
};

namespace {

class CellWidget : public ViewWidget {
public:
    using ViewWidget::ViewWidget;

protected:
    void paintContent(QPainter& painter) override {
        auto* d = static_cast<TableViewCell::Data*>(m_impl);
        if (!d)
            return;
        const double w = width();
        const double h = height();
        // The gradient is drawn only for a selected cell whose style is not None: Blue gets blue,
        // any other style grey.
        if (d->selected && d->selectionStyle != TableViewCellSelectionStyle::None) {
            QLinearGradient g(0, 0, 0, h);
            if (d->selectionStyle == TableViewCellSelectionStyle::Blue) {
                g.setColorAt(0, QColor(5, 140, 245));
                g.setColorAt(1, QColor(1, 93, 230));
            } else {
                g.setColorAt(0, QColor(190, 190, 190));
                g.setColorAt(1, QColor(150, 150, 150));
            }
            painter.fillRect(QRectF(0, 0, w, h), g);
        }
        // Accessory marks turn white on a selected cell so they show against the gradient.
        const QColor mark = d->selected ? QColor(Qt::white) : QColor(128, 128, 128);
        QPen pen(mark);
        pen.setWidthF(2.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        switch (d->accessory) {
        case TableViewCellAccessory::None:
            break;
        case TableViewCellAccessory::DisclosureIndicator:
            painter.setPen(pen);
            painter.drawPolyline(
                QPolygonF({QPointF(w - 20, h / 2 - 5), QPointF(w - 15, h / 2), QPointF(w - 20, h / 2 + 5)}));
            break;
        case TableViewCellAccessory::Checkmark:
            // An unselected checkmark uses its own blue rather than the grey of the other marks.
            pen.setColor(d->selected ? QColor(Qt::white) : QColor(50, 79, 133));
            painter.setPen(pen);
            painter.drawPolyline(
                QPolygonF({QPointF(w - 26, h / 2), QPointF(w - 21, h / 2 + 5), QPointF(w - 12, h / 2 - 6)}));
            break;
        case TableViewCellAccessory::DetailDisclosureButton: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 110, 220));
            painter.drawEllipse(QPointF(w - 22, h / 2), 11, 11);
            QPen white(Qt::white);
            white.setWidthF(2.5);
            white.setCapStyle(Qt::RoundCap);
            painter.setPen(white);
            painter.drawPolyline(
                QPolygonF({QPointF(w - 24, h / 2 - 5), QPointF(w - 19, h / 2), QPointF(w - 24, h / 2 + 5)}));
            break;
        }
        }
        if (d->separator) {
            painter.setPen(toQColor(d->separatorColor));
            // Drawn half a point above the bottom so the line stays inside the cell.
            painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
        }
    }
};

} // namespace

ViewWidget* TableViewCell::Data::makeWidget() {
    auto* widget = new CellWidget(this);
    // Touches go to the table, which tells taps from drags.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return widget;
}

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style,
                                                     const std::string& reuseIdentifier) {
    return std::make_shared<TableViewCell>(style, reuseIdentifier);
}

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(std::make_unique<Data>(), {0, 0, 320, 44}) {
    auto* data = d();
    data->style = style;
    data->reuseIdentifier = reuseIdentifier;
    setBackgroundColor(Color::white());
    // content spans the whole cell here; layoutSubviews() narrows it to make room for an
    // accessory.
    data->content = View::create({0, 0, 320, 44});
    data->content->setUserInteractionEnabled(true);
    addSubview(data->content);
    data->image = ImageView::create();
    data->text = Label::create();
    data->text->setFont(style == TableViewCellStyle::Value2 ? Font::boldSystemFont(15)
                                                            : Font::boldSystemFont(18));
    data->detail = Label::create();
    switch (style) {
    case TableViewCellStyle::Value1:
        data->detail->setFont(Font::systemFont(17));
        data->detail->setTextColor(Color::rgb(56, 84, 135));
        data->detail->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        data->detail->setFont(Font::boldSystemFont(12));
        data->detail->setTextColor(Color::rgb(82, 102, 145));
        data->detail->setTextAlignment(TextAlignment::Right);
        break;
    default:
        data->detail->setFont(Font::systemFont(14));
        data->detail->setTextColor(Color::gray());
        break;
    }
    data->content->addSubview(data->image);
    data->content->addSubview(data->text);
    data->content->addSubview(data->detail);
    // Gives the labels their first frames from the initial 320x44 frame.
    layoutSubviews();
}

TableViewCell::~TableViewCell() = default;

TableViewCell::Data* TableViewCell::d() const {
    return static_cast<Data*>(impl());
}

std::shared_ptr<Label> TableViewCell::textLabel() const {
    return d()->text;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() const {
    return d()->detail;
}

std::shared_ptr<ImageView> TableViewCell::imageView() const {
    return d()->image;
}

std::shared_ptr<View> TableViewCell::contentView() const {
    return d()->content;
}

TableViewCellStyle TableViewCell::style() const {
    return d()->style;
}

const std::string& TableViewCell::reuseIdentifier() const {
    return d()->reuseIdentifier;
}

TableViewCellAccessory TableViewCell::accessoryType() const {
    return d()->accessory;
}

void TableViewCell::setAccessoryType(TableViewCellAccessory accessory) {
    d()->accessory = accessory;
    // The accessory changes how much width the content gets, so layout runs again before the
    // repaint.
    layoutSubviews();
    d()->update();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // Any old accessory view is taken out of the cell before the new one is added.
    if (d()->accessoryView)
        d()->accessoryView->removeFromSuperview();
    d()->accessoryView = std::move(view);
    if (d()->accessoryView)
        addSubview(d()->accessoryView);
    layoutSubviews();
}

std::shared_ptr<View> TableViewCell::accessoryView() const {
    return d()->accessoryView;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    d()->selectionStyle = style;
}

TableViewCellSelectionStyle TableViewCell::selectionStyle() const {
    return d()->selectionStyle;
}

bool TableViewCell::isSelected() const {
    return d()->selected;
}

void TableViewCell::setSelected(bool selected, bool) {
    auto* data = d();
    data->selected = selected;
    // Texts turn white on the selection colour.
    const bool highlight = selected && data->selectionStyle != TableViewCellSelectionStyle::None;
    // Highlight follows selection only when the style paints a gradient; with None the texts keep
    // their colours.
    data->text->setHighlighted(highlight);
    data->detail->setHighlighted(highlight);
    data->update();
    // Both the cell and its content view are repainted, since the labels live inside content.
    data->content->impl()->update();
}

std::string TableViewCell::displayedText() const {
    return d()->text->text();
}

void TableViewCell::layoutSubviews() {
    auto* data = d();
    if (!data->content)
        return;
    const auto f = frame();
    double right = f.width;
    if (data->accessoryView) {
        auto a = data->accessoryView->frame();
        data->accessoryView->setFrame({f.width - a.width - 10, (f.height - a.height) / 2, a.width, a.height});
        // An accessory view sits 10 points from the right edge and the content stops 10 points
        // before it; a built-in accessory reserves 33 points instead.
        right = f.width - a.width - 20;
    } else if (data->accessory != TableViewCellAccessory::None) {
        right = f.width - 33;
    }
    data->content->setFrame({0, 0, right, f.height});
    double x = 10;
    // The image keeps its aspect ratio and is no taller than the cell. A 40x80 image in a 44-high
    // cell becomes 22x44, and the text then starts at x 32.
    if (auto image = data->image->image()) {
        auto s = image.size();
        const double h = std::min(s.height, f.height);
        const double w = s.height > 0 ? s.width * h / s.height : 0;
        data->image->setFrame({0, (f.height - h) / 2, w, h});
        x = w + 10;
    } else {
        data->image->setFrame({});
    }
    // Clamped at zero. A 320-wide cell with a disclosure mark and no image gives right 287, x 10
    // and width 267.
    const double width = std::max(0.0, right - x - 10);
    switch (data->style) {
    case TableViewCellStyle::Default:
        data->text->setFrame({x, 0, width, f.height});
        data->detail->setFrame({});
        break;
    case TableViewCellStyle::Subtitle:
        // The text height is the smaller of 55% of the cell and one line of its font. An 18-point
        // font in an 80-high cell gives 29.2, leaving the detail 44.8 points below it.
        if (data->detail->numberOfLines() != 1) {
            // A detail of several lines takes the room under a one-line text.
            const double textHeight = std::min(f.height * 0.55, data->text->font().size * 1.4 + 4);
            data->text->setFrame({x, 2, width, textHeight});
            data->detail->setFrame({x, textHeight + 2, width, std::max(0.0, f.height - textHeight - 6)});
            break;
        }
        data->text->setFrame({x, 2, width, f.height * 0.55});
        data->detail->setFrame({x, f.height * 0.55, width, f.height * 0.4});
        break;
    case TableViewCellStyle::Value1:
        // The text spans the left 60% and the right-aligned detail the right 60%; width 267 gives
        // 160.2 each, with the detail starting 106.8 points in.
        data->text->setFrame({x, 0, width * 0.6, f.height});
        data->detail->setFrame({x + width * 0.4, 0, width * 0.6, f.height});
        break;
    case TableViewCellStyle::Value2:
        // The detail gets a fixed 70-point column on the left, and the text follows after a
        // 6-point gap.
        data->detail->setFrame({x, 0, 70, f.height});
        data->text->setFrame({x + 76, 0, std::max(0.0, width - 76), f.height});
        break;
    }
}

// --- table -------------------------------------------------------------------------

struct TableView::Data : ScrollView::Data {
    TableViewDataSource* dataSource{nullptr};
    TableViewDelegate* tableDelegate{nullptr};
    std::vector<std::shared_ptr<TableViewCell>> cells;
    std::vector<double> offsets; // top of each row, plus the end
    // Read only by reloadData(), for rows whose delegate height is negative or when there is no
    // delegate.
    double rowHeight{44};
    bool separators{true};
    Color separatorColor{Color::rgb(224, 224, 224)};
    bool allowsSelection{true};
    // -1 means no row is selected.
    int selected{-1};
    ViewWidget* makeWidget() override;
};

namespace {

class TableWidget : public ScrollWidget {
public:
    using ScrollWidget::ScrollWidget;

protected:
    void tapAt(Point point) override {
        if (!m_impl)
            return;
        auto* table = static_cast<TableView*>(m_impl->owner);
        // Points outside every row give -1 and are ignored.
        const int row = table->rowAtPoint(point);
        if (row >= 0)
            table->selectRowByTap(row);
    }
};

} // namespace

ViewWidget* TableView::Data::makeWidget() {
    return new TableWidget(this);
}

std::shared_ptr<TableView> TableView::create(Rect frame, TableViewStyle style) {
    return std::make_shared<TableView>(frame, style);
}

TableView::TableView(Rect frame, TableViewStyle) : ScrollView(std::make_unique<Data>(), frame) {
    setBackgroundColor(Color::white());
}

TableView::~TableView() = default;

TableView::Data* TableView::d() const {
    return static_cast<Data*>(impl());
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    d()->dataSource = dataSource;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    d()->tableDelegate = delegate;
    // The same object also serves as the scroll view's delegate.
    ScrollView::setDelegate(delegate);
}

TableViewDelegate* TableView::tableDelegate() const {
    return d()->tableDelegate;
}

void TableView::reloadData() {
    auto keep = retainView(this);
    auto* data = d();
    // Every old cell leaves the view, and the selection is dropped, before the data source is
    // asked again.
    for (auto& cell : data->cells)
        cell->removeFromSuperview();
    data->cells.clear();
    data->offsets.assign(1, 0.0);
    data->selected = -1;
    if (!data->dataSource) {
        setContentSize({frame().width, 0});
        return;
    }
    // A negative count is treated as zero rows.
    const int count = std::max(0, data->dataSource->tableViewNumberOfRows(*this));
    double y = 0;
    for (int row = 0; row < count; ++row) {
        double h = data->tableDelegate ? data->tableDelegate->tableViewHeightForRow(*this, row) : -1;
        if (h < 0)
            h = data->rowHeight;
        auto cell = data->dataSource->tableViewCellForRow(*this, row);
        // A null cell from the data source is replaced by a default cell, so every row has one.
        if (!cell)
            cell = TableViewCell::create();
        y += h;
        // offsets gains one end per row; heights 44 and 60 give {0, 44, 104}.
        data->offsets.push_back(y);
        data->cells.push_back(cell);
    }
    // Cells get their frames before they are added as subviews.
    layoutRows();
    for (auto& cell : data->cells)
        addSubview(cell);
    setContentSize({frame().width, y});
    // Keep the offset inside the new content.
    auto offset = contentOffset();
    // Content 200 high in a 300-high frame gives maxY 0, so a table scrolled to 150 goes back to
    // the top. The offset is left alone while the user drags.
    const double maxY = std::max(0.0, y - frame().height);
    if (!isDragging() && offset.y > maxY)
        setContentOffset({offset.x, maxY});
}

void TableView::layoutRows() {
    auto* data = d();
    const double width = frame().width;
    for (size_t row = 0; row < data->cells.size(); ++row) {
        auto& cell = data->cells[row];
        // Separator settings are copied into each cell here, which is why the separator setters
        // call layoutRows().
        cell->d()->separator = data->separators;
        cell->d()->separatorColor = data->separatorColor;
        // Row i spans offsets[i] to offsets[i+1], so offsets always holds one more entry than
        // cells.
        cell->setFrame({0, data->offsets[row], width, data->offsets[row + 1] - data->offsets[row]});
    }
}

void TableView::setFrame(Rect frame) {
    ScrollView::setFrame(frame);
    layoutRows();
    // offsets is empty only before the first reloadData(); after that its last entry is the
    // content height.
    if (!d()->offsets.empty())
        setContentSize({frame.width, d()->offsets.back()});
}

int TableView::numberOfRows() const {
    return static_cast<int>(d()->cells.size());
}

std::shared_ptr<TableViewCell> TableView::cellForRow(int row) const {
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    return d()->cells[row];
}

Rect TableView::rectForRow(int row) const {
    if (row < 0 || row >= numberOfRows())
        return {};
    return {0, d()->offsets[row], frame().width, d()->offsets[row + 1] - d()->offsets[row]};
}

int TableView::rowAtPoint(Point point) const {
    auto& offsets = d()->offsets;
    // A point above the first row, at or below the end, or in a table with no rows gives -1.
    if (point.y < 0 || offsets.size() < 2 || point.y >= offsets.back())
        return -1;
    // upper_bound finds the first row top above y, so the row is the one before it. With {0, 44,
    // 104}, y 44 gives index 2 and row 1, while y 43.9 gives row 0.
    auto it = std::upper_bound(offsets.begin(), offsets.end(), point.y);
    return static_cast<int>(it - offsets.begin()) - 1;
}

double TableView::rowHeight() const {
    return d()->rowHeight;
}

void TableView::setRowHeight(double height) {
    // Takes effect at the next reloadData(); rows already laid out keep their heights.
    d()->rowHeight = height;
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle style) {
    d()->separators = style == TableViewSeparatorStyle::SingleLine;
    layoutRows();
}

void TableView::setSeparatorColor(Color color) {
    d()->separatorColor = color;
    layoutRows();
}

void TableView::setAllowsSelection(bool allows) {
    d()->allowsSelection = allows;
}

bool TableView::allowsSelection() const {
    return d()->allowsSelection;
}

bool TableView::selectRowByTap(int row) {
    // Refused when selection is off or the row is out of range; selectRow() and deselectRow() do
    // not look at allowsSelection.
    if (!d()->allowsSelection || row < 0 || row >= numberOfRows())
        return false;
    auto keep = retainView(this);
    selectRow(row);
    // The delegate hears of a tap only after the cell already shows as selected.
    if (d()->tableDelegate)
        d()->tableDelegate->tableViewDidSelectRow(*this, row);
    return true;
}

void TableView::selectRow(int row, bool) {
    if (row < 0 || row >= numberOfRows())
        return;
    // The previous row, if it still exists, is unselected first, so at most one cell shows as
    // selected.
    if (d()->selected >= 0 && d()->selected < numberOfRows())
        d()->cells[d()->selected]->setSelected(false);
    d()->selected = row;
    d()->cells[row]->setSelected(true);
}

void TableView::deselectRow(int row, bool) {
    if (row < 0 || row >= numberOfRows())
        return;
    d()->cells[row]->setSelected(false);
    // The index is cleared only when this row was the selected one; deselecting any other row only
    // repaints that cell.
    if (d()->selected == row)
        d()->selected = -1;
}

int TableView::indexForSelectedRow() const {
    return d()->selected;
}

} // namespace platform::ui
