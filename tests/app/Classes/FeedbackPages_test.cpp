// Feedback to the operator and the question query: the form and its pickers,
// what each sends to the interaction service, every answer's alert, a form
// that keeps the rider's text when no usable answer comes, and the answered
// questions listed under the query.
#include "Classes/SubMoreUserFeedback.h"
#include "Classes/SubUserQuestionQurey.h"
#include "Helper/Common/AppConfig.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/DateFormat.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/support/LocalHttpServer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace platform;
using namespace platform::ui;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Wraps each name/value pair in its own element inside one Table element, in the order given; for
// example {{"code","200"}} gives <Table><code>200</code></Table>. Values are not escaped.
std::string record(const Fields& fields) {
    std::string text = "<Table>";
    for (auto& [name, value] : fields)
        text += "<" + name + ">" + value + "</" + name + ">";
    return text + "</Table>";
}

// Joins ready-made records inside one NewDataSet element. With no records it gives just the empty
// pair, which one query case sends on its own.
std::string dataset(const std::vector<std::string>& records) {
    std::string text = "<NewDataSet>";
    for (auto& r : records)
        text += r;
    return text + "</NewDataSet>";
}

// The value of a parameter in a sent envelope; none when it is not there.
std::optional<std::string> parameter(const std::string& envelope, const std::string& name) {
    // A self-closing tag counts as present with an empty value. It is checked first, so an empty
    // form field sent as <tel/> compares equal to "".
    if (envelope.find("<" + name + "/>") != std::string::npos)
        return "";
    auto open = envelope.find("<" + name + ">");
    if (open == std::string::npos)
        return std::nullopt;
    // Skips past the opening tag, whose length is the name plus the two angle brackets. For "tel"
    // that is 5 characters, so in <tel>139</tel> the value starts at "139".
    open += name.size() + 2;
    // Searches for the closing tag only from after the opening one, so the value ends at the first
    // matching close.
    auto close = envelope.find("</" + name + ">", open);
    if (close == std::string::npos)
        return std::nullopt;
    return envelope.substr(open, close - open);
}

// An interaction service whose answers the test writes. Every envelope sent
// is kept, in order.
class FeedbackTest : public testing::Test {
protected:
    // Routes every POST to the one SOAP path through this handler, which records the call and
    // replies with whatever fragment the test last set for that action.
    void SetUp() override {
        server.http().Post(
            "/InteractService.asmx", [this](const httplib::Request& req, httplib::Response& res) {
                auto action = req.get_header_value("SOAPAction");
                // Keeps only the text after the last slash of the SOAPAction header. If the header
                // has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole header is
                // kept.
                action = action.substr(action.rfind('/') + 1);
                // Drops a closing quote left from the quoted header value, so a header ending in
                // /Execute_Interact_Add" becomes Execute_Interact_Add, the key that answer() uses.
                if (!action.empty() && action.back() == '"')
                    action.pop_back();
                std::lock_guard lock(mutex);
                // The request is recorded before the reply is chosen, so even a call that gets the
                // 500 reply shows in sent.
                sent.emplace_back(action, req.body);
                // operator[] inserts an empty fragment for an action the test never set, so such a
                // call gets an envelope with an empty result rather than the error reply.
                if (answers[action] == kNoFragment) {
                    res.status = 500;
                    res.set_content("busy", "text/plain");
                    return;
                }
                // Places the fragment as the text of a single result element inside a SOAP body;
                // the element names are placeholders.
                res.set_content("<soap:Envelope><soap:Body><xResponse><xResult>" + answers[action] +
                                    "</xResult></xResponse></soap:Body></soap:Envelope>",
                                "text/xml");
            });
        server.start();
        // Keeps a copy of the whole config so TearDown can restore it, because each case rewrites
        // interactUrl.
        saved = AppConfig::shared();
        AppConfig::shared().interactUrl = server.url("/InteractService.asmx");
    }
    void TearDown() override {
        // Closes any alert still open first, so the next test's alert lists start empty.
        dismissAlerts();
        AppConfig::shared() = saved;
        // Closes idle HTTP connections and drains pending main-thread work before the members, the
        // server among them, are destroyed.
        httpCloseIdleConnections();
        driver.runUntilIdle();
    }

    void answer(const std::string& action, const std::string& fragment) {
        std::lock_guard lock(mutex);
        answers[action] = fragment;
    }
    size_t sentCount() {
        std::lock_guard lock(mutex);
        return sent.size();
    }
    std::pair<std::string, std::string> lastSent() {
        std::lock_guard lock(mutex);
        return sent.empty() ? std::pair<std::string, std::string>{} : sent.back();
    }
    // Sends and waits until the page has heard the answer (or the failure).
    template <typename Page> void sendAndSettle(Page& page, const std::function<void()>& send) {
        // The send runs on the calling thread. The reply arrives through the driver's run loop, so
        // isSending is polled under runUntil rather than waited on directly.
        send();
        ASSERT_TRUE(driver.runUntil([&] { return !page.isSending(); }));
        // Runs what the finished request queued, such as its alerts and table reloads, so the
        // checks that follow see them.
        driver.runUntilIdle();
    }
    void dismissAlerts() {
        // pressAlertButton returns true while there is an alert to press, so this loop closes
        // every stacked alert, one after the other.
        while (driver.pressAlertButton(0)) {
        }
    }
    std::unique_ptr<SubMoreUserFeedback> openFeedback() {
        // The caller owns the page through the returned pointer. Its view joins the driver's root
        // so that taps and isInWindow work on it.
        auto page = std::make_unique<SubMoreUserFeedback>();
        driver.root()->addSubview(page->view());
        return page;
    }

    // A fragment value that makes the handler answer with status 500 and a non-SOAP body instead
    // of an envelope.
    static constexpr const char* kNoFragment = "<none>";
    TestDriver driver;
    LocalHttpServer server;
    AppConfig saved;
    std::mutex mutex;
    // Maps an action name to the fragment its next reply carries. It is read on the server thread
    // and written from the test, both under mutex.
    std::map<std::string, std::string> answers;
    // Holds action and raw body pairs in the order the server received them, across every request
    // of one test.
    std::vector<std::pair<std::string, std::string>> sent;
};

// The same loop as the fixture's dismissAlerts, for FeedbackAppTest, which does not derive from
// FeedbackTest.
void dismissAlertsOf(TestDriver& driver) {
    while (driver.pressAlertButton(0)) {
    }
}

// Picker rows in order. The tests pick by index: 2 is 服务管理, 4 is 票务管理(IC卡), 5 is 线网管理, and 7 is
// the last.
const std::vector<std::string> kCategories{
    "安全管理", "电子设备管理(信息化)", "服务管理", "公交场站", "票务管理(IC卡)", "线网管理", "营运管理",
    "车辆管理"};

} // namespace

TEST_F(FeedbackTest, TheFormItsCategoryPickerAndTheSexButtons) {
    auto page = openFeedback();
    EXPECT_EQ(page->form().contentSize().height, SubMoreUserFeedback::kFormHeight);
    EXPECT_FALSE(page->form().bounces());
    EXPECT_EQ(page->navigationBar().leftButton()->currentTitle(), "返回");
    EXPECT_EQ(page->navigationBar().rightButton()->currentTitle(), "查询提问");
    EXPECT_TRUE(page->pickerPanel().isHidden());
    std::vector<std::string> shown;
    for (int row = 0; row < page->picker().numberOfRows(); ++row)
        shown.push_back(page->picker().titleForRow(row));
    EXPECT_EQ(shown, kCategories);

    // The category comes from the picker, never from the keyboard.
    ASSERT_TRUE(driver.tap(page->classifyField()));
    EXPECT_FALSE(page->pickerPanel().isHidden());
    // With no first responder, no keyboard opened for the category field; only the picker panel
    // shows.
    EXPECT_EQ(driver.firstResponder(), nullptr);
    ASSERT_TRUE(driver.choosePickerRow(page->picker(), 4));
    ASSERT_TRUE(driver.tapText("完成"));
    EXPECT_EQ(page->classifyField().text(), "票务管理(IC卡)");
    EXPECT_TRUE(page->pickerPanel().isHidden());
    // Another field hides the panel and takes the keyboard.
    ASSERT_TRUE(driver.tap(page->classifyField()));
    // Typing into another field must both hide the open picker panel and move the first responder
    // there.
    ASSERT_TRUE(driver.type(page->nameField(), "王"));
    EXPECT_TRUE(page->pickerPanel().isHidden());
    EXPECT_EQ(driver.firstResponder().get(), &page->nameField());

    EXPECT_EQ(page->sex(), "男");
    // The selected sex button shows danxuan_click.png and the other shows danxuan_press.png; these
    // swap on each tap.
    EXPECT_EQ(page->manButton().imageForState(ControlState::Normal).name(), "danxuan_click.png");
    ASSERT_TRUE(driver.tap(page->womanButton()));
    EXPECT_EQ(page->sex(), "女");
    EXPECT_EQ(page->manButton().imageForState(ControlState::Normal).name(), "danxuan_press.png");
    EXPECT_EQ(page->womanButton().imageForState(ControlState::Normal).name(), "danxuan_click.png");
    ASSERT_TRUE(driver.tap(page->manButton()));
    EXPECT_EQ(page->sex(), "男");
    EXPECT_EQ(page->womanButton().imageForState(ControlState::Normal).name(), "danxuan_press.png");

    // Writing the message lays a layer over the page; one tap on it ends the editing.
    ASSERT_TRUE(driver.tap(page->detailsView()));
    auto layer = page->view()->viewWithTag(SubMoreUserFeedback::kKeyboardLayerTag);
    ASSERT_TRUE(layer);
    // The layer covers a full 320 by 480 area from the origin, so a tap anywhere on the page lands
    // on it.
    EXPECT_EQ(layer->frame(), (Rect{0, 0, 320, 480}));
    ASSERT_TRUE(driver.tap(*layer));
    EXPECT_EQ(page->view()->viewWithTag(SubMoreUserFeedback::kKeyboardLayerTag), nullptr);
    EXPECT_EQ(driver.firstResponder(), nullptr);
}

TEST_F(FeedbackTest, AnEmptyFormIsSentUnchangedToTheInteractionService) {
    answer("Execute_Interact_Add", dataset({record({{"code", "200"}, {"msg", "成功"}})}));
    auto page = openFeedback();
    sendAndSettle(*page, [&] { ASSERT_TRUE(driver.tap(page->submitButton())); });
    auto [action, envelope] = lastSent();
    EXPECT_EQ(action, "Execute_Interact_Add");
    const std::pair<const char*, const char*> expected[] = {
        {"name", ""}, {"sex", "男"}, {"tel", ""}, {"group", ""}, {"context", ""}, {"errMsg", "000"}};
    for (auto& [name, value] : expected)
        EXPECT_EQ(parameter(envelope, name), std::optional<std::string>(value)) << name << "\n" << envelope;
    // Checks the order of the fields in the envelope as well as their values.
    EXPECT_LT(envelope.find("<name"), envelope.find("<sex"));
    EXPECT_LT(envelope.find("<context"), envelope.find("<errMsg"));
}

TEST_F(FeedbackTest, EveryAnswerToFeedbackAndTheFormKeepsWhatWasTyped) {
    struct Case {
        const char* what;
        // An empty fragment also moves interactUrl to port 1 of the loopback address, which this
        // fixture's server does not use.
        std::string fragment; // empty: the service cannot be reached
        std::vector<std::string> titles;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"stored",
         dataset({record({{"code", "200"}, {"msg", "问题提交成功"}})}),
         {"提示"},
         {"问题提交成功！"}},
        {"upgrading",
         dataset({record({{"code", "999"}, {"msg", "维护中"}})}),
         {"提示"},
         {"公交系统正在升级。"}},
        {"another code shows nothing", dataset({record({{"code", "500"}, {"msg", "失败"}})}), {}, {}},
        {"a first record without msg",
         dataset({record({{"code", "200"}})}),
         {""},
         {"获取问题信息失败，请重试。"}},
        {"an answer without a fragment", kNoFragment, {""}, {"获取问题信息失败，请重试。"}},
        {"no answer", "", {""}, {"获取问题信息失败，请重试。"}},
    };
    auto page = openFeedback();
    ASSERT_TRUE(driver.type(page->nameField(), "张三"));
    ASSERT_TRUE(driver.type(page->phoneField(), "13800000000"));
    ASSERT_TRUE(driver.tap(page->womanButton()));
    ASSERT_TRUE(driver.tap(page->classifyField()));
    ASSERT_TRUE(driver.choosePickerRow(page->picker(), 2));
    ASSERT_TRUE(driver.tapText("完成"));
    page->detailsView().setText("冬天车里太冷了，请开暖气。");
    // The form is filled once before the loop, so every case also checks that a failed or finished
    // send leaves the typed values in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig::shared().interactUrl = c.fragment.empty() ? "http://127.0.0.1:1/InteractService.asmx"
                                                             : server.url("/InteractService.asmx");
        answer("Execute_Interact_Add", c.fragment);
        sendAndSettle(*page, [&] { ASSERT_TRUE(driver.tap(page->submitButton())); });
        EXPECT_EQ(driver.alertTitles(), c.titles);
        EXPECT_EQ(driver.alertMessages(), c.messages);
        dismissAlerts();
        // The page is still there with everything in it, ready to send again.
        EXPECT_TRUE(page->view()->isInWindow());
        EXPECT_EQ(page->nameField().text(), "张三");
        EXPECT_EQ(page->phoneField().text(), "13800000000");
        EXPECT_EQ(page->classifyField().text(), "服务管理");
        EXPECT_EQ(page->detailsView().text(), "冬天车里太冷了，请开暖气。");
        EXPECT_EQ(page->sex(), "女");
    }
    // What reached the service carries the form as typed.
    auto [action, envelope] = lastSent();
    EXPECT_EQ(parameter(envelope, "context"), "冬天车里太冷了，请开暖气。");
    EXPECT_EQ(parameter(envelope, "group"), "服务管理");
    EXPECT_EQ(parameter(envelope, "sex"), "女");
    EXPECT_EQ(parameter(envelope, "tel"), "13800000000");
}

TEST_F(FeedbackTest, AQueryOnNewYearsEveSendsThatDayWithItsOwnYearAndNotTheTimeRange) {
    // Fixes the clock at 21:00 on the last day of the year, so getTime must take both day and year
    // from that date.
    Clock::setManual(true, *parseDate("2026-12-31 21:00:00", "yyyy-MM-dd HH:mm:ss"));
    answer("Execute_Interact_Ds", dataset({record({{"code", "200"}, {"msg", "没有任何数据"}})}));
    auto feedback = openFeedback();
    ASSERT_TRUE(driver.tapText("查询提问"));
    auto* page = feedback->questionPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->timeRangePanel().isHidden());
    EXPECT_TRUE(page->categoryPanel().isHidden());
    std::vector<std::string> ranges;
    for (int row = 0; row < page->timeRangePicker().numberOfRows(); ++row)
        ranges.push_back(page->timeRangePicker().titleForRow(row));
    EXPECT_EQ(ranges, (std::vector<std::string>{"一天内", "最近三天", "最近一周", "最近一月", "最近三月",
                                                "最近半年"}));
    EXPECT_EQ(page->categoryPicker().numberOfRows(), 8);
    EXPECT_EQ(page->categoryPicker().titleForRow(7), "车辆管理");

    ASSERT_TRUE(driver.tap(page->timeRangeField()));
    EXPECT_FALSE(page->timeRangePanel().isHidden());
    EXPECT_EQ(driver.firstResponder(), nullptr);
    ASSERT_TRUE(driver.choosePickerRow(page->timeRangePicker(), 2));
    // findAllByText may return several views titled 完成; the test taps the last one found.
    ASSERT_TRUE(driver.tap(*driver.findAllByText("完成").back()));
    EXPECT_EQ(page->timeRangeField().text(), "最近一周");
    ASSERT_TRUE(driver.tap(page->categoryField()));
    EXPECT_FALSE(page->categoryPanel().isHidden());
    ASSERT_TRUE(driver.choosePickerRow(page->categoryPicker(), 5));
    ASSERT_TRUE(driver.tap(*driver.findAllByText("完成").back()));
    EXPECT_EQ(page->categoryField().text(), "线网管理");
    ASSERT_TRUE(driver.type(page->userField(), "李"));
    ASSERT_TRUE(driver.type(page->phoneField(), "139"));

    EXPECT_EQ(SubUserQuestionQurey::getTime(), "2026-12-31");
    sendAndSettle(*page, [&] { ASSERT_TRUE(driver.tap(page->queryButton())); });
    auto [action, envelope] = lastSent();
    EXPECT_EQ(action, "Execute_Interact_Ds");
    const std::pair<const char*, const char*> expected[] = {{"name", "李"},
                                                            {"tel", "139"},
                                                            {"group", "线网管理"},
                                                            {"strBegin_date", "2012-08-10"},
                                                            {"strBegin_end", "2026-12-31"}};
    for (auto& [name, value] : expected)
        EXPECT_EQ(parameter(envelope, name), std::optional<std::string>(value)) << name;
    EXPECT_EQ(envelope.find("最近一周"), std::string::npos);
    // A code 200 answer whose msg says there is no data gives this alert.
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"对不起，没有任何数据。"});
    dismissAlerts();

    // "提问" goes back to the form.
    ASSERT_TRUE(driver.tapText("提问"));
    EXPECT_FALSE(page->view()->isInWindow());
    EXPECT_TRUE(feedback->view()->isInWindow());
}

TEST_F(FeedbackTest, QueryAnswersListTheAnsweredQuestionsOrSayWhy) {
    const std::string answered = dataset({record({{"code", "200"},
                                                  {"msg", "成功"},
                                                  {"group", "服务管理"},
                                                  {"question", "能否增开夜班车？"},
                                                  {"answer", "明年起开通两条夜班线。"},
                                                  {"time", "2026-12-02 10:00:00"}}),
                                          record({{"group", "服务管理"},
                                                  {"question", "司机服务很好"},
                                                  {"answer", "感谢表扬。"},
                                                  {"time", "2026-11-20 09:00:00"}})});
    struct Case {
        const char* what;
        std::string fragment; // empty: the service cannot be reached
        std::vector<std::string> messages;
        std::vector<std::string> questions; // listed afterwards
    };
    const std::vector<std::string> listed{"能否增开夜班车？", "司机服务很好"};
    // Answers that say nothing about the questions leave the list as it was.
    const Case cases[] = {
        {"answered questions", answered, {}, listed},
        {"upgrading", dataset({record({{"code", "999"}, {"msg", "维护"}})}), {"公交系统正在升级。"}, listed},
        {"a data set without records", "<NewDataSet></NewDataSet>", {"获取问题信息失败，请重试。"}, listed},
        {"an answer without a fragment",
         kNoFragment,
         {"对不起，服务器请求失败。", "获取问题信息失败，请重试。"},
         listed},
        {"no answer", "", {"获取问题信息失败，请重试。"}, listed},
        {"200 without records",
         dataset({record({{"code", "200"}, {"msg", "没有任何数据"}})}),
         {"对不起，没有任何数据。"},
         {}},
        {"answered again", answered, {}, listed},
        {"another code",
         dataset({record({{"code", "404"}, {"msg", "无"}, {"question", "旧的"}})}),
         {"对不起，没有任何数据。"},
         {}},
    };
    SubUserQuestionQurey page;
    driver.root()->addSubview(page.view());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig::shared().interactUrl = c.fragment.empty() ? "http://127.0.0.1:1/InteractService.asmx"
                                                             : server.url("/InteractService.asmx");
        answer("Execute_Interact_Ds", c.fragment);
        sendAndSettle(page, [&] { ASSERT_TRUE(driver.tap(page.queryButton())); });
        EXPECT_EQ(driver.alertMessages(), c.messages);
        dismissAlerts();
        EXPECT_TRUE(page.view()->isInWindow());
        std::vector<std::string> questions;
        for (auto& q : page.questions())
            questions.push_back(q.strQuestion);
        EXPECT_EQ(questions, c.questions);
        // The answers table is hidden exactly when the list is empty, and it has one row per
        // listed question.
        EXPECT_EQ(page.answersTable().isHidden(), c.questions.empty());
        EXPECT_EQ(page.answersTable().numberOfRows(), static_cast<int>(c.questions.size()));
    }
}

TEST_F(FeedbackTest, QueryListShowsQuestionAnswerAndDate) {
    answer("Execute_Interact_Ds", dataset({record({{"code", "200"},
                                                   {"msg", "成功"},
                                                   {"question", "学生卡在哪里办理？"},
                                                   {"answer", "请到任一营业厅办理。"},
                                                   {"time", "2026-11-20 09:12:00"}})}));
    SubUserQuestionQurey page;
    driver.root()->addSubview(page.view());
    sendAndSettle(page, [&] { ASSERT_TRUE(driver.tap(page.queryButton())); });
    EXPECT_TRUE(driver.alertMessages().empty());
    EXPECT_TRUE(driver.findByText("学生卡在哪里办理？"));
    // The answer cell puts 答： in front of the answer text, and the time is shown as it was
    // received.
    EXPECT_TRUE(driver.findByText("答：请到任一营业厅办理。"));
    EXPECT_TRUE(driver.findByText("2026-11-20 09:12:00"));
}

// The whole way through the client against the demo back end.
class FeedbackAppTest : public AppFixture {};

TEST_F(FeedbackAppTest, FeedbackSentFromTheMoreListIsFoundByAQuery) {
    launch();
    ASSERT_TRUE(driver.tapText("更多"));
    ASSERT_TRUE(driver.tapText("用户意见反馈"));
    // These finds go by the text the field displays; a field that was already typed into would no
    // longer match.
    auto name = std::dynamic_pointer_cast<TextField>(driver.findByText("您的姓名"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(driver.type(*name, "测试乘客"));
    auto category = std::dynamic_pointer_cast<TextField>(driver.findByText("请选择问题类别"));
    ASSERT_TRUE(category);
    ASSERT_TRUE(driver.tap(*category));
    // The category chosen here, row 2, must match the one chosen in the query below, so that the
    // new question is listed.
    ASSERT_TRUE(driver.choosePickerRow(*driver.find<PickerView>(), 2));
    ASSERT_TRUE(driver.tapText("完成"));
    auto text = driver.find<TextView>();
    ASSERT_TRUE(text);
    text->setText("站台上能否加装顶棚？");
    ASSERT_TRUE(driver.tapText("提交"));
    ASSERT_TRUE(driver.runUntil([&] { return !driver.alertMessages().empty(); }));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"问题提交成功！"});
    dismissAlertsOf(driver);

    ASSERT_TRUE(driver.tapText("查询提问"));
    auto group = std::dynamic_pointer_cast<TextField>(driver.findByText("请选择问题类别"));
    ASSERT_TRUE(group);
    ASSERT_TRUE(driver.tap(*group));
    auto pickers = driver.findAll<PickerView>();
    // Only one picker can be found at this point; the query's category picker is the one used.
    ASSERT_EQ(pickers.size(), 1u);
    ASSERT_TRUE(driver.choosePickerRow(*pickers.front(), 2));
    ASSERT_TRUE(driver.tap(*driver.findAllByText("完成").back()));
    ASSERT_TRUE(driver.tapText("查询"));
    // The question just sent, not answered yet, above the answered one of its category.
    ASSERT_TRUE(driver.runUntil([&] { return driver.findByText("答：正在处理中") != nullptr; }));
    auto* query = app->m_viewTabMore->feedbackPage()->questionPage();
    ASSERT_EQ(query->questions().size(), 2u);
    // The question just sent comes first, above the answered question that the back end already
    // holds for this category.
    EXPECT_EQ(query->questions()[0].strQuestion, "站台上能否加装顶棚？");
    EXPECT_EQ(query->answersTable().numberOfRows(), 2);
    EXPECT_TRUE(driver.findByText("答：感谢您的表扬，我们已转达车队。"));
    EXPECT_TRUE(driver.alertMessages().empty());
}
