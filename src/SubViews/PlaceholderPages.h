// The sub-pages and command pages whose screens come with later work: pages of
// the right class that a tab can create, frame and show. Each says what it
// will hold, so a rider who opens one is not left with a blank area.
#pragma once

#include "Classes/ViewController.h"
#include "Helper/Favorite/FavoriteManager.h"

#include <vector>

namespace platform::ui {
class Label;
}

#include <string>

class PlaceholderPage : public ViewController {
public:
    explicit PlaceholderPage(std::string title) : m_title(std::move(title)) {}
    const std::string& title() const { return m_title; }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    std::string m_title;
};

// A page of the More list, laid over the whole root screen, with a navigation
// bar whose "返回" takes it away again.
class MoreCommandPage : public ViewController {
public:
    explicit MoreCommandPage(std::string title) : m_title(std::move(title)) {}
    const std::string& title() const { return m_title; }
    void close();
    // The More tab has laid the page over the root screen.
    virtual void pageDidOpen() {}

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    // The area under the navigation bar, for the page's own content.
    std::shared_ptr<platform::ui::View> m_content;

private:
    std::string m_title;
};
