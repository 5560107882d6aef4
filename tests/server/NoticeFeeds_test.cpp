// The three notice feeds: a dozen notices each, dated by the server's clock,
// with HTML bodies whose picture the server itself serves.
#include "support/ServerFixture.h"

#include <httplib.h>

namespace tansu::demo::test {
namespace {

// Tests the three notice feeds that the demo server answers over SOAP. The helper starts a server
// whose clock option is set to a given moment and asks for the first page of twenty notices. It
// returns the parsed fragment, or an empty one, and the server stops when the helper returns. The
// first test compares the same feed at two clocks about three months apart. The second reads the
// HTML bodies of the bus feed, takes the first picture address from them and fetches that picture
// over plain HTTP from the same server.
Fragment noticesAt(const std::string& clock, const std::string& action) {
    DemoServerOptions options;
    options.clock = clock;
    DemoServer server(options);
    // EXPECT rather than ASSERT because this helper returns a value; if the start fails, the
    // caller's size assertions still catch the empty result.
    EXPECT_TRUE(server.start()) << server.error();
    SoapResult result = SoapTestClient(server.port()).call(action, {{"pageIndex", "1"}, {"pageSize", "20"}});
    // value_or turns a reply without a fragment into a Fragment with no records, so the caller
    // fails on a count instead of throwing.
    return result.fragment.value_or(Fragment{});
}

TEST(NoticeFeedsTest, EachFeedHasADozenNoticesDatedByTheServersClockNewestFirst) {
    struct Feed {
        const char* action;
        const char* title;
        const char* time;
    };
    // Each row gives the SOAP action, the record field that holds the title and the one that holds
    // the date; lost-and-found uses other field names than the two announcement feeds.
    const Feed feeds[] = {{"getBusAnnouncement", "infoTitle", "infoTime"},
                          {"getLostAndFound", "title", "pubDate"},
                          {"getSystemAnnouncement", "infoTitle", "infoTime"}};
    for (const auto& feed : feeds) {
        SCOPED_TRACE(feed.action);
        Fragment december = noticesAt("2026-12-11 08:30:00", feed.action);
        Fragment march = noticesAt("2027-03-02 10:00:00", feed.action);
        ASSERT_EQ(december.list(feed.title).size(), 12u);
        ASSERT_EQ(march.list(feed.title).size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            // The titles are the same at both clocks, so only the dates depend on the server's
            // day.
            EXPECT_EQ(december.records[i][feed.title], march.records[i][feed.title]);
            // Plain string comparison works as date comparison because the fixed-width "YYYY-MM-DD
            // hh:mm:ss" form sorts in time order; midnight of the clock's day is the bound.
            EXPECT_LT(december.records[i][feed.time], "2026-12-11 00:00:00") << "never today or later";
            EXPECT_LT(march.records[i][feed.time], "2027-03-02 00:00:00");
            // Every March date lies after December's midnight, which a fixed table of dates could
            // not satisfy.
            EXPECT_GT(march.records[i][feed.time], "2026-12-11 00:00:00") << "the dates move with the clock";
            if (i > 0) {
                // GE, not GT: two notices may share a date and still count as newest first.
                EXPECT_GE(december.records[i - 1][feed.time], december.records[i][feed.time])
                    << "newest first";
            }
        }
        // The newest is from yesterday: the dates follow the server's day, not a fixed one.
        EXPECT_EQ(december.records[0][feed.time].substr(0, 10), "2026-12-10");
        EXPECT_EQ(march.records[0][feed.time].substr(0, 10), "2027-03-01");
    }
}

TEST(NoticeFeedsTest, BodiesAreHtmlAndTheirPictureComesFromTheServerItself) {
    DemoServerOptions options;
    options.clock = "2026-12-11 08:30:00";
    DemoServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    // A page size of 11 instead of 20 checks that the server cuts the page to the size asked for.
    Fragment bus = SoapTestClient(server.port())
                       .call("getBusAnnouncement", {{"pageIndex", "1"}, {"pageSize", "11"}})
                       .fragment.value_or(Fragment{});
    ASSERT_EQ(bus.list("infoTitle").size(), 11u) << "the client asks for one page of 11";
    int withLists = 0;
    std::string picture;
    for (std::size_t i = 0; i < 11; ++i) {
        const std::string& html = bus.records[i]["infoContent"];
        // rfind with start 0 is a starts-with test: every body opens with a paragraph.
        EXPECT_EQ(html.rfind("<p>", 0), 0u) << html;
        EXPECT_EQ(html.find("{SERVER}"), std::string::npos) << html;
        if (html.find("<li>") != std::string::npos)
            ++withLists;
        auto at = html.find("<img src=\"");
        // Only the first picture is kept. The offset 10 is the length of `<img src="`, so with the
        // tag at 5 the address runs from 15 to the next quote.
        if (at != std::string::npos && picture.empty())
            picture = html.substr(at + 10, html.find('"', at + 10) - at - 10);
    }
    // At least three of the eleven bodies carry list items.
    EXPECT_GE(withLists, 3);
    const std::string base = server.baseUrl();
    // The picture address must be absolute and lie under this server's own base URL and /pics/.
    ASSERT_EQ(picture.rfind(base + "/pics/", 0), 0u) << picture;
    httplib::Client client("127.0.0.1", server.port());
    // The client is already bound to host and port, so the base is cut off to leave the path.
    auto image = client.Get(picture.substr(base.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    // A PNG file's signature carries the letters PNG at bytes 1 to 3.
    EXPECT_EQ(image->body.substr(1, 3), "PNG");
}

} // namespace
} // namespace tansu::demo::test
