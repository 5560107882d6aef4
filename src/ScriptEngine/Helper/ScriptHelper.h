// The script page bridge: the one page that shop scripts build through their
// UI built-ins, laid over every screen, and the identity of the most recently
// started script. The page holds panels (a tab button in the orange tab bar
// and a scrolling content view each), a brown toolbar with the back button,
// and the elements scripts make and place: script buttons, action buttons
// (mail, favourite, map, phone, site), HTML labels, images, contact lists and
// alerts. Scripts name elements and panels by tags, two separate sequences
// from 0. The back button discards the whole page; the next use makes a new
// one.
//
//   auto& page = ScriptHelper::getInstance();
//   int panel = page.createPanel("店铺介绍");
//   page.addOnePanel(panel);
//   if (auto label = page.createLabel("<b>欢迎</b>")) page.addCtrlToPanel(label->tag(), panel);
//   page.showMainView();
//
// Page operations run on the main thread (the built-ins carry them there
// through ScriptUiQueue); the identity values may be read and written from
// any thread. Every tag and text a script passes is checked: an unknown tag
// does nothing, and the page holds a bounded number of elements.
#pragma once

#include "Script/ScriptBridge.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ui {
class AlertView;
class Button;
class ScrollView;
class View;
} // namespace platform::ui

class ScriptHelper : public ScriptBridge {
public:
    using ViewPtr = std::shared_ptr<platform::ui::View>;
    using Rows = std::vector<std::vector<std::string>>;

    static ScriptHelper& getInstance();

    // --- identity values (any thread) ---------------------------------------
    void setUserId(const std::string& value) override;
    void setUserName(const std::string& value) override;
    void setCallerId(const std::string& value) override;
    void setScriptCode(const std::string& value) override;
    void setScriptName(const std::string& value) override;
    std::string userId() const override;
    std::string userName() const override;
    std::string callerId() const override;
    std::string scriptCode() const override;
    std::string scriptName() const override;

    // --- page and bars (main thread) ----------------------------------------
    void showMainView();
    // Any thread: script_kill reaches it from the thread of its run loop.
    void hideMainView() override;
    void showTabbar();
    void hideTabbar();
    void showToolbar();
    void hideToolbar();

    // --- panels ---------------------------------------------------------------
    // The new panel's tag, or -1 when the page holds as many panels as it may.
    int createPanel(const std::string& title);
    void addOnePanel(int panelTag);
    void showOnePanel(int panelTag);
    void addCtrlToPanel(int ctrlTag, int panelTag);
    void addCtrlToToolbar(int ctrlTag);

    // --- elements: the element with its tag as the view's tag, or none -----
    ViewPtr createButtonAction(const std::string& title, const std::string& subName);
    ViewPtr createEmailButton(const std::string& address);
    ViewPtr createFavorButton(const std::string& scriptCode);
    ViewPtr createMapButton(const std::string& address);
    ViewPtr createPhoneButton(const std::string& number);
    ViewPtr createSiteButton(const std::string& address);
    ViewPtr createLabel(const std::string& text);
    // Downloads on the calling thread (a worker may call it); the view is made
    // on the main thread.
    ViewPtr createImage(const std::string& address);
    ViewPtr createList(const Rows& rows);

    // --- alerts ----------------------------------------------------------------
    void showNormalAlertMsg(const std::string& title, const std::string& message);
    int showLoadingAlertMsg(const std::string& title, const std::string& message);
    void closeAlert(int tag);

    // --- user actions, as the toolkit calls them ------------------------------
    void tabItemAction(platform::ui::Button& button);
    void buttonAction(platform::ui::Button& button);
    void backAction();
    void emailAction(platform::ui::Button& button);
    void favorAction(platform::ui::Button& button);
    void mapAction(platform::ui::Button& button);
    void siteAction(platform::ui::Button& button);
    void phoneAction(platform::ui::Button& button);

    // --- lookups (main thread) -------------------------------------------------
    ViewPtr getFromViewDicts(int tag) const;
    std::shared_ptr<platform::ui::Button> getButtonFromTabItemDicts(int panelTag) const;
    std::shared_ptr<platform::ui::ScrollView> getViewFromTabItemDicts(int panelTag) const;
    // The sub name of a script button; "" for any other tag.
    std::string subNameOfButton(int tag) const;

    // The parts of the page; each use makes the page when there is none.
    ViewPtr mainView();
    std::shared_ptr<platform::ui::ScrollView> tabbarView();
    ViewPtr toolbarView();
    std::shared_ptr<platform::ui::Button> btnBack();
    int tabItemCount() const;
    int toolItemCount() const;
    // Whether a page exists now (the back button leaves none).
    bool hasPage() const;

    // Sub runs started by page buttons that have not ended yet.
    int runningButtonSubs() const { return m_runningSubs.load(); }

    // Forgets the page without showing anything (tests, after the window was
    // emptied).
    void reset();

    // Label text as markup: outside tags, a tab becomes four "&nbsp;", a
    // space one "&nbsp;" and a line break "<br /><br />"; inside a tag the
    // text stays, so a tag keeps its attributes.
    static std::string decodeHtmlString(const std::string& text);
    // A number as scripts write it: leading spaces and a sign, digits up to
    // the first other character, 0 when it does not start with a number;
    // clamped to the int range.
    static int readInteger(const std::string& text);
    // The web address the site button opens for its payload: http and https
    // addresses as given, an address of another scheme as given (for the
    // system's check to refuse), anything else with "http://" before it.
    static std::string siteAddress(const std::string& payload);

    // Bounds on what one page may hold; creating more gives none (-1).
    static constexpr int kMaxElements = 2000;
    static constexpr int kMaxPanels = 100;
    static constexpr int kMaxListRows = 500;
    static constexpr double kMaxElementHeight = 20000;
    // Pictures larger than this are not shown.
    static constexpr double kMaxImagePixels = 40e6;

    struct Page;

private:
    ScriptHelper() = default;
    Page& page();
    const Page* pageIfAny() const { return m_page.get(); }

    mutable std::mutex m_identityMutex;
    std::string m_scriptName, m_scriptCode, m_callerId, m_userId, m_userName;
    std::shared_ptr<Page> m_page;
    std::atomic<int> m_runningSubs{0};
};
