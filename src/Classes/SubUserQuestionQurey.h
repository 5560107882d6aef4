// The question query page over the feedback form: a time range and a subject
// category from pickers, a name and a telephone number, and "查询", which asks
// the interaction service for questions asked since the service began up to
// today. The answered questions are listed under the form (question, answer,
// date); "提问" takes the page away again.
#pragma once

#include "Classes/ViewController.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class NavigationBar;
} // namespace platform::ui

struct AnsweredQuestion {
    std::string strQuestion;
    std::string strAnswer;
    std::string strTime;
};

class SubUserQuestionQurey : public ViewController,
                             public WebServiceDelegate,
                             public platform::ui::TextFieldDelegate,
                             public platform::ui::PickerViewDelegate,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 86;

    SubUserQuestionQurey();
    ~SubUserQuestionQurey() override;

    void barItemAction(); // "提问": closes the page
    void buttonPressed(); // the time-range picker's done button
    void btn_Press2();    // the category picker's done button
    void Sumbit();
    // Today's date, "yyyy-MM-dd" with the calendar year.
    static std::string getTime();

    // Whether a request of the page is still out.
    bool isSending() const { return m_requests.pending(); }

    // --- WebServiceDelegate -----------------------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;

    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    int pickerViewNumberOfRows(platform::ui::PickerView& picker) override;
    std::string pickerViewTitleForRow(platform::ui::PickerView& picker, int row) override;
    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;

    const std::vector<AnsweredQuestion>& questions() const { return m_questions; }
    platform::ui::TextField& userField();
    platform::ui::TextField& phoneField();
    platform::ui::TextField& categoryField();
    platform::ui::TextField& timeRangeField();
    platform::ui::PickerView& timeRangePicker();
    platform::ui::PickerView& categoryPicker();
    platform::ui::View& timeRangePanel();
    platform::ui::View& categoryPanel();
    platform::ui::TableView& answersTable();
    platform::ui::Button& queryButton();
    platform::ui::NavigationBar& navigationBar();

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void showPanel(platform::ui::View& panel);
    void answerUnusable();

    std::shared_ptr<platform::ui::PickerView> Picker;
    std::shared_ptr<platform::ui::PickerView> Picker2;
    std::shared_ptr<platform::ui::View> PickerView;
    std::shared_ptr<platform::ui::View> PickerView2;
    std::vector<std::string> myPickerData;
    std::vector<std::string> myPickerData2;
    std::shared_ptr<platform::ui::TextField> User;
    std::shared_ptr<platform::ui::TextField> PhoneNum;
    std::shared_ptr<platform::ui::TextField> context;
    std::shared_ptr<platform::ui::TextField> timeRange;
    std::shared_ptr<platform::ui::NavigationBar> m_navigationBar;
    std::shared_ptr<platform::ui::Button> m_btnQuery;
    std::shared_ptr<platform::ui::TableView> m_tableAnswers;
    std::vector<AnsweredQuestion> m_questions;
    WebServiceRequests m_requests;
};
