// The transfer page of the Inquire tab: a start and an end field, each filled
// from a search popup (station names, or a five-digit station code), a swap
// button and the query button that opens the plan screen.
//
//   page->beginField().setText("鼓楼");
//   page->endField().setText("火车站");
//   page->btnQueryClick(); // the plan screen opens over the page
//
// A field holding a station code is translated to its name first; the rider
// then presses query again for the plan.
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowLocationDelegate.h"
#include "DetailViews/ShowTransferViewController.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui

class SubInquireTransfer : public ViewController,
                           public ShowLocationDelegate,
                           public WebServiceDelegate,
                           public platform::ui::TextFieldDelegate,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
public:
    SubInquireTransfer();
    ~SubInquireTransfer() override;
    SubInquireTransfer(const SubInquireTransfer&) = delete;
    SubInquireTransfer& operator=(const SubInquireTransfer&) = delete;

    static constexpr double kPageHeight = 245;
    // What the popup serves and what is outstanding.
    enum Request { kNone = -1, kBegin = 1, kEnd = 2, kTranslating = 3 };
    // The tags of the two translations: each answer goes to its own field.
    static constexpr int kBeginTag = 3;
    static constexpr int kEndTag = 4;

    // Hides the popup and closes the open plan screen (other screens call it before switching here).
    void closeView();
    // The plan screen closed: the input widgets show again.
    void doWithReturn() override;
    // The swap button.
    void exChangStarAndEnd();
    // The query button.
    void btnQueryClick();
    // Opens the popup for the start or the end field.
    void showPopup(Request field);
    // The popup's close button.
    void closePopup();
    // Return in the popup's field: checks the text and searches or lists it.
    void searchPopupText();

    platform::ui::TextField& beginField();
    platform::ui::TextField& endField();
    platform::ui::TextField& popupField();
    platform::ui::TableView& resultTable();
    platform::ui::Button& queryButton();
    platform::ui::Button& swapButton();
    platform::ui::Button& popupCloseButton();
    bool isPopupShown() const;
    bool inputsShown() const;
    ShowTransferViewController* showTransferView() const { return m_showTransferView.get(); }
    const std::vector<std::string>& siteArray() const { return m_siteArray; }
    const std::string& keywordsText() const { return keywords; }
    int request() const { return m_nRequest; }

    // --- WebServiceDelegate ---------------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithSuccessTag(const std::optional<std::string>& fragment, int tag) override;
    void doWithError(const std::string& error) override;
    bool respondsToDoWithSuccessTag() const override { return true; }
    // --- the fields ----------------------------------------------------------------------
    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    // --- the popup's list ------------------------------------------------------------------
    int tableViewNumberOfRows(platform::ui::TableView&) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView&,
                                                                     int row) override;
    double tableViewHeightForRow(platform::ui::TableView&, int) override;
    void tableViewDidSelectRow(platform::ui::TableView&, int row) override;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    void makePopup();
    void send(const std::string& action, const SoapParameters& parameters, int tag);
    void setInputsHidden(bool hidden);
    void openPlan(const std::string& begin, const std::string& end);

    std::shared_ptr<platform::ui::ImageView> m_imageBackground;
    std::shared_ptr<platform::ui::TextField> m_edtBegin;
    std::shared_ptr<platform::ui::TextField> m_edtEnd;
    std::shared_ptr<platform::ui::TextField> textfiel;
    std::shared_ptr<platform::ui::Button> m_btnQuery;
    std::shared_ptr<platform::ui::Button> btn_exchang;
    std::shared_ptr<platform::ui::View> textWindow;
    std::shared_ptr<platform::ui::TableView> resultTableView;
    std::shared_ptr<platform::ui::Button> m_btnClosePopup;
    std::unique_ptr<ShowTransferViewController> m_showTransferView;
    std::vector<std::string> m_siteArray;
    int m_nRequest{kNone};
    std::string keywords;

    WebServiceRequests m_requests;
};
