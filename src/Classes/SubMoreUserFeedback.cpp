/*
 * Runs the feedback form: a scroll view holding name, sex, telephone, category and description,
 * with a picker panel for the category. loadView only builds the views. viewDidLoad then sets the
 * default sex, the scroll size and the picker rows, puts the hidden picker panel above the form,
 * and attaches every delegate, so it must run after loadView. The category field never takes the
 * keyboard and opens the picker instead. btn_Sumbit sends the form to the interaction service, and
 * doWithSuccess and doWithError answer with alerts. The accessors at the end force the view to
 * load before they return a member.
 */
#include "Classes/SubMoreUserFeedback.h"

#include "Classes/SubUserQuestionQurey.h"
#include "Helper/Common/AppConfig.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

using namespace platform::ui;

namespace {

// The radio images: kRadioOn marks the chosen sex and kRadioOff the other one.
const char* const kRadioOn = "danxuan_click.png";
const char* const kRadioOff = "danxuan_press.png";
// This text is shown both when the answer cannot be read and when the request fails.
const char* const kNoAnswer = "获取问题信息失败，请重试。";

} // namespace

// The clear background lets the form's own colour show behind each caption.
std::shared_ptr<Label> feedbackCaption(const std::string& text, Rect frame) {
    auto label = Label::create(frame);
    label->setText(text);
    label->setFont(Font::systemFont(15));
    label->setBackgroundColor(Color::clear());
    return label;
}

std::shared_ptr<TextField> feedbackField(Rect frame, const std::string& placeholder) {
    auto edit = TextField::create(frame);
    edit->setBorderStyle(BorderStyle::RoundedRect);
    edit->setPlaceholder(placeholder);
    edit->setFont(Font::systemFont(15));
    return edit;
}

// The new picker is handed back through the reference. The panel sits at y = 460 - 216 = 244, so
// it is flush with the bottom of a 460-point screen, and its 36-point button row plus the
// 180-point picker fill its 216 points.
std::shared_ptr<View> feedbackPickerPanel(std::shared_ptr<platform::ui::PickerView>& picker,
                                          std::function<void()> done) {
    auto panel = View::create(Rect{0, 460 - 216, 320, 216});
    panel->setBackgroundColor(Color::rgb(220, 224, 230));
    auto button = Button::create(Rect{250, 4, 62, 28}, ButtonType::RoundedRect);
    button->setTitle("完成");
    button->setAction(std::move(done));
    panel->addSubview(button);
    picker = platform::ui::PickerView::create(Rect{0, 36, 320, 180});
    panel->addSubview(picker);
    return panel;
}

// The list is built once, on the first call, and its order is the order of the picker rows.
const std::vector<std::string>& feedbackCategories() {
    static const std::vector<std::string> categories{
        "安全管理", "电子设备管理(信息化)", "服务管理", "公交场站", "票务管理(IC卡)", "线网管理", "营运管理",
        "车辆管理",
    };
    return categories;
}

SubMoreUserFeedback::SubMoreUserFeedback() : MoreCommandPage("用户意见反馈") {}

// Pending requests are detached and every control loses this object as its delegate, so nothing
// calls back after destruction.
SubMoreUserFeedback::~SubMoreUserFeedback() {
    m_requests.detachAll();
    if (Picker)
        Picker->setDelegate(nullptr);
    for (auto& edit : {name, PhoneNum, Classify}) {
        if (edit)
            edit->setDelegate(nullptr);
    }
    if (Detils)
        Detils->setDelegate(nullptr);
    if (ScrollviewC)
        ScrollviewC->setDelegate(nullptr);
}

std::shared_ptr<View> SubMoreUserFeedback::loadView() {
    auto view = View::create(Rect{0, 0, 320, 460});
    view->setBackgroundColor(Color::rgb(236, 240, 244));
    m_navigationBar = NavigationBar::create();
    m_navigationBar->setTitle("用户意见反馈");
    view->addSubview(m_navigationBar);

    // The scroll view starts below the navigation bar and fills the rest of the page.
    ScrollviewC = ScrollView::create(Rect{0, NavigationBar::kHeight, 320, 460 - NavigationBar::kHeight});
    ScrollviewC->setBackgroundColor(Color::clear());
    view->addSubview(ScrollviewC);
    // Rows start 42 points apart, at y = 14, 56, 98, 140 and 182. The note ends at y = 492, and
    // kFormHeight, set in viewDidLoad, gives the content room to scroll.
    ScrollviewC->addSubview(feedbackCaption("姓名", Rect{16, 14, 70, 32}));
    name = feedbackField(Rect{90, 14, 214, 32}, "您的姓名");
    ScrollviewC->addSubview(name);
    ScrollviewC->addSubview(feedbackCaption("性别", Rect{16, 56, 70, 32}));
    btn_Man = Button::create(Rect{90, 60, 70, 24});
    btn_Man->setAction([this] { btn_PressMan(); });
    btn_Woman = Button::create(Rect{170, 60, 70, 24});
    btn_Woman->setAction([this] { btn_PressWoman(); });
    // The pairs hold copies of the shared pointers, so the titles are still applied to the same
    // two buttons.
    for (auto& [button, title] : {std::pair{btn_Man, "男"}, std::pair{btn_Woman, "女"}}) {
        button->setTitle(title);
        button->setTitleColor(Color::darkText());
        ScrollviewC->addSubview(button);
    }
    // The man button starts as the chosen one, which matches the "男" placed in Sex.
    btn_Man->setImage(Image::named(kRadioOn));
    btn_Woman->setImage(Image::named(kRadioOff));
    ScrollviewC->addSubview(feedbackCaption("电话", Rect{16, 98, 70, 32}));
    PhoneNum = feedbackField(Rect{90, 98, 214, 32}, "便于我们联系您");
    PhoneNum->setKeyboardType(KeyboardType::PhonePad);
    ScrollviewC->addSubview(PhoneNum);
    ScrollviewC->addSubview(feedbackCaption("问题类别", Rect{16, 140, 70, 32}));
    Classify = feedbackField(Rect{90, 140, 214, 32}, "请选择问题类别");
    ScrollviewC->addSubview(Classify);
    ScrollviewC->addSubview(feedbackCaption("问题描述", Rect{16, 182, 120, 24}));
    Detils = TextView::create(Rect{16, 210, 288, 180});
    Detils->setFont(Font::systemFont(15));
    Detils->setBackgroundColor(Color::white());
    Detils->setBorder(1, Color::rgb(190, 196, 204));
    Detils->setCornerRadius(6);
    ScrollviewC->addSubview(Detils);
    m_btnSubmit = Button::create(Rect{16, 404, 288, 40}, ButtonType::RoundedRect);
    m_btnSubmit->setTitle("提交");
    m_btnSubmit->setAction([this] { btn_Sumbit(); });
    ScrollviewC->addSubview(m_btnSubmit);
    auto note = feedbackCaption("您的意见我们会认真处理，答复可在“查询提问”中查看。", Rect{16, 452, 288, 40});
    note->setNumberOfLines(0);
    note->setFont(Font::systemFont(13));
    note->setTextColor(Color::rgb(100, 100, 100));
    ScrollviewC->addSubview(note);

    // The panel is built here but added to the page in viewDidLoad.
    PickerView = feedbackPickerPanel(Picker, [this] { buttonPressed(); });
    return view;
}

void SubMoreUserFeedback::viewDidLoad() {
    m_navigationBar->setLeftButton("返回", [this] { barItemAction(); });
    m_navigationBar->setRightButton("查询提问", [this] { showQuestion(); });
    // Sex is reset to "男" here so it matches the radio images that loadView set.
    Sex = "男";
    ScrollviewC->setContentSize(Size{320, kFormHeight});
    ScrollviewC->setBounces(false);
    myPickerData = feedbackCategories();
    Picker->setDelegate(this);
    Picker->reloadAllComponents();
    PickerView->setHidden(true);
    // The panel is added after the scroll view, so it lies above the form, and it starts hidden.
    view()->addSubview(PickerView);
    Classify->setDelegate(this);
    Detils->setDelegate(this);
    ScrollviewC->setDelegate(this);
    name->setDelegate(this);
    PhoneNum->setDelegate(this);
}

void SubMoreUserFeedback::barItemAction() {
    endEditing();
    // The keyboard and the picker are put away before the page closes.
    PickerView->setHidden(true);
    close();
}

void SubMoreUserFeedback::showQuestion() {
    endEditing();
    // An earlier query page's view is removed before its controller is replaced, so only one query
    // page covers the form at a time.
    if (m_questionPage && m_questionPage->isViewLoaded())
        m_questionPage->view()->removeFromSuperview();
    m_questionPage = std::make_unique<SubUserQuestionQurey>();
    auto page = m_questionPage->view();
    page->setFrame(Rect{0, 0, 320, 460});
    view()->addSubview(page);
}

void SubMoreUserFeedback::btn_PressMan() {
    btn_Man->setImage(Image::named(kRadioOn));
    btn_Woman->setImage(Image::named(kRadioOff));
    Sex = "男";
}

void SubMoreUserFeedback::btn_PressWoman() {
    btn_Man->setImage(Image::named(kRadioOff));
    btn_Woman->setImage(Image::named(kRadioOn));
    Sex = "女";
}

void SubMoreUserFeedback::buttonPressed() {
    // An out-of-range selection leaves the category text unchanged, and the panel hides either
    // way.
    const int row = Picker->selectedRow();
    if (row >= 0 && row < static_cast<int>(myPickerData.size()))
        Classify->setText(myPickerData[static_cast<size_t>(row)]);
    PickerView->setHidden(true);
}

bool SubMoreUserFeedback::textFieldShouldBeginEditing(TextField& edit) {
    // Returning false keeps the keyboard from opening for the category field. The picker is
    // brought to the front because views added later, such as the keyboard layer or a query page,
    // would otherwise cover it.
    if (&edit == Classify.get()) {
        // The category comes from the picker only.
        endEditing();
        PickerView->setHidden(false);
        view()->bringSubviewToFront(*PickerView);
        return false;
    }
    // Starting to edit any other field hides the picker.
    PickerView->setHidden(true);
    return true;
}

bool SubMoreUserFeedback::textFieldShouldReturn(TextField& edit) {
    edit.resignFirstResponder();
    return true;
}

void SubMoreUserFeedback::textViewDidBeginEditing(TextView&) {
    PickerView->setHidden(true);
    // Any earlier layer is removed first so layers never stack. The new 320x480 layer covers the
    // page, and tapping it ends editing through hideKeyBoard.
    removeKeyboardLayer();
    auto layer = View::create(Rect{0, 0, 320, 480});
    layer->setBackgroundColor(Color::clear());
    layer->setTag(kKeyboardLayerTag);
    layer->addTapHandler(1, [this](Point) { hideKeyBoard(); });
    view()->addSubview(layer);
}

void SubMoreUserFeedback::textViewDidEndEditing(TextView&) {
    removeKeyboardLayer();
}

void SubMoreUserFeedback::removeKeyboardLayer() {
    // The layer is found by kKeyboardLayerTag, and if there is none, nothing happens.
    if (auto layer = view()->viewWithTag(kKeyboardLayerTag))
        layer->removeFromSuperview();
}

void SubMoreUserFeedback::hideKeyBoard() {
    removeKeyboardLayer();
    HideTextField();
}

void SubMoreUserFeedback::HideTextField() {
    endEditing();
}

int SubMoreUserFeedback::pickerViewNumberOfRows(platform::ui::PickerView&) {
    return static_cast<int>(myPickerData.size());
}

std::string SubMoreUserFeedback::pickerViewTitleForRow(platform::ui::PickerView&, int row) {
    // A row outside the category list gets an empty title.
    if (row < 0 || row >= static_cast<int>(myPickerData.size()))
        return {};
    return myPickerData[static_cast<size_t>(row)];
}

void SubMoreUserFeedback::btn_Sumbit() {
    // Nothing is checked here: the operator's service decides what it takes.
    auto client =
        WebServiceClient::initWithDelegateAndURLViewURL(this, view(), AppConfig::shared().interactUrl);
    if (!client)
        return;
    m_requests.add(client);
    // Sex comes from the radio buttons and errMsg is always sent as "000". Each tap sends another
    // request, even while an earlier one is still pending.
    client->startWithActionKeyAndParameters("Execute_Interact_Add", {
                                                                        {"name", name->text()},
                                                                        {"sex", Sex},
                                                                        {"tel", PhoneNum->text()},
                                                                        {"group", Classify->text()},
                                                                        {"context", Detils->text()},
                                                                        {"errMsg", "000"},
                                                                    });
}

void SubMoreUserFeedback::doWithSuccess(const std::optional<std::string>& fragment) {
    auto result = SoapResult::parse(fragment);
    // A reply without both code and msg in its first row is treated the same as no reply.
    if (!result || !result->first().has("code") || !result->first().has("msg")) {
        answerUnusable();
        return;
    }
    if (result->code() == "999") {
        MyHelper::showAlertMessage("提示", "公交系统正在升级。");
        return;
    }
    // Any code other than "999" or "200" shows nothing. The form is not cleared, even after a
    // success.
    if (result->code() == "200")
        MyHelper::showAlertMessage("提示", "问题提交成功！");
}

void SubMoreUserFeedback::doWithError(const std::string&) {
    answerUnusable();
}

void SubMoreUserFeedback::answerUnusable() {
    // The form stays as it is, so the rider can send the same text again.
    MyHelper::showAlertMessage("", kNoAnswer);
}

TextField& SubMoreUserFeedback::nameField() {
    // view() loads the page so that every member exists; its result is discarded. The accessors
    // below do the same.
    view();
    return *name;
}

TextField& SubMoreUserFeedback::phoneField() {
    view();
    return *PhoneNum;
}

TextField& SubMoreUserFeedback::classifyField() {
    view();
    return *Classify;
}

TextView& SubMoreUserFeedback::detailsView() {
    view();
    return *Detils;
}

platform::ui::PickerView& SubMoreUserFeedback::picker() {
    view();
    return *Picker;
}

View& SubMoreUserFeedback::pickerPanel() {
    view();
    return *PickerView;
}

ScrollView& SubMoreUserFeedback::form() {
    view();
    return *ScrollviewC;
}

Button& SubMoreUserFeedback::manButton() {
    view();
    return *btn_Man;
}

Button& SubMoreUserFeedback::womanButton() {
    view();
    return *btn_Woman;
}

Button& SubMoreUserFeedback::submitButton() {
    view();
    return *m_btnSubmit;
}

NavigationBar& SubMoreUserFeedback::navigationBar() {
    view();
    return *m_navigationBar;
}
