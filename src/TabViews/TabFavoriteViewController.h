// The Favourites tab: "收藏夹" (the local stations and lines) and one page per
// category of the rider's server favourites, rebuilt when they change.
#pragma once

#include "Classes/ViewController.h"
#include "Helper/Favorite/FavoriteManager.h"

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ScrollView;
} // namespace platform::ui

class SubFavoritySite;
class SubFavorityShop;

// Acts as the FavoriteManager's delegate, so itemsChanged is its hook for rebuilding the category
// pages.
class TabFavoriteViewController : public ViewController, public FavoriteManagerDelegate {
public:
    TabFavoriteViewController();
    ~TabFavoriteViewController() override;

    void tabButtonAction(platform::ui::Button& button);
    void showWindow(int index);
    void itemsChanged() override;

    int currentIndex() const { return m_nIndex; }
    const std::vector<std::unique_ptr<SubFavorityShop>>& categoryPages() const { return m_tableArray; }
    SubFavoritySite* sitePage() const { return m_subSite.get(); }
    platform::ui::Button* siteButton() const { return m_btnSite.get(); }
    const std::vector<std::shared_ptr<platform::ui::Button>>& categoryButtons() const { return m_categoryButtons; }
    std::shared_ptr<platform::ui::View> shownPage() const { return m_lastView; }

    // The frame that every favourites page is shown in, below the 38-high strip.
    static constexpr platform::ui::Rect kPageFrame{20, 120, 280, 240};

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ui::Button> addTabButton(double x, const std::string& title);

    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    // Not owning. It points at m_btnSite or one of m_categoryButtons, and is reset when those are
    // rebuilt while a category is shown.
    platform::ui::Button* m_lastButton{nullptr};
    std::shared_ptr<platform::ui::View> m_lastView;
    // Category pages in strip order; index n shows m_tableArray[n-2].
    std::vector<std::unique_ptr<SubFavorityShop>> m_tableArray;
    std::vector<std::shared_ptr<platform::ui::Button>> m_categoryButtons;
    std::shared_ptr<platform::ui::Button> m_btnSite;
    std::unique_ptr<SubFavoritySite> m_subSite;
    // Set in viewDidLoad; the destructor uses it to drop the delegate.
    FavoriteManager* m_favoriteManager{nullptr};
    // -1 until a page is first shown; 1 is the site page, and 2 and up are the categories.
    int m_nIndex{-1};
};
