// The tour's notices and feedback: the Home tab's three notice lists, a
// traffic announcement with its picture, the nearby page, the feedback form
// filled in and sent, and a question query with the operator's answers.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/SubMoreUserFeedback.h"
#include "Classes/SubUserQuestionQurey.h"
#include "Classes/Tour.h"
#include "TabViews/TabHomeViewController.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace ui = platform::ui;

namespace {

// A depth-first search in pre-order: the view itself is tested before its children, and children
// in subview order. A null view gives null.
template <typename T> std::shared_ptr<T> firstOf(const std::shared_ptr<ui::View>& view) {
    if (!view)
        return nullptr;
    if (auto found = std::dynamic_pointer_cast<T>(view))
        return found;
    for (auto& child : view->subviews()) {
        if (auto found = firstOf<T>(child))
            return found;
    }
    return nullptr;
}

// Each showing alert is dismissed as if its button 0 were pressed, so the next step starts with
// none on screen.
void dismissAlerts() {
    for (auto& alert : ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace

// The steps run in order on one rider's screens. Each shot waits a bounded time for its data and
// is taken even when the wait runs out.
void Tour::tourNotices() {
    auto& root = *m_app.rootViewController;
    root.buttonHomeClick();
    settle(1.3);
    auto* home = m_app.m_viewTabHome.get();
    // Every strip button with the given title is pressed, not just the first. When none matches,
    // nothing is pressed, but the 1.3 s pause still runs.
    auto showTab = [&](const std::string& title) {
        for (auto& child : home->strip().subviews()) {
            auto button = std::dynamic_pointer_cast<ui::Button>(child);
            if (button && button->currentTitle() == title)
                home->buttonAction(*button);
        }
        settle(1.3);
    };
    // Each list fills from its cache or, on the first run, from the server.
    const std::pair<const char*, const char*> lists[] = {{"交通公告", "60-notices-traffic"},
                                                         {"失物招领", "61-notices-lost"},
                                                         {"系统公告", "62-notices-system"}};
    for (auto& [title, shot] : lists) {
        showTab(title);
        // More than one row counts as the list having filled; after 5 s the shot is taken
        // regardless.
        platform::runLoopUntil(
            [&] {
                auto table = firstOf<ui::TableView>(home->shownPage());
                return table && table->numberOfRows() > 1;
            },
            5.0);
        settle(0.3);
        shoot(shot);
    }

    // The first traffic announcement, whose picture comes from the server.
    showTab("交通公告");
    // Without a table on the shown page, the announcement, its shot and the back press are all
    // skipped.
    if (auto table = firstOf<ui::TableView>(home->shownPage())) {
        table->selectRowByTap(0);
        platform::runLoopUntil(
            [&] {
                auto web = firstOf<ui::HtmlView>(home->shownPage());
                if (!web)
                    return false;
                web->contentHeight();
                // Done once the page has loaded at least one resource, so the shot shows the
                // picture.
                return !web->loadedResources().empty();
            },
            5.0);
        settle(0.5);
        shoot("63-notice-open");
        // The first button found depth-first on the shown page is taken as the way back.
        if (auto back = firstOf<ui::Button>(home->shownPage()))
            back->sendAction();
        settle(0.3);
    }

    showTab("周边");
    settle(0.4); // the pointer on its way down
    shoot("64-nearby");

    // Feedback from the More list: the form filled in, then sent.
    root.buttonMoreClick();
    settle(1.3);
    auto& more = *m_app.m_viewTabMore;
    const auto& titles = more.titles();
    // The loop does not stop at a match, so a title listed twice is selected twice.
    for (size_t row = 0; row < titles.size(); ++row) {
        if (titles[row] == "用户意见反馈")
            more.tableViewDidSelectRow(more.table(), static_cast<int>(row));
    }
    settle(0.5);
    auto* feedback = more.feedbackPage();
    // Without a feedback page, the form, the query and both closes are skipped.
    if (!feedback)
        return;
    feedback->nameField().setText("王女士");
    feedback->phoneField().setText("13995010010");
    feedback->btn_PressWoman();
    feedback->picker().chooseRow(2);
    feedback->buttonPressed();
    feedback->detailsView().setText("早高峰1路车太挤，能否增加班次？");
    settle(0.3);
    shoot("65-feedback-form");
    feedback->btn_Sumbit();
    // Sending shows up as an alert; the wait ends at the first alert or after 5 s.
    platform::runLoopUntil([] { return !ui::AlertView::visibleAlerts().empty(); }, 5.0);
    settle(0.5);
    shoot("66-feedback-sent");
    dismissAlerts();

    // The operator's answers in the same category.
    feedback->showQuestion();
    settle(0.3);
    if (auto* query = feedback->questionPage()) {
        query->timeRangePicker().chooseRow(3);
        query->buttonPressed();
        query->categoryPicker().chooseRow(2);
        query->btn_Press2();
        query->Sumbit();
        // Either answers in the list or an alert ends the wait, so the shot shows whichever came
        // back.
        platform::runLoopUntil(
            [&] { return !query->questions().empty() || !ui::AlertView::visibleAlerts().empty(); }, 5.0);
        settle(0.5);
        shoot("67-question-answers");
        dismissAlerts();
        // The query is closed before the feedback page that opened it.
        query->barItemAction();
    }
    feedback->barItemAction();
    settle(0.3);
}
