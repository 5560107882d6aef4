/*
 * Builds a card-number field and two buttons that open a ShowTableViewController over the page, in
 * charge-records or ride-records mode. Both buttons go through openRecords, which strips spaces
 * from the number and does nothing when none is left. Otherwise it hides the inputs and grows the
 * page to the list's height. doWithReturn puts the inputs back at the height saved in m_pageHeight
 * once the list reports itself closed.
 */
#include "SubViews/SubInquireIccard.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

std::string cardNumberForQuery(const std::string& typed) {
    // U+3000, the space of a Chinese keyboard.
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    std::string number;
    for (size_t i = 0; i < typed.size(); ++i) {
        // substr clamps at the end of the text, so a shorter tail never equals the three-byte
        // space.
        if (std::string_view(typed).substr(i, kIdeographicSpace.size()) == kIdeographicSpace) {
            // Moves past two more bytes; with the loop's ++i, all three bytes of the space are
            // skipped.
            i += kIdeographicSpace.size() - 1;
            continue;
        }
        char c = typed[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')
            continue;
        number += c;
    }
    return number;
}

SubInquireIccard::SubInquireIccard() = default;
SubInquireIccard::~SubInquireIccard() = default;

std::shared_ptr<View> SubInquireIccard::loadView() {
    auto page = View::create(Rect{0, 0, 310, kPageHeight});
    page->setBackgroundColor(Color::clear());

    m_imageBackground = ImageView::create(Rect{0, 0, 310, 160});
    m_imageBackground->setImage(Image::named("input_background.png"));
    page->addSubview(m_imageBackground);

    m_edtCardNumber = TextField::create(Rect{15, 30, 280, 36});
    m_edtCardNumber->setPlaceholder("请输入公交IC卡卡号");
    m_edtCardNumber->setFont(Font::systemFont(16));
    m_edtCardNumber->setBorderStyle(BorderStyle::RoundedRect);
    m_edtCardNumber->setKeyboardType(KeyboardType::NumberPad);
    page->addSubview(m_edtCardNumber);

    m_btnChargeRecord = Button::create(Rect{30, 96, 110, 36}, ButtonType::RoundedRect);
    m_btnChargeRecord->setTitle("充值记录");
    m_btnChargeRecord->setAction([this] { btnChargeRecordClick(); });
    page->addSubview(m_btnChargeRecord);

    m_btnConsumeRecord = Button::create(Rect{170, 96, 110, 36}, ButtonType::RoundedRect);
    m_btnConsumeRecord->setTitle("消费记录");
    m_btnConsumeRecord->setAction([this] { btnConsumeRecordClick(); });
    page->addSubview(m_btnConsumeRecord);
    return page;
}

void SubInquireIccard::btnChargeRecordClick() {
    openRecords(ShowTableViewController::kModeChargeRecords);
}

void SubInquireIccard::btnConsumeRecordClick() {
    openRecords(ShowTableViewController::kModeConsumerRecords);
}

void SubInquireIccard::openRecords(int mode) {
    endEditing();
    const auto number = cardNumberForQuery(cardField().text());
    if (number.empty())
        return;
    // The height is saved only while the inputs show, so a query made with a list already open
    // does not record the list's height as the page's.
    if (inputsShown())
        m_pageHeight = view()->frame().height;
    // Resetting first destroys any earlier list before the new one is built.
    m_showTableView.reset();
    m_showTableView = std::make_unique<ShowTableViewController>(this, mode, number);
    setInputsHidden(true);
    auto list = m_showTableView->view();
    auto frame = view()->frame();
    // The page grows to the list's height but never drops below the saved height.
    frame.height = std::max(m_pageHeight, list->frame().height);
    view()->setFrame(frame);
    view()->addSubview(list);
}

void SubInquireIccard::closeView() {
    if (m_showTableView)
        m_showTableView->buttonPressed();
}

void SubInquireIccard::doWithReturn() {
    if (m_showTableView && !m_showTableView->isClosed())
        return;
    setInputsHidden(false);
    auto frame = view()->frame();
    // Returns the page to the height saved before the list opened.
    frame.height = m_pageHeight;
    view()->setFrame(frame);
}

void SubInquireIccard::setInputsHidden(bool hidden) {
    view();
    m_imageBackground->setHidden(hidden);
    m_edtCardNumber->setHidden(hidden);
    m_btnChargeRecord->setHidden(hidden);
    m_btnConsumeRecord->setHidden(hidden);
}

bool SubInquireIccard::inputsShown() const {
    return m_btnChargeRecord && !m_btnChargeRecord->isHidden();
}

TextField& SubInquireIccard::cardField() {
    return view(), *m_edtCardNumber;
}
Button& SubInquireIccard::chargeButton() {
    return view(), *m_btnChargeRecord;
}
Button& SubInquireIccard::consumeButton() {
    return view(), *m_btnConsumeRecord;
}
