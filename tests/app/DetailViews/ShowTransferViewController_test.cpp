/*
 * Tests the transfer plan screen, which turns the server's plan rows into an HTML page shown in a
 * web view. The page must match the expected templates exactly. Each link's target starts with one
 * character for its kind: 0 and 2 open a stop menu and 1 opens a line menu, while links are never
 * followed. The fixture's plan helper switches to the transfer tab, fills in both stops, queries,
 * and waits until plans are read and the page has loaded. Further tests cover names holding markup
 * or URL characters, the demo city's journey and the server's own message.
 */
#include "DetailViews/LocationFixture.h"
#include "DetailViews/ShowTransferViewController.h"
#include "Helper/Common/MyHelper.h"
#include "SubViews/SubInquireTransfer.h"
#include "platform/ui/Button.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// Wraps fields in one Table element, i.e. one row of the server's data set.
std::string row(const std::string& fields) {
    return "<Table>" + fields + "</Table>";
}
// Builds one leg's fields; an empty alias makes the page use the template without the bracketed
// alias.
std::string leg(const char* program, const char* transfers, const char* line, const char* from,
                const char* fromAlias, const char* to, const char* toAlias) {
    return std::string("<program>") + program + "</program><TransferTime>" + transfers +
           "</TransferTime><lineName>" + line + "</lineName><starting>" + from + "</starting><destination>" +
           to + "</destination><startingAlias>" + fromAlias + "</startingAlias><destinationAlias>" + toAlias +
           "</destinationAlias>";
}

// Plans 1, 1, 2: every boarding and alighting template once, then a row without a
// plan number, after which nothing more is read.
const std::string kPlans = "<NewDataSet>" +
                           row("<code>200</code><msg>成功</msg><totalNumber>2</totalNumber>" +
                               leg("1", "1", "3", "火车站", "火车站西广场", "人民广场", "人民广场西")) +
                           row(leg("1", "1", "步行", "人民广场", "", "人民广场", "")) +
                           row(leg("2", "0", "步行", "鼓楼", "鼓楼南侧", "鼓楼", "鼓楼北侧")) +
                           row(leg("2", "0", "K1", "万达广场", "", "高铁站", "")) + row("<note>x</note>") +
                           row(leg("3", "0", "1", "甲", "", "乙", "")) + "</NewDataSet>";

// In the expected page, stop names and destination aliases link with 0, boarding aliases with 2
// and bus lines with 1. Walking legs have no line link and no 下车. Plan 3 never appears because the
// row without a plan number ends the reading.
const std::string kPlansHtml =
    "<span style=\"font-weight:bolder\">方案1（1 次换乘）</span><br />"
    "在 <a href=\"0火车站\">火车站</a>  <a href=\"2火车站西广场\">（火车站西广场）</a>  乘坐 <a "
    "href=\"13\">3</a> 路"
    "到 <a href=\"0人民广场\">人民广场</a>  <a href=\"0人民广场西\">（人民广场西）</a>  下车。<br />"
    "在 <a href=\"0人民广场\">人民广场</a>  步行 "
    "到 <a href=\"0人民广场\">人民广场</a> <br />"
    "<br /><span style=\"font-weight:bolder\">方案2（0 次换乘）</span><br />"
    "在 <a href=\"0鼓楼\">鼓楼</a>  <a href=\"2鼓楼南侧\">（鼓楼南侧）</a>  步行"
    "到 <a href=\"0鼓楼\">鼓楼</a>  <a href=\"0鼓楼北侧\">（鼓楼北侧）</a> <br />"
    "在 <a href=\"0万达广场\">万达广场</a>  乘坐 <a href=\"1K1\">K1</a> 路"
    "到 <a href=\"0高铁站\">高铁站</a> 下车。<br />";

class PlanScreenTest : public LocationFixture {
protected:
    SubInquireTransfer& transfer() { return *tab().subTransfer(); }
    // Pass withPlans false when the server answers without plans; the helper then only runs until
    // idle, not until plans arrive.
    ShowTransferViewController& plan(const std::string& begin, const std::string& end,
                                     bool withPlans = true) {
        tab().tabButtonAction(*tab().transferButton());
        driver.advance(1.1);
        transfer().beginField().setText(begin);
        transfer().endField().setText(end);
        transfer().btnQueryClick();
        auto& s = *transfer().showTransferView();
        if (withPlans) {
            EXPECT_TRUE(driver.runUntil([&] { return s.hasPlans() && !s.webView().isLoading(); }));
        }
        driver.runUntilIdle();
        return s;
    }
};

// Checks buildTransferHtml on its own, with no screen, including every double space and the break
// before each later plan.
TEST_F(PlanScreenTest, ThePageIsBuiltFromTheTemplatesByteForByte) {
    auto result = SoapResult::parse(kPlans);
    ASSERT_TRUE(result);
    EXPECT_EQ(buildTransferHtml(*result), kPlansHtml);
}

TEST_F(PlanScreenTest, TheCannedPlansAreShownWithTheirCountAndAsked) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusTransferRoute", kPlans);
    auto& s = plan("火车站", "高铁站");
    // The title counts plans from totalNumber in the first row (2), not from the legs read.
    EXPECT_EQ(s.titleLabel().text(), "共有 2 种换乘方案：");
    EXPECT_EQ(s.htmlString(), kPlansHtml);
    EXPECT_FALSE(transfer().inputsShown());
    auto body = canned->lastBody("getBusTransferRoute");
    EXPECT_NE(body.find("<starting>火车站</starting>"), std::string::npos);
    EXPECT_NE(body.find("<destination>高铁站</destination>"), std::string::npos);
    // Long presses show no callout.
    EXPECT_EQ(s.webView().evaluatedScripts(),
              std::vector<std::string>{"document.body.style.webkitTouchCallout='none';"});

    // Back closes the plan screen and shows the transfer page's inputs again.
    ASSERT_TRUE(driver.tap(s.backButton()));
    EXPECT_TRUE(s.isClosed());
    EXPECT_TRUE(transfer().inputsShown());
}

// Each link must open exactly one sheet, titled with the target minus its first character and
// tagged for its kind; 取消 closes it before the next case.
TEST_F(PlanScreenTest, TappedLinksOpenTheMenuOfTheirKind) {
    struct Case {
        const char* href;
        const char* menuTitle; // nullptr: nothing opens
        int tag;
    };
    const Case cases[] = {
        {"0火车站", "火车站", MyHelper::kSiteMenuTag},
        {"2火车站西广场", "火车站西广场", MyHelper::kSiteMenuTag},
        {"0人民广场西", "人民广场西", MyHelper::kSiteMenuTag}, // a destination's alias
        {"13", "3", MyHelper::kLineMenuTag},
        {"1K1", "K1", MyHelper::kLineMenuTag},
    };
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusTransferRoute", kPlans);
    auto& s = plan("火车站", "高铁站");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        ASSERT_TRUE(driver.tapLink(s.webView(), c.href));
        ASSERT_EQ(driver.sheets().size(), 1u);
        EXPECT_EQ(driver.sheets().front()->title(), c.menuTitle);
        EXPECT_EQ(driver.sheets().front()->tag(), c.tag);
        ASSERT_TRUE(driver.chooseSheetButton("取消"));
    }
    // A tapped link is never followed; a code the page does not use does nothing.
    EXPECT_TRUE(s.webView().followedLinks().empty());
    // "3x" starts with a code the page does not use: a clicked link to it is refused and opens
    // nothing, while a load of another navigation type is allowed.
    ui::UrlRequest other{"about:blank/3x", "about", "/3x"};
    EXPECT_FALSE(s.webViewShouldStartLoad(s.webView(), other, ui::NavigationType::LinkClicked));
    EXPECT_TRUE(driver.sheets().empty());
    EXPECT_TRUE(s.webViewShouldStartLoad(s.webView(), other, ui::NavigationType::Other));
}

// Names holding markup and URL characters must reach the link targets, the menu titles and the
// page text unchanged.
TEST_F(PlanScreenTest, NamesWithLinkOrMarkupCharactersSurviveTheRoundTrip) {
    const std::vector<std::string> names = {"北站/南广场#2", "何处?站",     "100%站",
                                            "东 门",         "\"引号\"&站", "<b>粗</b>站"};
    // The server's XML escapes what the fragment needs.
    auto xml = [](std::string text) {
        // "&" is replaced first so the ampersands added by later replacements are not escaped
        // again. Skipping past the inserted text keeps "&amp;" from being matched a second time:
        // "\"引号\"&站" becomes "&quot;引号&quot;&amp;站".
        for (auto [from, to] : {std::pair<std::string, std::string>{"&", "&amp;"},
                                {"\"", "&quot;"},
                                {"<", "&lt;"},
                                {">", "&gt;"}}) {
            for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
                text.replace(at, from.size(), to);
        }
        return text;
    };
    launchOnInquire();
    useCannedBackEnd();
    std::string rows;
    for (size_t i = 0; i < names.size(); ++i) {
        auto fields = leg("1", "0", "5", xml(names[i]).c_str(), "", "终点", "");
        // Only the first row carries the code, message and total; the rest are plain legs of plan
        // 1.
        rows += row(i == 0 ? "<code>200</code><msg>成功</msg><totalNumber>1</totalNumber>" + fields : fields);
    }
    canned->answer("getBusTransferRoute", "<NewDataSet>" + rows + "</NewDataSet>");
    auto& s = plan("起点", "终点");
    const auto links = s.webView().links();
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // The target built for each name must hold none of / ? # space or quote, must be one of
        // the page's links, and must open a sheet titled with the original name.
        const auto target = transferLinkTarget('0', name);
        EXPECT_EQ(target.find_first_of("/?# \""), std::string::npos) << target;
        ASSERT_NE(std::find(links.begin(), links.end(), target), links.end()) << target;
        ASSERT_TRUE(driver.tapLink(s.webView(), target));
        ASSERT_EQ(driver.sheets().size(), 1u);
        EXPECT_EQ(driver.sheets().front()->title(), name);
        ASSERT_TRUE(driver.chooseSheetButton("取消"));
        // The rider reads the name as it is.
        EXPECT_NE(s.webView().plainText().find("在 " + name), std::string::npos) << s.webView().plainText();
    }
    // Ordinary names are written into the targets as they are.
    EXPECT_EQ(transferLinkTarget('1', "西夏区环线"), "1西夏区环线");
}

// Runs against the demo back end and checks only the page's shape: at least two plans, a break
// before the second, and the plain boarding template for an alias-less stop.
TEST_F(PlanScreenTest, TheDemoCityPlansAJourneyWithTransfers) {
    launchOnInquire();
    auto& s = plan("林场", "东门");
    EXPECT_EQ(s.titleLabel().text().rfind("共有 ", 0), 0u);
    const auto& html = s.htmlString();
    EXPECT_NE(html.find("方案1（"), std::string::npos);
    EXPECT_NE(html.find("方案2（"), std::string::npos);
    EXPECT_NE(html.find("<br /><span"), std::string::npos);
    // The stop out of town has no alias: the plain boarding template.
    EXPECT_NE(html.find("在 <a href=\"0林场\">林场</a>  乘坐 "), std::string::npos);
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/transfer-plans.png"));
}

// With the same stop at both ends, the demo server answers with a message instead of plans; it is
// shown in a 提示 alert and no plans are read.
TEST_F(PlanScreenTest, TheServersMessageIsShownAndOtherCodesIgnored) {
    launchOnInquire();
    auto& s = plan("鼓楼", "鼓楼", false);
    ASSERT_TRUE(driver.runUntil([&] { return !driver.alerts().empty(); }));
    EXPECT_FALSE(s.hasPlans());
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"起点和终点是同一个站点。"});
}

} // namespace
