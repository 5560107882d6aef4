/*
 * Runs the question query page: loadView builds the form, the answer table and two hidden picker
 * panels, and viewDidLoad fills the picker lists and wires this object in as delegate and data
 * source. The time-range and category fields open their picker panels instead of a keyboard, and
 * each panel's done button copies the selected row into its field. Sumbit sends the name,
 * telephone and category, dated from the service's first day up to today, and doWithSuccess turns
 * the reply's question records into m_questions for the table. The accessors force the view to
 * load before handing out a control.
 */
#include "Classes/SubUserQuestionQurey.h"

#include "Classes/SubMoreUserFeedback.h"
#include "Helper/Common/AppConfig.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "platform/DateFormat.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

using namespace platform::ui;

namespace {

// Alert text for replies that cannot be read or that fail.
const char* const kNoAnswer = "获取问题信息失败，请重试。";
// The interaction service keeps questions from this day on.
const char* const kServiceBegan = "2012-08-10";

} // namespace

SubUserQuestionQurey::SubUserQuestionQurey() = default;

SubUserQuestionQurey::~SubUserQuestionQurey() {
    // Pending requests and every view are detached so none of them calls back into this page after
    // it is destroyed. Each pointer is checked because the view may never have been loaded.
    m_requests.detachAll();
    for (auto& picker : {Picker, Picker2}) {
        if (picker)
            picker->setDelegate(nullptr);
    }
    for (auto& edit : {User, PhoneNum, context, timeRange}) {
        if (edit)
            edit->setDelegate(nullptr);
    }
    if (m_tableAnswers) {
        m_tableAnswers->setDataSource(nullptr);
        m_tableAnswers->setDelegate(nullptr);
    }
}

// The frames are fixed for a 320×460 page. The form rows start at y 52, under the navigation bar.
// The table takes the rest, from y 204 down to 460.
std::shared_ptr<View> SubUserQuestionQurey::loadView() {
    auto view = View::create(Rect{0, 0, 320, 460});
    view->setBackgroundColor(Color::rgb(236, 240, 244));
    // A touch on the page itself puts the keyboard away.
    view->addTapHandler(1, [](Point) { endEditing(); });
    m_navigationBar = NavigationBar::create();
    m_navigationBar->setTitle("查询提问");
    view->addSubview(m_navigationBar);

    view->addSubview(feedbackCaption("时间范围", Rect{16, 52, 70, 30}));
    timeRange = feedbackField(Rect{90, 52, 214, 30}, "请选择时间范围");
    view->addSubview(timeRange);
    view->addSubview(feedbackCaption("问题类别", Rect{16, 88, 70, 30}));
    context = feedbackField(Rect{90, 88, 214, 30}, "请选择问题类别");
    view->addSubview(context);
    view->addSubview(feedbackCaption("姓名", Rect{16, 124, 38, 30}));
    User = feedbackField(Rect{54, 124, 102, 30}, "姓名");
    view->addSubview(User);
    view->addSubview(feedbackCaption("电话", Rect{164, 124, 38, 30}));
    PhoneNum = feedbackField(Rect{202, 124, 102, 30}, "电话");
    PhoneNum->setKeyboardType(KeyboardType::PhonePad);
    view->addSubview(PhoneNum);
    m_btnQuery = Button::create(Rect{16, 162, 288, 34}, ButtonType::RoundedRect);
    m_btnQuery->setTitle("查询");
    m_btnQuery->setAction([this] { Sumbit(); });
    view->addSubview(m_btnQuery);
    // The table stays hidden until a reply holds at least one question.
    m_tableAnswers = TableView::create(Rect{0, 204, 320, 256});
    m_tableAnswers->setBackgroundColor(Color{1, 1, 1, 0.9});
    m_tableAnswers->setRowHeight(kRowHeight);
    m_tableAnswers->setAllowsSelection(false);
    m_tableAnswers->setHidden(true);
    view->addSubview(m_tableAnswers);

    // The panels are only created here. viewDidLoad hides them and adds them to the page, so it
    // must run after this.
    PickerView = feedbackPickerPanel(Picker, [this] { buttonPressed(); });
    PickerView2 = feedbackPickerPanel(Picker2, [this] { btn_Press2(); });
    return view;
}

void SubUserQuestionQurey::viewDidLoad() {
    m_navigationBar->setLeftButton("提问", [this] { barItemAction(); });
    // The six time-range labels are shown to the user but never sent, as the note in Sumbit
    // explains.
    myPickerData = {"一天内", "最近三天", "最近一周", "最近一月", "最近三月", "最近半年"};
    myPickerData2 = feedbackCategories();
    for (auto& panel : {PickerView, PickerView2}) {
        panel->setHidden(true);
        view()->addSubview(panel);
    }
    // The pickers get their delegate before reloadAllComponents, so the reload reads its rows from
    // this page's lists.
    Picker->setDelegate(this);
    Picker2->setDelegate(this);
    Picker->reloadAllComponents();
    Picker2->reloadAllComponents();
    for (auto& edit : {User, PhoneNum, context, timeRange})
        edit->setDelegate(this);
    m_tableAnswers->setDataSource(this);
    m_tableAnswers->setDelegate(this);
}

void SubUserQuestionQurey::barItemAction() {
    endEditing();
    view()->removeFromSuperview();
}

// Exactly one panel is visible afterwards: the one that was passed in. Bringing it to the front
// keeps it above the table and the form.
void SubUserQuestionQurey::showPanel(View& panel) {
    endEditing();
    PickerView->setHidden(&panel != PickerView.get());
    PickerView2->setHidden(&panel != PickerView2.get());
    view()->bringSubviewToFront(panel);
}

bool SubUserQuestionQurey::textFieldShouldBeginEditing(TextField& edit) {
    // The time range and the category come from their pickers only.
    if (&edit == timeRange.get()) {
        showPanel(*PickerView);
        return false;
    }
    if (&edit == context.get()) {
        showPanel(*PickerView2);
        return false;
    }
    // A free-text field hides both panels so they do not cover it while typing.
    PickerView->setHidden(true);
    PickerView2->setHidden(true);
    return true;
}

bool SubUserQuestionQurey::textFieldShouldReturn(TextField& edit) {
    edit.resignFirstResponder();
    return true;
}

void SubUserQuestionQurey::buttonPressed() {
    // A row outside the list, such as a negative one, leaves the field's text unchanged. The panel
    // still closes.
    const int row = Picker->selectedRow();
    if (row >= 0 && row < static_cast<int>(myPickerData.size()))
        timeRange->setText(myPickerData[static_cast<size_t>(row)]);
    PickerView->setHidden(true);
}

void SubUserQuestionQurey::btn_Press2() {
    const int row = Picker2->selectedRow();
    if (row >= 0 && row < static_cast<int>(myPickerData2.size()))
        context->setText(myPickerData2[static_cast<size_t>(row)]);
    PickerView2->setHidden(true);
}

int SubUserQuestionQurey::pickerViewNumberOfRows(platform::ui::PickerView& picker) {
    // Any picker other than Picker is answered from the category list.
    return static_cast<int>(&picker == Picker.get() ? myPickerData.size() : myPickerData2.size());
}

std::string SubUserQuestionQurey::pickerViewTitleForRow(platform::ui::PickerView& picker, int row) {
    const auto& titles = &picker == Picker.get() ? myPickerData : myPickerData2;
    // A row out of range gives an empty title.
    if (row < 0 || row >= static_cast<int>(titles.size()))
        return {};
    return titles[static_cast<size_t>(row)];
}

std::string SubUserQuestionQurey::getTime() {
    // "yyyy" is the calendar year: on 31 December it is still that year.
    return platform::formatDate(platform::Clock::wallNow(), "yyyy-MM-dd");
}

void SubUserQuestionQurey::Sumbit() {
    endEditing();
    const std::string today = getTime();
    // The logged date is the same string that is sent below as strBegin_end.
    platform::logf("{}", today);
    // The chosen time range is shown, not sent: the service answers from its
    // first day up to today.
    auto client =
        WebServiceClient::initWithDelegateAndURLViewURL(this, view(), AppConfig::shared().interactUrl);
    // When no client can be made, nothing is sent and no alert is shown.
    if (!client)
        return;
    // The client is kept in m_requests, which isSending reads and the destructor detaches.
    m_requests.add(client);
    client->startWithActionKeyAndParameters("Execute_Interact_Ds", {
                                                                       {"name", User->text()},
                                                                       {"tel", PhoneNum->text()},
                                                                       {"group", context->text()},
                                                                       {"strBegin_date", kServiceBegan},
                                                                       {"strBegin_end", today},
                                                                   });
}

void SubUserQuestionQurey::doWithSuccess(const std::optional<std::string>& fragment) {
    if (!fragment || fragment->size() < 2)
        MyHelper::showAlertMessage("", "对不起，服务器请求失败。");
    // The reply must parse and its first record must carry both code and msg. Otherwise the
    // generic failure alert is shown and the current list is left as it was.
    auto result = SoapResult::parse(fragment);
    if (!result || !result->first().has("code") || !result->first().has("msg")) {
        answerUnusable();
        return;
    }
    // On code 999 the method returns before clearing, so the previous answers stay in the table.
    if (result->code() == "999") {
        MyHelper::showAlertMessage("提示", "公交系统正在升级。");
        return;
    }
    // Only code 200 reads the question records. For any other code the list stays empty, the table
    // is hidden, and the no-data alert is shown.
    m_questions.clear();
    if (result->code() == "200") {
        for (const auto* record : result->list("question"))
            m_questions.push_back(
                {record->field("question"), record->field("answer"), record->field("time")});
    }
    m_tableAnswers->setHidden(m_questions.empty());
    m_tableAnswers->reloadData();
    if (m_questions.empty())
        MyHelper::showAlertMessage("提示", "对不起，没有任何数据。");
}

// The error text is not used. Every failure shows the same alert.
void SubUserQuestionQurey::doWithError(const std::string&) {
    answerUnusable();
}

void SubUserQuestionQurey::answerUnusable() {
    MyHelper::showAlertMessage("", kNoAnswer);
}

int SubUserQuestionQurey::tableViewNumberOfRows(TableView&) {
    return static_cast<int>(m_questions.size());
}

// A new cell is built for each request, with no reuse. A row outside m_questions gets an empty
// cell.
std::shared_ptr<TableViewCell> SubUserQuestionQurey::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Default);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (row < 0 || row >= static_cast<int>(m_questions.size()))
        return cell;
    // The three labels are stacked at y 4, 40 and 69. The time label ends at 84, inside the
    // 86-point kRowHeight.
    const auto& item = m_questions[static_cast<size_t>(row)];
    auto question = Label::create(Rect{10, 4, 300, 36});
    question->setText(item.strQuestion);
    question->setFont(Font::boldSystemFont(14));
    question->setNumberOfLines(2);
    question->setBackgroundColor(Color::clear());
    auto answer = Label::create(Rect{10, 40, 300, 30});
    answer->setText("答：" + item.strAnswer);
    answer->setFont(Font::systemFont(13));
    answer->setTextColor(Color::rgb(32, 90, 158));
    answer->setNumberOfLines(2);
    answer->setBackgroundColor(Color::clear());
    auto time = Label::create(Rect{10, 69, 300, 15});
    time->setText(item.strTime);
    time->setFont(Font::systemFont(11));
    time->setTextColor(Color::gray());
    time->setTextAlignment(TextAlignment::Right);
    time->setBackgroundColor(Color::clear());
    for (auto& label : {question, answer, time})
        cell->contentView()->addSubview(label);
    return cell;
}

// view() is called only for the load it triggers on first use, so the member is created before it
// is dereferenced. Each accessor below follows the same pattern.
TextField& SubUserQuestionQurey::userField() {
    view();
    return *User;
}

TextField& SubUserQuestionQurey::phoneField() {
    view();
    return *PhoneNum;
}

TextField& SubUserQuestionQurey::categoryField() {
    view();
    return *context;
}

TextField& SubUserQuestionQurey::timeRangeField() {
    view();
    return *timeRange;
}

platform::ui::PickerView& SubUserQuestionQurey::timeRangePicker() {
    view();
    return *Picker;
}

platform::ui::PickerView& SubUserQuestionQurey::categoryPicker() {
    view();
    return *Picker2;
}

View& SubUserQuestionQurey::timeRangePanel() {
    view();
    return *PickerView;
}

View& SubUserQuestionQurey::categoryPanel() {
    view();
    return *PickerView2;
}

TableView& SubUserQuestionQurey::answersTable() {
    view();
    return *m_tableAnswers;
}

Button& SubUserQuestionQurey::queryButton() {
    view();
    return *m_btnQuery;
}

NavigationBar& SubUserQuestionQurey::navigationBar() {
    view();
    return *m_navigationBar;
}
