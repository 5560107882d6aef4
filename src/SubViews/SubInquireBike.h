// The public-bike page: a search distance chosen from a small window of
// distances ("500m" to "10000m") and a query button. The city has published
// no bike offices, so every query answers that nothing was found.
//
//   driver.tap(page->distanceField());            // the distance window opens
//   driver.tapRow(*page->distanceTable(), 2);     // "2000" goes into the field
#pragma once

#include "Classes/ViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

class SubInquireBike : public ViewController,
                       public platform::ui::TextFieldDelegate,
                       public platform::ui::TableViewDataSource,
                       public platform::ui::TableViewDelegate {
public:
    SubInquireBike();
    ~SubInquireBike() override;

    void btnOKClick();
    // Shows the window of distances over the whole screen.
    void showDistanceWindow();
    void hideDistanceWindow();
    bool isDistanceWindowShown() const;
    bool isInfoListShown() const;

    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;
    void tableViewDidSelectRow(platform::ui::TableView& table, int row) override;

    platform::ui::TextField& distanceField();
    platform::ui::TextField& siteField();
    platform::ui::Button& queryButton();
    platform::ui::TableView* distanceTable() const { return distanceTable_.get(); }
    platform::ui::TableView& infoTable();
    const std::vector<std::string>& distances() const { return distanceData; }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    void setInputsHidden(bool hidden);

    std::shared_ptr<platform::ui::Button> btn_OK;
    std::shared_ptr<platform::ui::Label> Lable2;
    std::shared_ptr<platform::ui::Label> Label1;
    std::shared_ptr<platform::ui::TextField> siteText;
    std::shared_ptr<platform::ui::TextField> textField;
    std::shared_ptr<platform::ui::ImageView> arrow;
    std::shared_ptr<platform::ui::View> distanceDilogWindow;
    std::vector<std::string> distanceData;
    std::vector<std::string> bick_infoData;
    std::shared_ptr<platform::ui::TableView> distanceTable_;
    std::shared_ptr<platform::ui::TableView> bick_infoTable;
};
