// The search popup of the line page, shown over the root screen when the line
// page posts "showBusLine". It searches line names or station names and posts
// "getBusLine" with the chosen name under "MyInfo".
//
//   popup->popupField().setText("BRT");
//   popup->searchText(); // a line search: the list fills with BRT1 ...
//
// Line names are searched on the official server whichever server was chosen.
#pragma once

#include "Classes/ViewController.h"
#include "Helper/WebService/WebServiceClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
}

class ShowBusLines : public ViewController,
                     public WebServiceDelegate,
                     public platform::ui::TextFieldDelegate,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate {
public:
    ShowBusLines();
    ~ShowBusLines() override;
    ShowBusLines(const ShowBusLines&) = delete;
    ShowBusLines& operator=(const ShowBusLines&) = delete;

    enum Search { kLineSearch = 0, kStationSearch = 1 };

    // Return in the field: checks the text and searches lines or stations.
    void searchText();
    // The close button: the keyboard goes and the popup hides.
    void closeClick();

    platform::ui::TextField& popupField();
    platform::ui::TableView& table();
    platform::ui::Button& closeButton();
    const std::vector<std::string>& siteArray() const { return m_siteArray; }
    const std::string& keywordsText() const { return keywords; }
    int request() const { return m_request; }

    // --- WebServiceDelegate ---------------------------------------------------------
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    // --- the field and the list -----------------------------------------------------
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    int tableViewNumberOfRows(platform::ui::TableView&) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView&,
                                                                     int row) override;
    double tableViewHeightForRow(platform::ui::TableView&, int) override;
    void tableViewDidSelectRow(platform::ui::TableView&, int row) override;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    void send(const std::string& action, const std::string& url, const std::string& text);

    std::vector<std::string> m_siteArray;
    std::shared_ptr<platform::ui::TableView> m_showTable;
    std::shared_ptr<platform::ui::TextField> Textfield;
    std::shared_ptr<platform::ui::Button> m_btnClose;
    std::string keywords;
    int m_request{kStationSearch};

    WebServiceRequests m_requests;
};
