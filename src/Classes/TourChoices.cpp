// The tour's choice sheets: a station name that many stops share gives a
// sheet taller than the screen, whose buttons scroll under a fixed "取消".
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/Tour.h"
#include "SubViews/SubInquireLocation.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"

void Tour::tourChoiceSheets() {
    auto& root = *m_app.rootViewController;
    root.buttonInquireClick();
    settle(1.3);
    auto& tab = *m_app.m_viewTabInquire;
    tab.showWindow(1);
    settle(1.3);
    auto* page = tab.subLocation();
    page->lineField().setText("");
    page->stationField().setText("鼓楼");
    page->btnQueryClick();
    platform::runLoopUntil([] { return !platform::ui::ActionSheet::visibleSheets().empty(); }, 5.0);
    settle(0.3);
    shoot("25-station-choice-sheet");
    for (auto& sheet : platform::ui::ActionSheet::visibleSheets())
        sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
    settle(0.3);
}
