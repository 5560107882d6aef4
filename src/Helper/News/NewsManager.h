// The three notice feeds of the Home tab: traffic announcements, lost and
// found, and system notices. One manager for the run fetches and parses them
// and keeps each feed's last successful answer in the temporary folder, so a
// list fills at once from that copy and asks the server only when the rider
// pulls it down.
//
//   NewsManager::getInstance().setDelegate(this);
//   NewsManager::getInstance().getBusAnnouncement(false); // the cache, else the server
//
// Every request carries its feed and the page that asked: answers that come
// back in another order than they were asked for still land on their own feed
// and page, whichever page asked last.
#pragma once

#include "Helper/WebService/WebServiceClient.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NewsItem {
    std::string strTitle;
    std::string strDetail;  // the date line under the title
    std::string strContent; // HTML
};

// Every operation is optional; the defaults do nothing.
class NewsManagerDelegate {
public:
    virtual ~NewsManagerDelegate() = default;
    virtual void getBusAnnouncementSuccess() {}
    virtual void getBusAnnouncementFailed() {}
    virtual void getLostAndFoundSuccess() {}
    virtual void getLostAndFoundFailed() {}
    virtual void getSystemAnnouncementSuccess() {}
    virtual void getSystemAnnouncementFailed() {}

    // Expires when the delegate is destroyed.
    std::weak_ptr<const int> newsDelegateLife() const { return m_life; }

private:
    std::shared_ptr<const int> m_life{std::make_shared<const int>(0)};
};

class NewsManager : public WebServiceDelegate {
public:
    // The feeds, by the numbers m_nRequest holds.
    enum Feed : uint32_t { kFeedBus = 1, kFeedLost = 2, kFeedSystem = 3, kFeedNone = UINT32_MAX };

    static NewsManager& getInstance();

    void setM_currView(std::shared_ptr<platform::ui::View> view) { m_currView = std::move(view); }
    // The page that asks next; it hears of the answers to its own requests.
    void setDelegate(NewsManagerDelegate* delegate);

    // Without refresh, a non-empty cache file is parsed as if it had just
    // arrived and no request is sent; with it (or without a usable cache) the
    // server is asked for the first page of 11.
    void getBusAnnouncement(bool refresh);
    void getLostAndFound(bool refresh);
    void getSystemAnnouncement(bool refresh);
    void getFeed(uint32_t feed, bool refresh);

    size_t getBusCount() const { return m_busArray.size(); }
    size_t getLostCount() const { return m_lostArray.size(); }
    size_t getSystemCount() const { return m_systemArray.size(); }
    size_t getCount(uint32_t feed) const;
    std::optional<NewsItem> getBusItem(size_t index) const { return itemOf(m_busArray, index); }
    std::optional<NewsItem> getLostItem(size_t index) const { return itemOf(m_lostArray, index); }
    std::optional<NewsItem> getSystemItem(size_t index) const { return itemOf(m_systemArray, index); }
    std::optional<NewsItem> getItem(uint32_t feed, size_t index) const;

    // An answer to the feed in m_nRequest, for the current delegate.
    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;

    // Where a feed's last successful answer is kept ("" for no feed).
    static std::string cacheFilePath(uint32_t feed);
    uint32_t requestKind() const { return m_nRequest; }
    // Requests sent to the server since the last reset.
    int requestsSent() const { return m_requestsSent; }
    // Requests whose answer or failure has not been applied yet.
    size_t outstandingRequests() const { return m_requests.size(); }
    // Tests: forget the lists and the delegate, and drop outstanding requests.
    void reset();

    // One request out: its feed and the page that asked. The manager keeps it
    // until its answer or failure has been applied.
    class FeedRequest;
    void feedAnswered(FeedRequest& request, const std::optional<std::string>& fragment);
    void feedFailed(FeedRequest& request);

private:
    NewsManager() = default;
    static std::optional<NewsItem> itemOf(const std::vector<NewsItem>& items, size_t index);
    std::vector<NewsItem>* listOf(uint32_t feed);
    NewsManagerDelegate* liveDelegate() const;
    // Parses a fragment into the feed's list and tells the asker; nothing at
    // all happens unless the first record has "code" "200" and a "msg".
    void applyAnswer(uint32_t feed, const std::optional<std::string>& fragment, NewsManagerDelegate* asker);
    static void tellSuccess(uint32_t feed, NewsManagerDelegate* asker);
    static void tellFailure(uint32_t feed, NewsManagerDelegate* asker);
    void forget(FeedRequest& request);

    std::shared_ptr<platform::ui::View> m_currView;
    std::vector<NewsItem> m_busArray;
    std::vector<NewsItem> m_lostArray;
    std::vector<NewsItem> m_systemArray;
    std::vector<NewsItem> m_bikeArray; // no feed fills it
    NewsManagerDelegate* m_delegate{nullptr};
    std::weak_ptr<const int> m_delegateLife;
    uint32_t m_nRequest{kFeedNone}; // the feed asked for last
    std::vector<std::unique_ptr<FeedRequest>> m_requests;
    int m_requestsSent{0};
};
