/*
 * Builds and runs a single script-driven page on the main thread. The ScriptHelper singleton
 * creates the Page the first time one is needed: a main view, a tab bar, a toolbar and a back
 * button, which stay hidden until shown. Each create call takes the next element tag from a
 * counter and stores its view under that tag. Panels and the toolbar only list element tags and
 * recompute positions whenever that list changes. Button presses reach the singleton through
 * member pointers and either open an address, add a favourite or run a script sub on a worker. The
 * back button drops the whole page, and the next call that needs a page builds a fresh one.
 */
#include "Helper/ScriptHelper.h"

#include "Global/ScriptException.h"
#include "Helper/ScriptHostConfig.h"
#include "Helper/ScriptUiQueue.h"
#include "Script/Script.h"
#include "platform/ImageInfo.h"
#include "platform/Log.h"
#include "platform/PictureCache.h"
#include "platform/RunLoop.h"
#include "platform/Utf8.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

namespace ui = platform::ui;

namespace {

// Every element and every panel is this wide. Tabs are 120 wide each, so the tab bar's content
// width is 120 times the number of added tabs. Toolbar buttons are 56-point squares, and each list
// row is 44 high, which also sets the table's height.
constexpr double kPageWidth = 320;
constexpr double kTabWidth = 120;
constexpr double kToolButton = 56;
constexpr double kRowHeight = 44;

// The rows of a contact list, with a phone button and a map button where the
// row has a number and an address.
class ListSource : public ui::TableViewDataSource {
public:
    // createList has already checked that each row has at least five fields; this class only reads
    // fields 0, 1 and 2.
    explicit ListSource(ScriptHelper::Rows rows) : m_rows(std::move(rows)) {}

    // The count is the number of rows kept, which is at most kMaxListRows because createList cuts
    // the list before building this source.
    int tableViewNumberOfRows(ui::TableView&) override { return static_cast<int>(m_rows.size()); }

    // Builds a fresh cell on every call and reuses none. A row outside the range gets a blank
    // cell. Buttons fill from the right edge: the phone button sits at x 280, and the map button
    // sits at 236 beside it or at 280 when there is no phone button.
    std::shared_ptr<ui::TableViewCell> tableViewCellForRow(ui::TableView&, int row) override {
        auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clear());
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return cell;
        const auto& fields = m_rows[static_cast<size_t>(row)];
        auto content = cell->contentView();
        int buttons = 0;
        // Field 2 is the payload handed to phoneAction and field 1 the payload handed to
        // mapAction; an empty field means that button is left out.
        const bool hasPhone = !fields[2].empty();
        if (hasPhone) {
            content->addSubview(actionButton(ui::Rect{280, 2, 40, 40}, "script_bt_phone.png", fields[2],
                                             &ScriptHelper::phoneAction));
            ++buttons;
        }
        if (!fields[1].empty()) {
            const double x = hasPhone ? 236 : 280;
            content->addSubview(actionButton(ui::Rect{x, 2, 40, 40}, "script_bt_map.png", fields[1],
                                             &ScriptHelper::mapAction));
            ++buttons;
        }
        // The label narrows by 44 for each button: two buttons give a width of 236, one gives 280
        // and none gives 324.
        auto label = ui::Label::create(ui::Rect{10, 2, 324.0 - 44.0 * buttons, 40});
        label->setText(fields[0]);
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setTextColor(ui::Color::black());
        label->setBackgroundColor(ui::Color::clear());
        content->addSubview(label);
        return cell;
    }

    // The payload is stored as the button's title text, and every action reads it back from
    // titleLabel()->text(). The member pointer is called on the singleton, so the button holds no
    // pointer to a page or a source.
    static std::shared_ptr<ui::Button> actionButton(ui::Rect frame, const char* image,
                                                    const std::string& payload,
                                                    void (ScriptHelper::*action)(ui::Button&)) {
        auto button = ui::Button::create(frame);
        button->setBackgroundImageForState(ui::Image::named(image));
        button->titleLabel()->setText(payload);
        button->setAction([action](ui::Button& b) { (ScriptHelper::getInstance().*action)(b); });
        return button;
    }

private:
    ScriptHelper::Rows m_rows;
};

} // namespace

// The page model. It lives on the main thread only.
struct ScriptHelper::Page : ui::HtmlViewDelegate {
    // A tab: its title button, the scroll view shown under it, and the element tags stacked top to
    // bottom in that scroll view. The added flag records whether addOnePanel has put it on the
    // page.
    struct Panel {
        std::shared_ptr<ui::Button> button;
        std::shared_ptr<ui::ScrollView> content;
        std::vector<int> elements; // element tags in placing order
        bool added{false};
    };

    std::shared_ptr<ui::View> mainView;
    std::shared_ptr<ui::ScrollView> tabbarView;
    std::shared_ptr<ui::View> toolbarView;
    std::shared_ptr<ui::Button> btnBack;
    // Holds the page's elements by tag; an element stays alive as long as the page does, even
    // after it is detached from every container.
    std::map<int, ViewPtr> viewDicts;
    std::map<int, Panel> tabItemDicts;
    std::map<int, std::string> buttonSubs;               // the objects of script buttons
    std::map<int, std::shared_ptr<ListSource>> listRows; // the objects of lists
    std::vector<int> toolItems;                          // element tags in the toolbar, in order
    // These counters are never decremented, so a tag is never handed out twice on the same page.
    // nTabItemTag counts created panels, and nTabItems counts those actually added to the tab bar.
    int nViewTag{0};
    int nTabItemTag{0};
    int nTabItems{0};
    int nToolItems{0};
    bool imageFailureShown{false};

    // Labels get the page as a plain delegate pointer in createLabel. Clearing it here stops a
    // label that is still held elsewhere from calling back into a destroyed page.
    ~Page() override {
        for (auto& [tag, view] : viewDicts) {
            if (auto label = std::dynamic_pointer_cast<ui::HtmlView>(view))
                label->setDelegate(nullptr);
        }
    }

    ViewPtr element(int tag) const {
        auto it = viewDicts.find(tag);
        return it == viewDicts.end() ? nullptr : it->second;
    }
    Panel* panel(int tag) {
        auto it = tabItemDicts.find(tag);
        return it == tabItemDicts.end() ? nullptr : &it->second;
    }

    // The next element tag, or -1 when the page is full.
    int nextViewTag() { return nViewTag >= kMaxElements ? -1 : nViewTag++; }

    // The view's own tag matches its key, which is how tab, script and list button actions find
    // their entry again through button.tag().
    ViewPtr store(int tag, ViewPtr view) {
        view->setTag(tag);
        viewDicts[tag] = view;
        return view;
    }

    // Elements are stacked in list order, each placed where the previous one ended. For example,
    // heights 38, 120 and 44 get y values 0, 38 and 158, and the content size becomes 320 by 202.
    // Tags with no view are skipped.
    void restack(Panel& p) {
        double y = 0;
        for (int tag : p.elements) {
            auto view = element(tag);
            if (!view)
                continue;
            auto frame = view->frame();
            frame.y = y;
            view->setFrame(frame);
            y += frame.height;
        }
        p.content->setContentSize({kPageWidth, y});
    }

    // The n items plus the back button make n+1 buttons with n+2 equal gaps. For n = 2 the gap is
    // (320 − 168) / 4 = 38, the items sit at x 38 and 132, and the back button sits at 226. For n
    // = 0 the gap is 132, so the back button is centred on its own.
    void layoutToolbar() {
        nToolItems = static_cast<int>(toolItems.size());
        const double n = nToolItems;
        const double gap = (kPageWidth - (n + 1) * kToolButton) / (n + 2);
        for (size_t i = 0; i < toolItems.size(); ++i) {
            if (auto view = element(toolItems[i]))
                view->setFrame({static_cast<double>(i) * kToolButton + static_cast<double>(i + 1) * gap, 2,
                                kToolButton, kToolButton});
        }
        btnBack->setFrame({n * kToolButton + (n + 1) * gap, 2, kToolButton, kToolButton});
    }

    // Takes an element out of the panel or toolbar that holds it, closing the gap.
    void detach(int tag) {
        // An element is removed from every panel list that contains it and each such panel is
        // restacked, so an element always ends up in at most one container.
        for (auto& [panelTag, p] : tabItemDicts) {
            auto it = std::find(p.elements.begin(), p.elements.end(), tag);
            if (it == p.elements.end())
                continue;
            p.elements.erase(it);
            restack(p);
        }
        if (auto it = std::find(toolItems.begin(), toolItems.end(), tag); it != toolItems.end()) {
            toolItems.erase(it);
            layoutToolbar();
        }
        if (auto view = element(tag))
            view->removeFromSuperview();
    }

    // After the HTML loads, the label takes its content height, capped at kMaxElementHeight. Only
    // the first panel holding it is restacked, so the elements below it move down. A label that is
    // in no panel is just resized.
    void webViewDidFinishLoad(ui::HtmlView& label) override {
        auto frame = label.frame();
        frame.height = std::min(label.contentHeightForWidth(frame.width), kMaxElementHeight);
        label.setFrame(frame);
        for (auto& [panelTag, p] : tabItemDicts) {
            if (std::find(p.elements.begin(), p.elements.end(), label.tag()) == p.elements.end())
                continue;
            restack(p);
            return;
        }
    }

    // The label's own load goes ahead; a tapped link opens only when it is a
    // web, mail or phone address (never a file, script or custom handler).
    bool webViewShouldStartLoad(ui::HtmlView&, const ui::UrlRequest& request,
                                ui::NavigationType type) override {
        // Only tapped links are checked; the label's own loadHTMLString content and other
        // navigations go ahead.
        if (type != ui::NavigationType::LinkClicked)
            return true;
        if (classifyScriptAddress(request.url) != AddressKind::Refused)
            return true;
        platform::log("script: refused a label link to " + request.url.substr(0, 200));
        return false;
    }
};

// A function-local static, so it is built once on first use even when the first calls come from
// several threads.
ScriptHelper& ScriptHelper::getInstance() {
    static ScriptHelper helper;
    return helper;
}

// --- identity values ---------------------------------------------------------

#define TANSU_IDENTITY(Setter, Getter, field)                                                                \
    void ScriptHelper::Setter(const std::string& value) {                                                    \
        std::lock_guard lock(m_identityMutex);                                                               \
        field = value;                                                                                       \
    }                                                                                                        \
    std::string ScriptHelper::Getter() const {                                                               \
        std::lock_guard lock(m_identityMutex);                                                               \
        return field;                                                                                        \
    }

// Each line creates a setter and getter pair under m_identityMutex. The getter returns a copy, so
// the value stays valid after the lock is released even if another thread changes it.
TANSU_IDENTITY(setUserId, userId, m_userId)
TANSU_IDENTITY(setUserName, userName, m_userName)
TANSU_IDENTITY(setCallerId, callerId, m_callerId)
TANSU_IDENTITY(setScriptCode, scriptCode, m_scriptCode)
TANSU_IDENTITY(setScriptName, scriptName, m_scriptName)
#undef TANSU_IDENTITY

// --- the page ------------------------------------------------------------------

ScriptHelper::Page& ScriptHelper::page() {
    // A page whose window was emptied (between tests) is no page any more.
    if (m_page && !m_page->mainView->isInWindow())
        reset();
    // Everything below runs only when no page exists. The page and its bars start hidden and
    // appear only through the show calls.
    if (m_page)
        return *m_page;
    auto p = std::make_shared<Page>();
    p->mainView =
        ui::View::create({0, ui::PhoneWindow::kStatusBarHeight, kPageWidth, ui::PhoneWindow::kScreenHeight});
    p->mainView->setBackgroundImage(ui::Image::named("script_background.png"), ui::ImageFill::Tile);
    p->mainView->setHidden(true);

    // The tab bar fills the top 40 points and the toolbar starts at y 400 with a height of 60;
    // panel content views are 360 high starting at y 40, which fits exactly between them.
    p->tabbarView = ui::ScrollView::create({0, 0, kPageWidth, 40});
    p->tabbarView->setBackgroundColor(ui::Color::orange());
    p->tabbarView->setBounces(false);
    p->tabbarView->setShowsScrollIndicators(false);
    p->tabbarView->setHidden(true);
    p->mainView->addSubview(p->tabbarView);

    p->toolbarView = ui::View::create({0, 400, kPageWidth, 60});
    p->toolbarView->setBackgroundColor(ui::Color::brown());
    p->toolbarView->setHidden(true);
    // This position holds only until the first layoutToolbar call, which moves the back button
    // after the tool items.
    p->btnBack = ui::Button::create({131, 2, kToolButton, kToolButton});
    p->btnBack->setBackgroundImageForState(ui::Image::named("script_bt_back.png"));
    p->btnBack->setAction([](ui::Button&) { ScriptHelper::getInstance().backAction(); });
    p->toolbarView->addSubview(p->btnBack);
    p->mainView->addSubview(p->toolbarView);

    // The page becomes visible only once it is added to the window; page() treats a main view that
    // has left the window as no page at all.
    ui::PhoneWindow::instance().addLayer(p->mainView);
    m_page = std::move(p);
    return *m_page;
}

void ScriptHelper::showMainView() {
    auto& p = page();
    p.tabbarView->setHidden(false);
    p.toolbarView->setHidden(false);
    p.mainView->setHidden(false);
}

void ScriptHelper::hideMainView() {
    // Goes through ScriptUiQueue, so it can be called from a worker. It checks m_page directly
    // instead of calling page(), so hiding never creates a page.
    ScriptUiQueue::perform([this] {
        if (m_page)
            m_page->mainView->setHidden(true);
    });
}

void ScriptHelper::showTabbar() {
    auto& p = page();
    // The content width follows the number of added tabs, so three tabs give 360 and the bar then
    // scrolls sideways past 320.
    p.tabbarView->setContentSize({p.nTabItems * kTabWidth, 40});
    p.tabbarView->setHidden(false);
}

void ScriptHelper::hideTabbar() {
    page().tabbarView->setHidden(true);
}

void ScriptHelper::showToolbar() {
    page().toolbarView->setHidden(false);
}

void ScriptHelper::hideToolbar() {
    page().toolbarView->setHidden(true);
}

// --- panels ----------------------------------------------------------------------

int ScriptHelper::createPanel(const std::string& title) {
    // Panel tags run from 0 to kMaxPanels − 1, and −1 means the page has no room left. The
    // button's x comes from the tag, so tag 2 sits at 242. Panel 0 starts out selected. Nothing
    // appears on screen until addOnePanel is called.
    auto& p = page();
    if (p.nTabItemTag >= kMaxPanels)
        return -1;
    const int tag = p.nTabItemTag++;
    Page::Panel panel;
    panel.button = ui::Button::create({kTabWidth * tag + 2, 2, 116, 38});
    panel.button->setTag(tag);
    panel.button->setTitle(title);
    panel.button->titleLabel()->setFont(ui::Font::systemFont(16));
    panel.button->setAction([](ui::Button& b) { ScriptHelper::getInstance().tabItemAction(b); });
    panel.content = ui::ScrollView::create({0, 40, kPageWidth, 360});
    panel.content->setBackgroundColor(ui::Color::clear());
    panel.content->setBounces(false);
    const bool selected = tag == 0;
    panel.button->setBackgroundImageForState(
        ui::Image::named(selected ? "title_click.png" : "title_normal.png"));
    panel.button->setTitleColor(selected ? ui::Color::red() : ui::Color::black());
    panel.content->setHidden(!selected);
    p.tabItemDicts[tag] = std::move(panel);
    return tag;
}

void ScriptHelper::addOnePanel(int panelTag) {
    auto& p = page();
    auto* panel = p.panel(panelTag);
    // A panel goes on the page once: adding it again would widen the tab bar
    // by a tab that is not there.
    if (!panel || panel->added)
        return;
    panel->added = true;
    ++p.nTabItems;
    p.tabbarView->setContentSize({p.nTabItems * kTabWidth, 40});
    p.tabbarView->addSubview(panel->button);
    // Content views go below the bars, so a long panel never covers them.
    p.mainView->insertSubviewBelow(panel->content, *p.tabbarView);
}

void ScriptHelper::showOnePanel(int panelTag) {
    auto& p = page();
    // An unknown tag leaves the current selection as it is. Otherwise every created panel is
    // updated, whether added or not, so exactly one content view is visible.
    if (!p.panel(panelTag))
        return;
    for (auto& [tag, panel] : p.tabItemDicts) {
        const bool selected = tag == panelTag;
        panel.button->setBackgroundImageForState(
            ui::Image::named(selected ? "title_click.png" : "title_normal.png"));
        panel.button->setTitleColor(selected ? ui::Color::red() : ui::Color::black());
        panel.content->setHidden(!selected);
    }
}

void ScriptHelper::addCtrlToPanel(int ctrlTag, int panelTag) {
    auto& p = page();
    auto view = p.element(ctrlTag);
    if (!view || !p.panel(panelTag))
        return;
    // An alert is no part of a panel.
    if (std::dynamic_pointer_cast<ui::AlertView>(view))
        return;
    // Detaching first closes the gap in any panel or toolbar the element came from before it is
    // appended at the bottom of this panel.
    p.detach(ctrlTag);
    auto* panel = p.panel(panelTag);
    panel->elements.push_back(ctrlTag);
    panel->content->addSubview(view);
    p.restack(*panel);
}

void ScriptHelper::addCtrlToToolbar(int ctrlTag) {
    auto& p = page();
    auto view = p.element(ctrlTag);
    if (!view || std::dynamic_pointer_cast<ui::AlertView>(view))
        return;
    // Same move as addCtrlToPanel, but it appends to the toolbar and relays out every button,
    // including the back button.
    p.detach(ctrlTag);
    p.toolItems.push_back(ctrlTag);
    p.toolbarView->addSubview(view);
    p.layoutToolbar();
}

// --- elements --------------------------------------------------------------------

ScriptHelper::ViewPtr ScriptHelper::createButtonAction(const std::string& title, const std::string& subName) {
    auto& p = page();
    // Returns null once the page holds kMaxElements elements. The sub name is keyed by the same
    // tag so buttonAction can find it from the pressed button.
    const int tag = p.nextViewTag();
    if (tag < 0)
        return nullptr;
    auto button = ui::Button::create({0, 0, kPageWidth, 38});
    button->setTitle(title);
    button->setTitleColor(ui::Color::black());
    button->setBackgroundImageForState(ui::Image::named("button_normal1.png"));
    button->setAction([](ui::Button& b) { ScriptHelper::getInstance().buttonAction(b); });
    p.buttonSubs[tag] = subName;
    return p.store(tag, button);
}

namespace {

// The button starts with an empty frame. Only layoutToolbar gives it a size; restack in a panel
// sets y alone and keeps the height at 0.
ScriptHelper::ViewPtr makeActionButton(ScriptHelper::Page& p, const char* image, const std::string& payload,
                                       void (ScriptHelper::*action)(ui::Button&)) {
    const int tag = p.nextViewTag();
    if (tag < 0)
        return nullptr;
    return p.store(tag, ListSource::actionButton({}, image, payload, action));
}

} // namespace

// The five button kinds differ only in image and action; the payload goes unchanged into the
// title, and each action adds its own prefix or builds its address when pressed.
ScriptHelper::ViewPtr ScriptHelper::createEmailButton(const std::string& address) {
    return makeActionButton(page(), "script_bt_email.png", address, &ScriptHelper::emailAction);
}

ScriptHelper::ViewPtr ScriptHelper::createFavorButton(const std::string& code) {
    return makeActionButton(page(), "script_bt_favor.png", code, &ScriptHelper::favorAction);
}

ScriptHelper::ViewPtr ScriptHelper::createMapButton(const std::string& address) {
    return makeActionButton(page(), "script_bt_map.png", address, &ScriptHelper::mapAction);
}

ScriptHelper::ViewPtr ScriptHelper::createPhoneButton(const std::string& number) {
    return makeActionButton(page(), "script_bt_phone.png", number, &ScriptHelper::phoneAction);
}

ScriptHelper::ViewPtr ScriptHelper::createSiteButton(const std::string& address) {
    return makeActionButton(page(), "script_bt_site.png", address, &ScriptHelper::siteAction);
}

ScriptHelper::ViewPtr ScriptHelper::createLabel(const std::string& text) {
    if (text.empty())
        return nullptr;
    // A lone character makes a label only when it is a letter or a digit; the
    // test looks at the low byte of the character.
    if (platform::utf8::length(text) == 1) {
        // Decodes the first UTF-8 sequence from its lead-byte pattern. A sequence shorter than its
        // lead byte claims leaves code at 0, whose low byte is not alphanumeric, so it is refused.
        // For example, "A" gives 0x41 and is kept, "-" is refused, U+00E9 gives a low byte of 0xE9
        // and is refused, and U+0141 gives a low byte of 0x41 and is kept.
        uint32_t code = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        if (bytes[0] < 0x80)
            code = bytes[0];
        else if ((bytes[0] & 0xE0) == 0xC0 && text.size() >= 2)
            code = ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
        else if ((bytes[0] & 0xF0) == 0xE0 && text.size() >= 3)
            code = ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
        else if (text.size() >= 4)
            code = ((bytes[0] & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) | ((bytes[2] & 0x3Fu) << 6) |
                   (bytes[3] & 0x3Fu);
        const unsigned low = code & 0xFFu;
        if (low >= 0x80 || !std::isalnum(static_cast<int>(low)))
            return nullptr;
    }
    auto& p = page();
    const int tag = p.nextViewTag();
    if (tag < 0)
        return nullptr;
    // The height of 10 is temporary; webViewDidFinishLoad sets the real height once the HTML has
    // loaded.
    auto label = ui::HtmlView::create({0, 0, kPageWidth, 10});
    label->setBackgroundColor(ui::Color::clear());
    label->setOpaque(false);
    label->setUserInteractionEnabled(true);
    label->setScrollEnabled(false);
    // Script text comes from the network: it reads no local file.
    label->setLoadsResources(false);
    label->setDelegate(m_page.get());
    p.store(tag, label);
    // Loading starts only after the delegate is set and the label is stored under its tag, so the
    // finish callback can find the label in a panel.
    label->loadHTMLString(decodeHtmlString(text));
    return label;
}

ScriptHelper::ViewPtr ScriptHelper::createImage(const std::string& address) {
    if (address.empty())
        return nullptr;
    // Only pictures from the web: no file, no data address, no custom scheme.
    if (classifyScriptAddress(address) != AddressKind::Web) {
        platform::log("script: refused the image " + address.substr(0, 200));
        return nullptr;
    }
    // The download runs on the calling thread; only the view is made on the
    // main thread.
    auto path = platform::fetchPictureBlocking(address);
    // The alert is posted to the main thread through ScriptUiQueue, and imageFailureShown lives on
    // the page, so a new page shows the notice again.
    if (!path) {
        ScriptUiQueue::perform([this] {
            // One notice per page, however many pictures fail.
            auto& p = page();
            if (p.imageFailureShown)
                return;
            p.imageFailureShown = true;
            ui::AlertView::create("提示", "公交系统正在升级1", nullptr, "确定")->show();
        });
        return nullptr;
    }
    // The size is read from the file before decoding, so an empty picture or one with more than
    // kMaxImagePixels pixels is never turned into an image.
    const ui::Size pixels = platform::imagePixelSize(*path);
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width * pixels.height > kMaxImagePixels) {
        platform::log("script: no picture shown for " + address.substr(0, 200));
        return nullptr;
    }
    ui::Image image = ui::Image::fromFile(*path);
    if (!image || image.size().width <= 0)
        return nullptr;
    // The lambda captures image by reference and returns the view through perform. The tag is
    // taken inside the lambda, so the tag counter is only touched on the main thread. The picture
    // is scaled to the page width, so 640 by 480 becomes 320 by 240, with the height capped at
    // kMaxElementHeight.
    return ScriptUiQueue::perform([&]() -> ViewPtr {
        auto& p = page();
        const int tag = p.nextViewTag();
        if (tag < 0)
            return nullptr;
        const double height =
            std::min(image.size().height * kPageWidth / image.size().width, kMaxElementHeight);
        auto view = ui::ImageView::create(ui::Rect{0, 0, kPageWidth, height});
        view->setImage(image);
        view->setContentMode(ui::ContentMode::ScaleToFill);
        return p.store(tag, view);
    });
}

ScriptHelper::ViewPtr ScriptHelper::createList(const Rows& rows) {
    if (rows.empty())
        return nullptr;
    // A single row with fewer than five fields refuses the whole list, and no tag is used up.
    for (const auto& row : rows) {
        if (row.size() < 5)
            return nullptr;
    }
    auto& p = page();
    const int tag = p.nextViewTag();
    if (tag < 0)
        return nullptr;
    Rows shown(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), kMaxListRows));
    const double height = kRowHeight * static_cast<double>(shown.size());
    auto source = std::make_shared<ListSource>(std::move(shown));
    // The table does not scroll and is exactly as high as its rows (three rows give 132), so a
    // long list scrolls with its panel instead.
    auto table = ui::TableView::create({0, 0, kPageWidth, height});
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    table->setRowHeight(kRowHeight);
    table->setScrollEnabled(false);
    table->setDataSource(source.get());
    table->reloadData();
    // The table only gets a plain pointer to its data source; keeping the source in listRows keeps
    // it alive as long as the page.
    p.listRows[tag] = std::move(source);
    return p.store(tag, table);
}

// --- alerts ----------------------------------------------------------------------

void ScriptHelper::showNormalAlertMsg(const std::string& title, const std::string& message) {
    // This alert gets no tag and is not stored, so closeAlert cannot reach it; it closes only
    // through its button.
    ui::AlertView::create(title, message, nullptr, "关闭")->show();
}

// The alert is stored under an element tag so closeAlert can dismiss it later. It uses up one tag,
// and −1 means the page is full. The panel and toolbar calls refuse alerts.
int ScriptHelper::showLoadingAlertMsg(const std::string& title, const std::string& message) {
    auto& p = page();
    const int tag = p.nextViewTag();
    if (tag < 0)
        return -1;
    auto alert = ui::AlertView::create(title, message);
    auto indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    indicator->setFrame({132, 55, 20, 20});
    alert->addSubview(indicator);
    indicator->startAnimating();
    p.store(tag, alert);
    alert->show();
    return tag;
}

void ScriptHelper::closeAlert(int tag) {
    auto* p = m_page.get();
    if (!p)
        return;
    // Without a page nothing happens and no page is created; a tag that belongs to another kind of
    // element is ignored.
    if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(p->element(tag)))
        alert->dismissWithClickedButtonIndex(0, true);
}

// --- user actions ----------------------------------------------------------------

void ScriptHelper::tabItemAction(ui::Button& button) {
    // A tab button carries its panel's tag, set in createPanel.
    showOnePanel(button.tag());
}

void ScriptHelper::buttonAction(ui::Button& button) {
    // Buttons that were not made by createButtonAction have no sub name and do nothing.
    const std::string sub = subNameOfButton(button.tag());
    if (sub.empty())
        return;
    // The identity values are copied here, under their mutex, so the worker keeps the script it
    // started with even if they change while it runs.
    const std::string code = scriptCode();
    const std::string name = scriptName();
    // Counts subs still running; the worker decrements it after it finishes or after catching a
    // script or standard exception.
    ++m_runningSubs;
    // The sub runs on a worker of its own, so the press returns at once; its
    // page operations come back to this thread through ScriptUiQueue.
    platform::runWorker([this, sub, code, name] {
        // Declared outside the try block so both catch branches can stop the script that failed.
        std::shared_ptr<Script> script;
        try {
            script = ScriptList::getScript(name);
            if (script) {
                ParamerList args;
                args.addData2(code);
                script->runAtFunctionNameByNewPoc(sub, args);
            }
        } catch (const ScriptException& error) {
            platform::log("script " + name + ": [" + error.source + "] " + error.message);
            if (script)
                script->allStop();
        } catch (const std::exception& error) {
            platform::log("script " + name + ": " + error.what());
            if (script)
                script->allStop();
        }
        --m_runningSubs;
    });
}

void ScriptHelper::backAction() {
    if (!m_page)
        return;
    // Moving the page out makes hasPage() false at once, so the next page() call builds a new
    // page.
    auto old = std::move(m_page);
    old->mainView->removeFromSuperview();
    // Loading alerts live outside mainView, so they are dismissed one by one, without animation.
    for (auto& [tag, view] : old->viewDicts) {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view))
            alert->dismissWithClickedButtonIndex(0, false);
    }
    // The back button is pressed from inside its own action: the page goes
    // on a later turn of the loop, not under the button's feet.
    platform::performOnMain([old] {});
}

void ScriptHelper::emailAction(ui::Button& button) {
    // Every button address goes through openScriptAddress; this payload and the phone payload are
    // used as they stand after their scheme.
    openScriptAddress("mailto://" + button.titleLabel()->text());
}

void ScriptHelper::favorAction(ui::Button& button) {
    // When the host provides no addFavorite hook, the press counts as a failure, and the alert
    // reports the result either way.
    auto addFavorite = ScriptHostServices::get().addFavorite;
    const bool added = addFavorite && addFavorite(button.titleLabel()->text());
    ui::AlertView::create(added ? "收藏成功" : "收藏失败", "", nullptr, "确定")->show();
}

void ScriptHelper::mapAction(ui::Button& button) {
    openScriptAddress(webMapSearchUrl(button.titleLabel()->text()));
}

void ScriptHelper::siteAction(ui::Button& button) {
    openScriptAddress(siteAddress(button.titleLabel()->text()));
}

void ScriptHelper::phoneAction(ui::Button& button) {
    openScriptAddress("telprompt://" + button.titleLabel()->text());
}

// --- lookups ---------------------------------------------------------------------

ScriptHelper::ViewPtr ScriptHelper::getFromViewDicts(int tag) const {
    // These lookups return null when there is no page and never create one; the view accessors
    // further down do call page().
    return m_page ? m_page->element(tag) : nullptr;
}

std::shared_ptr<ui::Button> ScriptHelper::getButtonFromTabItemDicts(int panelTag) const {
    if (!m_page)
        return nullptr;
    auto it = m_page->tabItemDicts.find(panelTag);
    return it == m_page->tabItemDicts.end() ? nullptr : it->second.button;
}

std::shared_ptr<ui::ScrollView> ScriptHelper::getViewFromTabItemDicts(int panelTag) const {
    if (!m_page)
        return nullptr;
    auto it = m_page->tabItemDicts.find(panelTag);
    return it == m_page->tabItemDicts.end() ? nullptr : it->second.content;
}

std::string ScriptHelper::subNameOfButton(int tag) const {
    if (!m_page)
        return {};
    auto it = m_page->buttonSubs.find(tag);
    return it == m_page->buttonSubs.end() ? std::string() : it->second;
}

ScriptHelper::ViewPtr ScriptHelper::mainView() {
    return page().mainView;
}

std::shared_ptr<ui::ScrollView> ScriptHelper::tabbarView() {
    return page().tabbarView;
}

ScriptHelper::ViewPtr ScriptHelper::toolbarView() {
    return page().toolbarView;
}

std::shared_ptr<ui::Button> ScriptHelper::btnBack() {
    return page().btnBack;
}

int ScriptHelper::tabItemCount() const {
    return m_page ? m_page->nTabItems : 0;
}

int ScriptHelper::toolItemCount() const {
    return m_page ? m_page->nToolItems : 0;
}

bool ScriptHelper::hasPage() const {
    return m_page != nullptr;
}

// Takes the page out of the window and drops it; page() calls this when the main view is no longer
// in a window.
void ScriptHelper::reset() {
    if (!m_page)
        return;
    m_page->mainView->removeFromSuperview();
    m_page.reset();
}

// --- text helpers ----------------------------------------------------------------

std::string ScriptHelper::decodeHtmlString(const std::string& text) {
    // Outside tags, tabs become four non-breaking spaces, spaces become one, and newlines become
    // two breaks. Text from '<' up to '>' is copied unchanged, so spaces inside attributes
    // survive. For example, "a b\n<b x>" becomes "a&nbsp;b<br /><br /><b x>". An unclosed '<'
    // copies the rest of the text unchanged.
    std::string out;
    out.reserve(text.size());
    bool inTag = false;
    for (char c : text) {
        if (inTag) {
            out += c;
            if (c == '>')
                inTag = false;
            continue;
        }
        switch (c) {
        case '<':
            inTag = true;
            out += c;
            break;
        case '\t':
            out += "&nbsp;&nbsp;&nbsp;&nbsp;";
            break;
        case ' ':
            out += "&nbsp;";
            break;
        case '\n':
            out += "<br /><br />";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Skips leading white space, reads an optional sign, and stops at the first non-digit. "12ab"
// gives 12, while "" and "abc" give 0.
int ScriptHelper::readInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 while reading keeps the long long from overflowing and still lets
        // "-2147483648" reach INT_MIN. "99999999999" saturates to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string ScriptHelper::siteAddress(const std::string& payload) {
    std::string lower;
    for (char c : payload.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0)
        return payload;
    // "file:…", "javascript:…" and the like keep their scheme, so the check
    // of opened addresses refuses them; "host:8080/…" is a host with a port.
    size_t i = 0;
    while (i < payload.size() && std::isalpha(static_cast<unsigned char>(payload[i])))
        ++i;
    if (i > 0 && i < payload.size() && payload[i] == ':' &&
        !(i + 1 < payload.size() && std::isdigit(static_cast<unsigned char>(payload[i + 1]))))
        return payload;
    return "http://" + payload;
}
