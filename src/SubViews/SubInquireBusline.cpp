/*
 * Shows one non-editable field and a query button. Tapping the field posts "showBusLine" so
 * another screen's popup can collect a choice, which comes back through the "getBusLine"
 * notification's "MyInfo" string. When isBusLineText accepts the text, the query button
 * upper-cases it and opens a line detail screen; otherwise it opens the station-lines list. Each
 * child screen is added over the page with the inputs hidden and the page grown to fit, and
 * doWithReturn restores them once no child is open.
 */
#include "SubViews/SubInquireBusline.h"

#include "platform/RegexSearch.h"
#include "platform/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Lines whose names start with a Chinese character.
constexpr const char* kNamedLines[] = {"林场专线", "西夏区环线", "游1", "游2", "游4", "游5"};

// Only ASCII a–z change, so "k1" becomes "K1"; the bytes of multi-byte UTF-8 characters fall
// outside that range and stay as they are.
std::string upperCaseAscii(std::string text) {
    for (auto& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace

bool isBusLineText(const std::string& text) {
    if (text.empty())
        return false;
    // Exact names are checked first because they begin with Chinese characters and would fail the
    // first-character test below. "游3", which is not listed, counts as a station.
    for (const char* name : kNamedLines) {
        if (text == name)
            return true;
    }
    // utf8::substr takes the first character rather than the first byte, so "K1" matches on "K"
    // and "西门" does not.
    return firstMatch("^[A-Za-z0-9]+$", utf8::substr(text, 0, 1)).has_value();
}

SubInquireBusline::SubInquireBusline() = default;

SubInquireBusline::~SubInquireBusline() {
    if (m_edtBusLine)
        m_edtBusLine->setDelegate(nullptr);
}

std::shared_ptr<View> SubInquireBusline::loadView() {
    auto page = View::create(Rect{0, 0, 310, kPageHeight});
    page->setBackgroundColor(Color::clear());

    m_imageBackground = ImageView::create(Rect{0, 0, 310, 160});
    m_imageBackground->setImage(Image::named("input_background.png"));
    page->addSubview(m_imageBackground);

    m_edtBusLine = TextField::create(Rect{15, 30, 280, 36});
    m_edtBusLine->setPlaceholder("请选择线路或站点");
    m_edtBusLine->setFont(Font::systemFont(16));
    m_edtBusLine->setBorderStyle(BorderStyle::RoundedRect);
    m_edtBusLine->setDelegate(this);
    page->addSubview(m_edtBusLine);

    m_btnQueryLine = Button::create(Rect{105, 96, 100, 36}, ButtonType::RoundedRect);
    m_btnQueryLine->setTitle("查询");
    m_btnQueryLine->setAction([this] { btnQueryClick(); });
    page->addSubview(m_btnQueryLine);
    return page;
}

void SubInquireBusline::viewDidLoad() {
    registerForLine();
}

void SubInquireBusline::registerForLine() {
    // close() calls this again; the returned observation is kept in the member, replacing any
    // earlier one.
    m_getBusLineObservation = NotificationCenter::defaultCenter().observe(
        "getBusLine", [this](const Notification& note) { lineField().setText(note.string("MyInfo")); });
}

// The field never takes typing: the root screen's search popup fills it.
bool SubInquireBusline::textFieldShouldBeginEditing(TextField&) {
    NotificationCenter::defaultCenter().post("showBusLine");
    return false;
}

void SubInquireBusline::btnQueryClick() {
    const auto text = lineField().text();
    if (text.empty())
        return;
    if (isBusLineText(text)) {
        queryBusLine(upperCaseAscii(text));
        return;
    }
    queryBusSite(text);
}

void SubInquireBusline::queryBusLine(const std::string& line) {
    // Resetting first destroys the previous screen's controller before the new one is built.
    m_showLineView.reset();
    m_showLineView = std::make_unique<ShowLineViewController>(this, line);
    showChild(*m_showLineView->view());
}

void SubInquireBusline::queryBusSite(const std::string& station) {
    m_strSiteQuery = station;
    m_showTableView.reset();
    m_showTableView =
        std::make_unique<ShowTableViewController>(this, ShowTableViewController::kModeStationLines, station);
    showChild(*m_showTableView->view());
}

void SubInquireBusline::showChild(View& child) {
    setInputsHidden(true);
    auto frame = view()->frame();
    // The page grows to the child's height but never shrinks below kPageHeight.
    frame.height = std::max(kPageHeight, child.frame().height);
    view()->setFrame(frame);
    // shared_from_this requires the child view to be owned by a shared_ptr already.
    view()->addSubview(child.shared_from_this());
}

void SubInquireBusline::close() {
    // The list closes with the line detail screen it has open.
    if (m_showTableView)
        m_showTableView->closeWithNested();
    if (m_showLineView)
        m_showLineView->closeAction();
    registerForLine();
}

void SubInquireBusline::doWithReturn() {
    if (m_showLineView && !m_showLineView->isClosed())
        return;
    if (m_showTableView && !m_showTableView->isClosed())
        return;
    setInputsHidden(false);
    auto frame = view()->frame();
    frame.height = kPageHeight;
    view()->setFrame(frame);
}

void SubInquireBusline::setInputsHidden(bool hidden) {
    view();
    m_imageBackground->setHidden(hidden);
    m_edtBusLine->setHidden(hidden);
    m_btnQueryLine->setHidden(hidden);
}

bool SubInquireBusline::inputsShown() const {
    return m_btnQueryLine && !m_btnQueryLine->isHidden();
}

TextField& SubInquireBusline::lineField() {
    return view(), *m_edtBusLine;
}
Button& SubInquireBusline::queryButton() {
    return view(), *m_btnQueryLine;
}
