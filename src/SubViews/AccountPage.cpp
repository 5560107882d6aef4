/*
 * Builds the common account page on top of the More page's bar and content area. loadView empties
 * the content area and gives the bar's back button a keyboard-hiding close. It then adds the
 * action button and a background tap handler, and finally lets the subclass add its fields.
 * addField stacks fields 50 points apart and chains their return keys, so Return walks through
 * them and submits on the last one. The page is the delegate of every field it adds.
 */
#include "SubViews/AccountPage.h"

#include "Classes/OrvelaAppDelegate.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// A field's row y is 24 + 50·n for the n-th field, so the third field (n = 2) sits at y = 124 in
// the content area.
constexpr double kFirstRowY = 24;
constexpr double kRowStep = 50;

} // namespace

AccountPage::AccountPage(std::string title, std::string actionTitle)
    : MoreCommandPage(std::move(title)), m_actionTitle(std::move(actionTitle)) {}

AccountPage::~AccountPage() {
    // The page implements UserManagerDelegate, so it is detached from the UserManager singleton
    // before it goes.
    UserManager::getInstance().clearDelegate(this);
}

std::shared_ptr<View> AccountPage::loadView() {
    // The base loadView builds the bar and sets m_content, which is why m_content can be used
    // right after this call.
    auto view = MoreCommandPage::loadView();
    // Removes the base page's note label, so only the subclass's fields remain in the content
    // area.
    for (auto& subview : m_content->subviews())
        subview->removeFromSuperview();
    // "返回" also hides the keyboard.
    for (auto& barView : view->subviews()) {
        // Searches two levels: the bar and content views, then their children. The back button is
        // found by its title, and its base action of a plain close() is replaced.
        for (auto& item : barView->subviews()) {
            auto button = std::dynamic_pointer_cast<Button>(item);
            if (button && button->currentTitle() == "返回")
                button->setAction([this] { closeHidingKeyboard(); });
        }
    }
    // Mirrors the back button's 56×30 frame at x = 6 on the other side: 258 + 56 = 314, leaving 6
    // points to the bar's 320 width.
    m_btnAction = Button::create(Rect{258, 7, 56, 30});
    m_btnAction->setTitle(m_actionTitle);
    m_btnAction->setTitleColor(Color::white());
    m_btnAction->setBorder(1, Color::white());
    m_btnAction->setCornerRadius(5);
    m_btnAction->setAction([this] {
        keyboardAction();
        submit();
    });
    view->addSubview(m_btnAction);
    m_content->addTapHandler(1, [this](Point) { keyboardAction(); });
    // Runs last, after the content area was emptied, so the fields the subclass adds are not
    // removed.
    addFields();
    return view;
}

std::shared_ptr<TextField> AccountPage::addField(const std::string& caption, const std::string& placeholder,
                                                 KeyboardType keyboard) {
    // The row comes from the count before push_back, so the first field gets row 0.
    const double y = kFirstRowY + kRowStep * static_cast<double>(m_fields.size());
    auto label = Label::create(Rect{16, y, 84, 34});
    label->setText(caption);
    label->setFont(Font::systemFont(16));
    m_content->addSubview(label);
    auto field = TextField::create(Rect{100, y, 204, 34});
    field->setBorderStyle(BorderStyle::RoundedRect);
    field->setPlaceholder(placeholder);
    field->setKeyboardType(keyboard);
    field->setDelegate(this);
    // The field that was last switches from Done to Next. Three fields end up as Next, Next, Done.
    if (!m_fields.empty())
        m_fields.back()->setReturnKeyType(ReturnKeyType::Next);
    field->setReturnKeyType(ReturnKeyType::Done);
    m_content->addSubview(field);
    m_fields.push_back(field);
    return field;
}

std::shared_ptr<TextField> AccountPage::addSecureField(const std::string& caption,
                                                       const std::string& placeholder) {
    auto field = addField(caption, placeholder);
    field->setSecureTextEntry(true);
    return field;
}

void AccountPage::pageDidOpen() {
    // Forces the view to load, so the fields exist before the first one takes focus.
    view();
    if (!m_fields.empty())
        m_fields.front()->becomeFirstResponder();
}

void AccountPage::keyboardAction() {
    for (auto& field : m_fields)
        field->resignFirstResponder();
}

void AccountPage::closeHidingKeyboard() {
    keyboardAction();
    close();
}

bool AccountPage::textFieldShouldReturn(TextField& field) {
    // The bound i + 1 < size leaves out the last field, and it cannot underflow when there are no
    // fields. The last field, or a field not in the list, falls through to submit.
    for (size_t i = 0; i + 1 < m_fields.size(); ++i) {
        if (m_fields[i].get() == &field) {
            m_fields[i + 1]->becomeFirstResponder();
            return true;
        }
    }
    keyboardAction();
    submit();
    return true;
}

Button& AccountPage::actionButton() {
    // Loading the view first guarantees m_btnAction is set before it is dereferenced.
    view();
    return *m_btnAction;
}

void AccountPage::accountReady() {
    // The More tab is told only if both the app delegate and its More tab exist. The page closes
    // and favourites are fetched either way.
    if (auto* app = OrvelaAppDelegate::shared(); app && app->m_viewTabMore)
        app->m_viewTabMore->userDidLogin();
    closeHidingKeyboard();
    FavoriteManager::getInstance().getFavoriteList();
}
