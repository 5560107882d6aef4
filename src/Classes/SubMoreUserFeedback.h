// The More list's feedback form to the transit operator: name, sex, telephone,
// a subject category from a picker and free text, sent to the interaction
// service. "查询提问" lays a question query page over the form.
//
// When no usable answer comes back the form stays open with everything the
// rider typed, so the same message can be sent again.
#pragma once

#include "Helper/WebService/WebServiceClient.h"
#include "SubViews/PlaceholderPages.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
class NavigationBar;
} // namespace platform::ui

class SubUserQuestionQurey;

// The subject categories of feedback and questions, in the order shown.
const std::vector<std::string>& feedbackCategories();

// The parts the feedback form and the question query share: a caption, a
// text field, and the panel at the bottom holding a picker and "完成".
std::shared_ptr<platform::ui::Label> feedbackCaption(const std::string& text, platform::ui::Rect frame);
std::shared_ptr<platform::ui::TextField> feedbackField(platform::ui::Rect frame, const std::string& placeholder);
std::shared_ptr<platform::ui::View> feedbackPickerPanel(std::shared_ptr<platform::ui::PickerView>& picker,
                                                        std::function<void()> done);

class SubMoreUserFeedback : public MoreCommandPage,
                            public WebServiceDelegate,
                            public platform::ui::TextFieldDelegate,
                            public platform::ui::TextViewDelegate,
                            public platform::ui::ScrollViewDelegate,
                            public platform::ui::PickerViewDelegate {
public:
    // The layer laid over the page while the multi-line text is edited.
    static constexpr int kKeyboardLayerTag = 1234;
    static constexpr double kFormHeight = 720;

    SubMoreUserFeedback();
    ~SubMoreUserFeedback() override;

    void barItemAction(); // "返回"
    void showQuestion();  // "查询提问"
    void btn_PressMan();
    void btn_PressWoman();
    void buttonPressed(); // the picker's done button
    void btn_Sumbit();
    void hideKeyBoard(); // a tap on the layer over the page
    void HideTextField();

    // Whether a request of the page is still out.
    bool isSending() const { return m_requests.pending(); }

    // --- WebServiceDelegate -----------------------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;

    // --- the fields and the picker ------------------------------------------------------------
    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    void textViewDidEndEditing(platform::ui::TextView& view) override;
    int pickerViewNumberOfRows(platform::ui::PickerView& picker) override;
    std::string pickerViewTitleForRow(platform::ui::PickerView& picker, int row) override;

    const std::string& sex() const { return Sex; }
    platform::ui::TextField& nameField();
    platform::ui::TextField& phoneField();
    platform::ui::TextField& classifyField();
    platform::ui::TextView& detailsView();
    platform::ui::PickerView& picker();
    platform::ui::View& pickerPanel();
    platform::ui::ScrollView& form();
    platform::ui::Button& manButton();
    platform::ui::Button& womanButton();
    platform::ui::Button& submitButton();
    platform::ui::NavigationBar& navigationBar();
    // The query page laid over the form now, or null.
    SubUserQuestionQurey* questionPage() const { return m_questionPage.get(); }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void answerUnusable();
    void removeKeyboardLayer();

    std::shared_ptr<platform::ui::NavigationBar> m_navigationBar;
    std::shared_ptr<platform::ui::ScrollView> ScrollviewC;
    std::shared_ptr<platform::ui::PickerView> Picker;
    std::string Sex{"男"};
    std::shared_ptr<platform::ui::Button> btn_Man;
    std::shared_ptr<platform::ui::Button> btn_Woman;
    std::shared_ptr<platform::ui::TextField> name;
    std::shared_ptr<platform::ui::TextField> PhoneNum;
    std::shared_ptr<platform::ui::TextField> Classify;
    std::shared_ptr<platform::ui::TextView> Detils;
    std::shared_ptr<platform::ui::View> PickerView;
    std::vector<std::string> myPickerData;
    std::shared_ptr<platform::ui::Button> m_btnSubmit;
    std::unique_ptr<SubUserQuestionQurey> m_questionPage;
    WebServiceRequests m_requests;
};
