// The IC-card page: a card number and two buttons that open the result list
// with the card's charge records or its ride records.
//
//   page->cardField().setText("31000001");
//   page->btnChargeRecordClick(); // the charge records list opens over the page
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowTableDelegate.h"
#include "DetailViews/ShowTableViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
class TextField;
} // namespace platform::ui

// The card number as sent: the typed text without spaces (riders copy card
// numbers in groups of four, and a space is never part of one); empty when
// nothing else is left.
std::string cardNumberForQuery(const std::string& typed);

class SubInquireIccard : public ViewController, public ShowTableDelegate {
public:
    SubInquireIccard();
    ~SubInquireIccard() override;

    static constexpr double kPageHeight = 245;

    void btnChargeRecordClick();
    void btnConsumeRecordClick();
    // The result list closed: the input widgets show again.
    void doWithReturn() override;
    // Closes the result list (other screens call it before they switch pages).
    void closeView();

    platform::ui::TextField& cardField();
    platform::ui::Button& chargeButton();
    platform::ui::Button& consumeButton();
    ShowTableViewController* showTableView() const { return m_showTableView.get(); }
    bool inputsShown() const;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    void openRecords(int mode);
    void setInputsHidden(bool hidden);

    std::shared_ptr<platform::ui::ImageView> m_imageBackground;
    std::shared_ptr<platform::ui::TextField> m_edtCardNumber;
    std::shared_ptr<platform::ui::Button> m_btnChargeRecord;
    std::shared_ptr<platform::ui::Button> m_btnConsumeRecord;
    std::unique_ptr<ShowTableViewController> m_showTableView;
    // The page's height while its input widgets show; a list is taller.
    double m_pageHeight{kPageHeight};
};
