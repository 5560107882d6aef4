// The hot page of the Home tab: the server's picture wall of shops, one
// horizontal page per wall page, two columns of picture buttons on each,
// pictures loaded for the page and rows the rider comes to rest on. A press
// fetches the shop's script and runs it into its page.
//
//   auto hot = std::make_unique<SubHomeHot>(3);
//   tab->addSubview(hot->view()); // asks for the wall
#pragma once

#include "Classes/ViewController.h"
#include "Helper/Shop/ShopManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class Label;
class PageControl;
} // namespace platform::ui

class SubHomeHot : public ViewController,
                   public ShopManagerDelegate,
                   public platform::ui::ScrollViewDelegate,
                   public platform::ui::AlertViewDelegate {
public:
    explicit SubHomeHot(int crruPage);
    ~SubHomeHot() override;

    int crruPage() const { return m_crruPage; }

    // --- ShopManagerDelegate ---------------------------------------------------------
    void getNumSuccess(const std::vector<int>& pageSizes) override;
    void getPicWallSuccess(int page) override;
    void getPicWallFailed() override;
    void getScriptSuccess(const ScriptItem& item) override;

    // --- scrolling ----------------------------------------------------------------------
    void scrollViewDidScroll(platform::ui::ScrollView& view) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& view) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& view, bool decelerate) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // Wall button k was pressed.
    void buttonClick(int index);
    // Loads wall entry k into its button and caption.
    void loadItem(int index);
    // The outer view came to rest on page p / page p's own view came to rest.
    void outerCameToRest(int page);
    void pageCameToRest(int page);
    // Scrolls the outer view to page p as a rider's swipe ends (tour and tests).
    void showPage(int page);

    // For tests and the tour.
    platform::ui::ScrollView* outerView() const { return m_scrollView.get(); }
    platform::ui::PageControl* pageControl() const { return m_pageControl.get(); }
    const std::vector<std::shared_ptr<platform::ui::ScrollView>>& pages() const { return m_pages; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return m_buttons; }
    const std::vector<std::shared_ptr<platform::ui::Label>>& captions() const { return m_captions; }
    const std::vector<int>& pageSizes() const { return m_pageSizes; }

    static constexpr double kWidth = 310;
    static constexpr double kHeight = 275;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    int firstEntryOfPage(int page) const;
    void askForWall();

    int m_crruPage;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::vector<std::shared_ptr<platform::ui::ScrollView>> m_pages;
    std::vector<std::shared_ptr<platform::ui::Button>> m_buttons;
    std::vector<std::shared_ptr<platform::ui::Label>> m_captions;
    std::vector<int> m_pageSizes;
    std::shared_ptr<platform::ui::AlertView> m_retryAlert;
};
