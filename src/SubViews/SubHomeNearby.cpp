/*
 * Builds a translucent rounded card with a centred title, a wrapping hint and a pointer image.
 * Once the view has loaded, it animates the pointer back and forth between kArrowStart and
 * kArrowEnd while the pointer fades towards 0.2 alpha. arrow() loads the view first, so the
 * pointer exists before it is used.
 */
#include "SubViews/SubHomeNearby.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

std::shared_ptr<View> SubHomeNearby::loadView() {
    auto view = View::create(Rect{0, 0, 310, 245});
    view->setBackgroundColor(Color{1, 1, 1, 0.85});
    view->setCornerRadius(6);
    auto title = Label::create(Rect{10, 8, 290, 26});
    title->setText("站点周边吃喝玩乐");
    title->setFont(Font::boldSystemFont(17));
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Color::clear());
    view->addSubview(title);
    auto hint = Label::create(Rect{14, 36, 282, 50});
    hint->setText("扫描站牌上的二维码，或在站点菜单中选择“周边吃喝玩乐”，查看站点附近的商家和优惠。");
    hint->setNumberOfLines(0);
    hint->setFont(Font::systemFont(14));
    hint->setTextColor(Color::rgb(70, 70, 70));
    hint->setBackgroundColor(Color::clear());
    view->addSubview(hint);
    m_arrow = ImageView::create(kArrowStart);
    m_arrow->setImage(Image::named("nearby_arrow.png"));
    view->addSubview(m_arrow);
    return view;
}

void SubHomeNearby::viewDidLoad() {
    View::beginAnimations();
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(kLegSeconds);
    View::setAnimationRepeatAutoreverses(true);
    // The alpha and frame set between beginAnimations and commitAnimations are where each leg
    // ends; they are not applied at once.
    View::setAnimationRepeatCount(kLegPairs);
    m_arrow->setAlpha(0.2);
    m_arrow->setFrame(kArrowEnd);
    View::commitAnimations();
}

ImageView& SubHomeNearby::arrow() {
    // view() is called only to build the page, so m_arrow is set before it is dereferenced.
    view();
    return *m_arrow;
}
