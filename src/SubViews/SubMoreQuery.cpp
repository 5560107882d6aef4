/*
 * Builds the shop-query page and routes its one search. loadView puts a 查询 button on the page's
 * view and a caption and name field in its content. Both the button and the keyboard's return key
 * end in Sumbit, which hides the keyboard and asks ShopManager about any non-empty name.
 */
#include "SubViews/SubMoreQuery.h"

#include "Helper/Shop/ShopManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

std::shared_ptr<View> SubMoreQuery::loadView() {
    auto view = MoreCommandPage::loadView();
    // Whatever the base page put in m_content is cleared before this page's own caption and field
    // are added.
    for (auto& subview : m_content->subviews())
        subview->removeFromSuperview();
    // The button goes on the page's view, not in m_content.
    m_btnQuery = Button::create(Rect{258, 7, 56, 30});
    m_btnQuery->setTitle("查询");
    m_btnQuery->setTitleColor(Color::white());
    m_btnQuery->setBorder(1, Color::white());
    m_btnQuery->setCornerRadius(5);
    m_btnQuery->setAction([this] { Sumbit(); });
    view->addSubview(m_btnQuery);

    auto caption = Label::create(Rect{20, 30, 280, 24});
    caption->setText("商家名称");
    caption->setFont(Font::systemFont(16));
    m_content->addSubview(caption);
    m_edtShopName = TextField::create(Rect{20, 60, 280, 34});
    m_edtShopName->setBorderStyle(BorderStyle::RoundedRect);
    m_edtShopName->setPlaceholder("请输入商家名称或关键字");
    // The page is the field's delegate, so textFieldShouldReturn receives the return key.
    m_edtShopName->setDelegate(this);
    m_content->addSubview(m_edtShopName);
    return view;
}

void SubMoreQuery::pageDidOpen() {
    // Focusing the field on opening brings the keyboard up at once.
    shopNameField().becomeFirstResponder();
}

void SubMoreQuery::Sumbit() {
    auto& field = shopNameField();
    field.resignFirstResponder();
    if (!field.text().empty())
        ShopManager::getInstance().inquiryShop(field.text());
}

// The return key searches just as the button does.
bool SubMoreQuery::textFieldShouldReturn(TextField&) {
    Sumbit();
    return true;
}

TextField& SubMoreQuery::shopNameField() {
    view();
    return *m_edtShopName;
}

Button& SubMoreQuery::queryButton() {
    view();
    return *m_btnQuery;
}
