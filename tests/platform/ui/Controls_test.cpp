/*
 * Drives the UI controls through TestDriver. The driver hosts views under root, taps, types,
 * presses return and picks alert and sheet buttons by text or index, returning false when the
 * touch or input cannot land. The tests cover text-field delegates and the handover of first
 * responder, which views block or pass touches, hierarchy order, tags and point conversion, label
 * font shrinking, alert and action-sheet button indices with their delegates, and the window
 * screenshot. Several tests drop their own references, so an action or delegate runs on an object
 * that only the hierarchy or the driver's alert list still holds.
 */
#include "platform/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Counts each delegate call. textFieldShouldBeginEditing answers with allow, so editing is refused
// until a test sets it.
struct RefusingDelegate : TextFieldDelegate {
    bool allow{false};
    int began{0};
    int returned{0};
    int asked{0};
    bool textFieldShouldBeginEditing(TextField&) override {
        ++asked;
        return allow;
    }
    void textFieldDidBeginEditing(TextField&) override { ++began; }
    // Returning from the keyboard ends editing from inside the delegate, which the test sees as
    // the field losing first responder.
    bool textFieldShouldReturn(TextField& field) override {
        ++returned;
        field.resignFirstResponder();
        return true;
    }
};

} // namespace

TEST(TextFieldTest, RefusedFieldNeverBeginsEditingAndTakesNoTyping) {
    TestDriver driver;
    auto field = TextField::create({20, 20, 200, 30});
    field->setPlaceholder("站点");
    RefusingDelegate delegate;
    field->setDelegate(&delegate);
    driver.root()->addSubview(field);

    // Typing asks the delegate first, and the refusal makes type return false. The following tap
    // asks again, so asked reaches two while began stays zero and the text stays empty.
    EXPECT_FALSE(driver.type(*field, "12345"));
    driver.tap(*field);
    EXPECT_EQ(delegate.asked, 2);
    EXPECT_EQ(delegate.began, 0);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(driver.firstResponder(), nullptr);
    EXPECT_EQ(field->text(), "");

    delegate.allow = true;
    // The field is found by its placeholder. With editing allowed it begins once and takes the
    // typed text.
    EXPECT_TRUE(driver.typeInto("站点", "k1"));
    EXPECT_EQ(delegate.began, 1);
    EXPECT_EQ(field->text(), "k1");
    EXPECT_TRUE(driver.pressReturn());
    EXPECT_EQ(delegate.returned, 1);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST(TextFieldTest, OnlyOneFieldEditsAtATime) {
    TestDriver driver;
    auto a = TextField::create({0, 0, 100, 30});
    auto b = TextField::create({0, 40, 100, 30});
    driver.root()->addSubview(a);
    driver.root()->addSubview(b);
    // Typing into b makes it first responder and takes that role from a. endEditing then clears
    // it, and each field keeps what was typed into it.
    EXPECT_TRUE(driver.type(*a, "一"));
    EXPECT_TRUE(driver.type(*b, "二"));
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());
    endEditing();
    EXPECT_FALSE(b->isFirstResponder());
    EXPECT_EQ(a->text(), "一");
    EXPECT_EQ(b->text(), "二");
}

TEST(ButtonTest, TapReachesOnlyTouchableButtons) {
    TestDriver driver;
    int pressed = 0;
    auto button = Button::create({10, 10, 100, 40});
    button->setTitle("查询");
    // The action receives the pressed button, whose title is the one tapText looked for.
    button->setAction([&](Button& b) {
        EXPECT_EQ(b.currentTitle(), "查询");
        ++pressed;
    });
    driver.root()->addSubview(button);

    EXPECT_TRUE(driver.tapText("查询"));
    EXPECT_EQ(pressed, 1);

    // A disabled button and a hidden one both refuse the tap. Each is restored so that later taps
    // can land.
    button->setEnabled(false);
    EXPECT_FALSE(driver.tap(*button));
    button->setEnabled(true);

    button->setHidden(true);
    EXPECT_FALSE(driver.tapText("查询"));
    button->setHidden(false);

    // A view in front that takes touches shields the button.
    auto cover = View::create({0, 0, 320, 100});
    // Registering a tap handler makes the cover take touches, so, lying in front, it blocks the
    // button underneath.
    cover->addTapHandler(1, [](Point) {});
    driver.root()->addSubview(cover);
    EXPECT_FALSE(driver.tap(*button));
    // A label in front lets the touch through.
    cover->removeFromSuperview();
    auto label = Label::create({0, 0, 320, 100});
    label->setText("说明");
    driver.root()->addSubview(label);
    EXPECT_TRUE(driver.tap(*button));

    // Nothing under an alert can be touched.
    auto alert = AlertView::create("提示", "网络连接失败", nullptr, "确定");
    // While the alert shows it blocks every tap. Pressing its button dismisses it and the next tap
    // lands, giving three presses: the first tapText, the tap through the label, and this one.
    alert->show();
    EXPECT_FALSE(driver.tap(*button));
    EXPECT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_EQ(pressed, 3);
}

TEST(ButtonTest, ActionMayRemoveTheScreenThatHoldsTheButton) {
    TestDriver driver;
    auto screen = View::create({0, 0, 320, 460});
    auto back = Button::create({0, 0, 60, 30});
    back->setTitle("返回");
    std::weak_ptr<View> weakScreen = screen;
    // The action captures the screen weakly because the screen holds the button, and a strong
    // capture would keep the screen alive after its removal.
    back->setAction([weakScreen] {
        if (auto s = weakScreen.lock())
            s->removeFromSuperview();
    });
    screen->addSubview(back);
    driver.root()->addSubview(screen);
    // Dropping both local owners leaves the root's hierarchy as the only owner. Removing the
    // screen inside the action therefore destroys the screen and the button while the tap is still
    // being handled.
    back.reset();
    screen.reset();
    EXPECT_TRUE(driver.tapText("返回"));
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_EQ(driver.findByText("返回"), nullptr);
}

TEST(ButtonTest, TitleLabelKeepsAPayload) {
    auto button = Button::create({0, 0, 56, 56});
    // Text put straight on the title label is kept, but it is not the current title, which stays
    // empty. setTitle then overwrites the label.
    button->titleLabel()->setText("13800000000");
    EXPECT_EQ(button->titleLabel()->text(), "13800000000");
    EXPECT_EQ(button->currentTitle(), "");
    button->setTitle("拨号");
    EXPECT_EQ(button->titleLabel()->text(), "拨号");
}

TEST(ViewTest, HierarchyOrderAndTags) {
    TestDriver driver;
    auto page = View::create({0, 0, 320, 460});
    auto a = View::create();
    auto b = View::create();
    auto c = View::create();
    c->setTag(1234);
    page->addSubview(a);
    page->addSubview(b);
    b->addSubview(c);
    driver.root()->addSubview(page);

    // viewWithTag searches below the direct subviews too, since c is a child of b.
    EXPECT_EQ(page->viewWithTag(1234), c);
    EXPECT_EQ(driver.findByTag(1234), c);
    EXPECT_EQ(page->viewWithTag(99), nullptr);

    // Subviews run from back to front. Bringing a to the front moves it last, and sending it to
    // the back moves it first.
    page->bringSubviewToFront(*a);
    EXPECT_EQ(page->subviews(), (std::vector<std::shared_ptr<View>>{b, a}));
    page->sendSubviewToBack(*a);
    EXPECT_EQ(page->subviews(), (std::vector<std::shared_ptr<View>>{a, b}));

    // Moving a view to a new superview takes it from the old one.
    a->addSubview(c);
    EXPECT_TRUE(b->subviews().empty());
    EXPECT_EQ(c->superview(), a);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    // c has left the hierarchy, while a still hangs from the root through page.
    EXPECT_FALSE(c->isInWindow());
    EXPECT_TRUE(a->isInWindow());
}

TEST(ViewTest, ConvertsPointsBetweenViews) {
    TestDriver driver;
    auto outer = View::create({10, 20, 200, 200});
    auto inner = View::create({5, 7, 50, 50});
    outer->addSubview(inner);
    driver.root()->addSubview(outer);
    // inner's origin (5, 7) inside outer turns (1, 1) into (1+5, 1+7) = (6, 8).
    EXPECT_EQ(inner->convertPointToView({1, 1}, outer.get()), (Point{6, 8}));
    // The screen starts under the 20-point status bar.
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{15, 47}));
    EXPECT_EQ(outer->convertPointFromView({0, 0}, inner.get()), (Point{5, 7}));
}

TEST(LabelTest, ShrinksAOneLineTextToFit) {
    auto label = Label::create({0, 0, 80, 20});
    label->setFont(Font::boldSystemFont(20));
    label->setText("很长很长的站点名称");
    EXPECT_EQ(label->drawnFontSize(), 20);
    // With shrinking on and a minimum of 6, the long text in 80 points is drawn smaller than 20
    // but not below 6. Short text that fits goes back to the full 20.
    label->setAdjustsFontSizeToFitWidth(true, 6);
    EXPECT_LT(label->drawnFontSize(), 20);
    EXPECT_GE(label->drawnFontSize(), 6);
    label->setText("短");
    EXPECT_EQ(label->drawnFontSize(), 20);
}

TEST(AlertTest, ReceiverGetsThePressedIndex) {
    TestDriver driver;
    struct Receiver : AlertViewDelegate {
        std::vector<int> clicked;
        std::vector<int> dismissed;
        void alertViewClickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
        void alertViewDidDismissWithButtonIndex(AlertView&, int index) override {
            dismissed.push_back(index);
        }
    } receiver;
    // The cancel button takes index 0 and the other titles follow, so 确定 is 1 and 重试 is 2.
    auto alert = AlertView::create("提示", "该线路不包含您输入的站点", &receiver, "取消", {"确定", "重试"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    alert->show();
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"该线路不包含您输入的站点"});
    EXPECT_TRUE(driver.findByText("重试"));

    EXPECT_TRUE(driver.pressAlertButton("重试"));
    // One press reports the same index to both the click and the dismiss callbacks and removes the
    // alert. A later press by index finds no alert and calls nothing.
    EXPECT_EQ(receiver.clicked, std::vector<int>{2});
    EXPECT_EQ(receiver.dismissed, std::vector<int>{2});
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_FALSE(driver.pressAlertButton(0));
    EXPECT_EQ(receiver.clicked.size(), 1u);
}

TEST(AlertTest, WaitingAlertWithoutButtonsIsDismissedByCode) {
    TestDriver driver;
    struct Receiver : AlertViewDelegate {
        int clicked{0};
        int dismissed{0};
        void alertViewClickedButtonAtIndex(AlertView&, int) override { ++clicked; }
        void alertViewDidDismissWithButtonIndex(AlertView&, int) override { ++dismissed; }
    } receiver;
    auto alert = AlertView::create("请稍候", "正在加载...", &receiver);
    alert->show();
    EXPECT_EQ(alert->numberOfButtons(), 0);
    EXPECT_FALSE(driver.pressAlertButton(0));
    ASSERT_EQ(driver.alerts().size(), 1u);
    // Dismissing from code tells the delegate about the dismissal only; no click is reported.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(receiver.clicked, 0);
    EXPECT_EQ(receiver.dismissed, 1);
}

TEST(AlertTest, ReceiverMayShowTheNextAlert) {
    TestDriver driver;
    auto first = AlertView::create("提示", "GPS编号错误", nullptr, "确定");
    first->setOnClick(
        [](AlertView&, int) { AlertView::create("提示", "无匹配信息", nullptr, "确定")->show(); });
    first->show();
    // With the test's reference dropped, the alert that is showing must still take the press.
    first.reset();
    EXPECT_TRUE(driver.pressAlertButton(0));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"无匹配信息"});
}

TEST(ActionSheetTest, CancelIsTheLastIndex) {
    TestDriver driver;
    struct Receiver : ActionSheetDelegate {
        std::vector<int> clicked;
        void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override {
            EXPECT_EQ(sheet.tag(), 1);
            clicked.push_back(index);
        }
    } receiver;
    // An action sheet puts its cancel button after the other buttons. Three titles take 0 to 2,
    // cancel takes 3, and there are four buttons in all.
    auto sheet = ActionSheet::create("请选择公交线路", &receiver, "取消", {}, {"1", "K1", "302"});
    sheet->setTag(1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->numberOfButtons(), 4);
    sheet->showInView(*driver.root());
    EXPECT_EQ(driver.sheetButtons(), (std::vector<std::string>{"1", "K1", "302", "取消"}));
    EXPECT_TRUE(driver.chooseSheetButton("取消"));
    EXPECT_TRUE(driver.sheets().empty());

    // A menu built button by button keeps the order it was built in.
    auto built = ActionSheet::create("选择具体的站台", &receiver);
    built->setTag(1);
    for (auto name : {"火车站", "火车站东"})
        built->addButtonWithTitle(name);
    // addButtonWithTitle returns the new button's index, here 2 after the two station names, and
    // it becomes the cancel index. Choosing index 1 reports 1, so clicked reads 3 and then 1.
    built->setCancelButtonIndex(built->addButtonWithTitle("取消"));
    built->show();
    EXPECT_TRUE(driver.chooseSheetButton(1));
    EXPECT_EQ(receiver.clicked, (std::vector<int>{3, 1}));
}

TEST(ActionSheetTest, LongMenuFitsOnTheScreen) {
    TestDriver driver;
    auto sheet = ActionSheet::create("请选择公交线路", nullptr, "取消");
    for (int i = 0; i < 20; ++i)
        sheet->addButtonWithTitle(std::to_string(i + 1));
    sheet->show();
    auto frame = sheet->frame();
    // The sheet stays between the 20-point status bar and the bottom of the 480-point screen, and
    // each direct subview lies within the sheet's height.
    EXPECT_GE(frame.y, 20);
    EXPECT_LE(frame.maxY(), 480);
    for (auto& v : sheet->subviews())
        EXPECT_LE(v->frame().maxY(), frame.height);
    // Buttons beyond the screen are reached by scrolling the menu.
    auto last = driver.findByText("20", Visibility::Any);
    ASSERT_TRUE(last);
    EXPECT_TRUE(driver.chooseSheetButton("20"));
}

// "取消" used to scroll with the other buttons, out of sight below a long list.
TEST(ActionSheetTest, ATallMenuKeepsItsCancelButtonInSightWhileTheOthersScroll) {
    TestDriver driver;
    struct Receiver : ActionSheetDelegate {
        std::vector<int> clicked;
        void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override { clicked.push_back(index); }
    } receiver;
    for (int buttons : {3, 9, 30}) {
        auto sheet = ActionSheet::create("选择具体的站台", &receiver);
        for (int i = 0; i < buttons; ++i)
            sheet->addButtonWithTitle("鼓楼(" + std::to_string(10001 + i) + ")");
        sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
        sheet->show();
        // For 3, 9 and 30 station buttons the cancel index equals the number of station buttons.
        // However long the list, cancel must be touchable, outside any ScrollView, and below the
        // list.
        EXPECT_LE(sheet->frame().maxY(), 480) << buttons;
        auto cancel = std::dynamic_pointer_cast<Button>(driver.findByText("取消", Visibility::Any));
        ASSERT_TRUE(cancel) << buttons;
        EXPECT_TRUE(driver.isTouchable(*cancel)) << buttons;
        EXPECT_FALSE(cancel->superview()->className() == "ScrollView") << buttons;
        auto first = driver.findByText("鼓楼(10001)", Visibility::Any);
        ASSERT_TRUE(first);
        EXPECT_TRUE(driver.isTouchable(*first)) << buttons;
        // The cancel button lies below every listed button that shows.
        auto list = first->superview();
        // Both rectangles are converted to window coordinates, so the list's bottom edge is
        // compared with the cancel button's top edge.
        EXPECT_LE(list->convertRectToView(list->bounds(), nullptr).maxY(),
                  cancel->convertRectToView(cancel->bounds(), nullptr).y)
            << buttons;
        ASSERT_TRUE(driver.tap(*cancel));
        EXPECT_TRUE(driver.sheets().empty());
        EXPECT_EQ(receiver.clicked.back(), buttons);
    }
}

TEST(PhoneWindowTest, ScreenshotIsTheWholeWindow) {
    TestDriver driver;
    auto label = Label::create({10, 10, 300, 30});
    label->setText("截图");
    driver.root()->addSubview(label);
    const std::string file = platform::documentsPath("window.png");
    ASSERT_TRUE(driver.screenshot(file));
    auto shot = Image::fromFile(file);
    // The screenshot covers the whole 320-by-480 window, not just the label. A path in a directory
    // that does not exist makes it fail.
    EXPECT_EQ(shot.size(), (Size{320, 480}));
    EXPECT_FALSE(driver.screenshot("/nonexistent-dir/x.png"));
}
