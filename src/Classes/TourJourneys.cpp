// The tour's journeys and lines: the transfer page's popup, a page of plans,
// the line page's popup, and the line detail screens of a two-way and a loop line.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/ShowBusLines.h"
#include "Classes/Tour.h"
#include "DetailViews/ShowLineViewController.h"
#include "DetailViews/ShowTransferViewController.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireTransfer.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/TableView.h"

#include <algorithm>

void Tour::tourJourneysAndLines() {
    auto& tab = *m_app.m_viewTabInquire;
    auto& root = *m_app.rootViewController;

    // A rider looks for a square to start from.
    tab.tabButtonAction(*tab.transferButton());
    settle(1.3);
    auto& transfer = *tab.subTransfer();
    transfer.showPopup(SubInquireTransfer::kBegin);
    transfer.popupField().setText("广场");
    transfer.searchPopupText();
    platform::runLoopUntil([&] { return !transfer.siteArray().empty(); }, 5.0);
    settle(0.3);
    shoot("07-transfer-popup");
    transfer.closePopup();

    // Plans from the forest farm to the east gate: two plans with transfers.
    transfer.beginField().setText("林场");
    transfer.endField().setText("东门");
    transfer.btnQueryClick();
    platform::runLoopUntil(
        [&] {
            auto* plans = transfer.showTransferView();
            return plans && plans->hasPlans() && !plans->webView().isLoading();
        },
        5.0);
    settle(0.5);
    shoot("08-transfer-plans");
    if (auto* plans = transfer.showTransferView())
        plans->buttonPressed();

    // The line page's popup finds the rapid line, then its stations both ways.
    tab.tabButtonAction(*tab.buslineButton());
    settle(1.3);
    auto& lines = *tab.subBusline();
    root.showBusLinesWindow();
    if (auto* popup = root.busLinesWindow()) {
        popup->popupField().setText("BRT");
        popup->searchText();
        platform::runLoopUntil([&] { return !popup->siteArray().empty(); }, 5.0);
        settle(0.3);
        shoot("09-line-popup");
        if (!popup->siteArray().empty())
            popup->tableViewDidSelectRow(popup->table(), 0);
        else
            popup->closeClick();
    }
    settle(0.3);
    lines.btnQueryClick();
    platform::runLoopUntil([&] { return lines.showLineView() && lines.showLineView()->hasAnswer(); }, 5.0);
    settle(0.5);
    shoot("10-line-two-way");

    lines.queryBusLine("101");
    platform::runLoopUntil([&] { return lines.showLineView() && lines.showLineView()->hasAnswer(); }, 5.0);
    settle(0.5);
    shoot("11-line-loop");
    lines.close();
    settle(0.3);
}
