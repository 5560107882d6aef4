// The shop-name query page of the More list: a shop name and "查询", which
// lists the matching shops in the shop manager's sheet. The page stays open.
#pragma once

#include "SubViews/PlaceholderPages.h"
#include "platform/ui/TextField.h"

#include <memory>

namespace platform::ui {
class Button;
}

class SubMoreQuery : public MoreCommandPage, public platform::ui::TextFieldDelegate {
public:
    SubMoreQuery() : MoreCommandPage("商家查询") {}

    // The right button: hides the keyboard and searches for a non-empty name.
    void Sumbit();
    void pageDidOpen() override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    platform::ui::TextField& shopNameField();
    platform::ui::Button& queryButton();

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    std::shared_ptr<platform::ui::TextField> m_edtShopName;
    std::shared_ptr<platform::ui::Button> m_btnQuery;
};
