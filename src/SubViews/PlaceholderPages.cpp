/*
 * Builds two placeholder screens. One is a 310×245 rounded, translucent card with a centred note.
 * The other is a full 320×460 More page with a blue bar, title and back button, and a content area
 * below holding the same note. The content area is kept in m_content so subclasses can replace the
 * note. close removes the page's view from its parent.
 */
#include "SubViews/PlaceholderPages.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

std::shared_ptr<View> PlaceholderPage::loadView() {
    auto view = View::create(Rect{0, 0, 310, 245});
    view->setBackgroundColor(Color{1, 1, 1, 0.85});
    view->setCornerRadius(6);
    auto label = Label::create(Rect{10, 90, 290, 60});
    label->setText(m_title + "\n此功能即将开放，敬请期待。");
    // Zero lines lets the title and the note wrap over two lines.
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::rgb(90, 90, 90));
    view->addSubview(label);
    return view;
}

std::shared_ptr<View> MoreCommandPage::loadView() {
    auto view = View::create(Rect{0, 0, 320, 460});
    view->setBackgroundColor(Color::rgb(236, 240, 244));
    auto bar = View::create(Rect{0, 0, 320, 44});
    bar->setBackgroundColor(Color::rgb(32, 90, 158));
    auto title = Label::create(Rect{80, 0, 160, 44});
    title->setText(m_title);
    title->setFont(Font::boldSystemFont(18));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    auto back = Button::create(Rect{6, 7, 56, 30});
    back->setTitle("返回");
    back->setTitleColor(Color::white());
    back->setBorder(1, Color::white());
    back->setCornerRadius(5);
    // The base back button only closes. Subclasses can find it by its title and replace this
    // action.
    back->setAction([this] { close(); });
    bar->addSubview(back);
    view->addSubview(bar);
    // Starts at the bar's 44-point height and fills the rest: 44 + 416 = 460.
    m_content = View::create(Rect{0, 44, 320, 416});
    auto note = Label::create(Rect{20, 150, 280, 60});
    note->setText(m_title + "\n此功能即将开放，敬请期待。");
    note->setNumberOfLines(0);
    note->setTextAlignment(TextAlignment::Center);
    note->setTextColor(Color::rgb(90, 90, 90));
    m_content->addSubview(note);
    view->addSubview(m_content);
    return view;
}

void MoreCommandPage::close() {
    // Calling view() on an unloaded page would build it just to remove it, so an unopened page is
    // left alone.
    if (isViewLoaded())
        view()->removeFromSuperview();
}
