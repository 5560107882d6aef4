/*
 * Fetches, caches and serves the three notice feeds. kFeeds maps each feed number to its server
 * action, the record fields to read and its cache file. getFeed either replays a parseable cache
 * file or sends a request through a FeedRequest that remembers the feed and the asking page. The
 * answer returns through feedAnswered or feedFailed. applyAnswer parses it into that feed's list,
 * tells the page while it lives and writes the raw answer to the cache. forget then drops the
 * request once it has finished reporting.
 */
#include "Helper/News/NewsManager.h"

#include "Helper/WebService/SoapResult.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace {

struct FeedInfo {
    uint32_t feed;
    const char* action;
    const char* keyField;
    const char* titleField;
    const char* detailField;
    const char* contentField;
    const char* cacheFile;
};

// Example: kFeedLost sends "getLostAndFound", takes the records keyed by "title", builds each item
// from "title", "pubDate" and "content", and caches the answer in "lost_and_found.txt".
constexpr FeedInfo kFeeds[] = {
    {NewsManager::kFeedBus, "getBusAnnouncement", "infoTitle", "infoTitle", "infoTime", "infoContent",
     "bus_announcement.txt"},
    {NewsManager::kFeedLost, "getLostAndFound", "title", "title", "pubDate", "content", "lost_and_found.txt"},
    {NewsManager::kFeedSystem, "getSystemAnnouncement", "infoTitle", "infoTitle", "infoTime", "infoContent",
     "system_announcement.txt"},
};

// An unknown feed, kFeedNone included, gives nullptr, which each caller checks.
const FeedInfo* feedInfo(uint32_t feed) {
    for (const auto& info : kFeeds) {
        if (info.feed == feed)
            return &info;
    }
    return nullptr;
}

} // namespace

class NewsManager::FeedRequest : public WebServiceDelegate {
public:
    // The asker's life is taken now, so a later setDelegate to another page does not redirect this
    // answer, and a destroyed page is never called.
    FeedRequest(uint32_t feed, NewsManagerDelegate* asker)
        : m_feed(feed), m_asker(asker),
          m_askerLife(asker ? asker->newsDelegateLife() : std::weak_ptr<const int>()) {}

    uint32_t feed() const { return m_feed; }
    // The page that asked, while it lives.
    NewsManagerDelegate* asker() const { return m_askerLife.expired() ? nullptr : m_asker; }
    std::shared_ptr<WebServiceClient> client;

    void doWithSuccess(const std::optional<std::string>& fragment) override {
        NewsManager::getInstance().feedAnswered(*this, fragment);
    }
    void doWithError(const std::string&) override { NewsManager::getInstance().feedFailed(*this); }

private:
    uint32_t m_feed;
    NewsManagerDelegate* m_asker;
    std::weak_ptr<const int> m_askerLife;
};

NewsManager& NewsManager::getInstance() {
    // A function-local static is made once even when two threads ask at once.
    static NewsManager* instance = new NewsManager(); // lives for the run
    return *instance;
}

void NewsManager::setDelegate(NewsManagerDelegate* delegate) {
    m_delegate = delegate;
    m_delegateLife = delegate ? delegate->newsDelegateLife() : std::weak_ptr<const int>();
}

NewsManagerDelegate* NewsManager::liveDelegate() const {
    // The raw pointer counts only while its life token has not expired.
    if (!m_delegate || m_delegateLife.expired())
        return nullptr;
    return m_delegate;
}

void NewsManager::getBusAnnouncement(bool refresh) {
    getFeed(kFeedBus, refresh);
}

void NewsManager::getLostAndFound(bool refresh) {
    getFeed(kFeedLost, refresh);
}

void NewsManager::getSystemAnnouncement(bool refresh) {
    getFeed(kFeedSystem, refresh);
}

std::string NewsManager::cacheFilePath(uint32_t feed) {
    const auto* info = feedInfo(feed);
    if (!info)
        return {};
    return platform::temporaryDirectory() + info->cacheFile;
}

void NewsManager::getFeed(uint32_t feed, bool refresh) {
    const auto* info = feedInfo(feed);
    if (!info)
        return;
    if (!refresh) {
        // A file that is not UTF-8 or not XML at all reads as no file: the
        // server is asked instead of leaving the list empty until a pull.
        auto cached = platform::readTextFile(cacheFilePath(feed));
        // A usable copy is applied exactly as a fresh answer would be, so it also reports success
        // to the current page and rewrites the same cache file.
        if (cached && !cached->empty() && SoapResult::parse(cached)) {
            m_nRequest = feed;
            applyAnswer(feed, cached, liveDelegate());
            return;
        }
    }
    // Set even when no client can be made; then nothing is queued or counted and no page hears
    // back.
    m_nRequest = feed;
    // The request is owned by m_requests, not by the client, until it has reported.
    auto request = std::make_unique<FeedRequest>(feed, liveDelegate());
    auto client = WebServiceClient::initWithDelegateView(request.get(), m_currView);
    if (!client)
        return;
    request->client = client;
    m_requests.push_back(std::move(request));
    ++m_requestsSent;
    client->startWithActionKeyAndParameters(info->action, {{"pageIndex", "1"}, {"pageSize", "11"}});
}

size_t NewsManager::getCount(uint32_t feed) const {
    // listOf is non-const only so it can hand out writable lists; these readers take only a size
    // or a copy.
    auto* list = const_cast<NewsManager*>(this)->listOf(feed);
    return list ? list->size() : 0;
}

std::optional<NewsItem> NewsManager::getItem(uint32_t feed, size_t index) const {
    auto* list = const_cast<NewsManager*>(this)->listOf(feed);
    return list ? itemOf(*list, index) : std::nullopt;
}

std::optional<NewsItem> NewsManager::itemOf(const std::vector<NewsItem>& items, size_t index) {
    if (index >= items.size())
        return std::nullopt;
    return items[index];
}

std::vector<NewsItem>* NewsManager::listOf(uint32_t feed) {
    switch (feed) {
    case kFeedBus:
        return &m_busArray;
    case kFeedLost:
        return &m_lostArray;
    case kFeedSystem:
        return &m_systemArray;
    default:
        return nullptr;
    }
}

// For clients that have the manager itself as delegate: the answer goes to the feed asked for last
// and to the current page, not to a particular request's asker.
void NewsManager::doWithSuccess(const std::optional<std::string>& fragment) {
    applyAnswer(m_nRequest, fragment, liveDelegate());
}

void NewsManager::doWithError(const std::string&) {
    tellFailure(m_nRequest, liveDelegate());
}

void NewsManager::feedAnswered(FeedRequest& request, const std::optional<std::string>& fragment) {
    applyAnswer(request.feed(), fragment, request.asker());
    forget(request);
}

void NewsManager::feedFailed(FeedRequest& request) {
    tellFailure(request.feed(), request.asker());
    forget(request);
}

void NewsManager::forget(FeedRequest& request) {
    // The request is still reporting: let it go on a later turn of the loop.
    auto it =
        std::find_if(m_requests.begin(), m_requests.end(), [&](auto& r) { return r.get() == &request; });
    if (it == m_requests.end())
        return;
    // The request's method is still on the stack, so it is moved into a shared_ptr captured by an
    // empty main-thread task and is destroyed only with that task, after this call has returned.
    std::shared_ptr<FeedRequest> done(std::move(*it));
    m_requests.erase(it);
    platform::performOnMain([done] {});
}

void NewsManager::applyAnswer(uint32_t feed, const std::optional<std::string>& fragment,
                              NewsManagerDelegate* asker) {
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    const auto& status = result->first();
    // An answer that does not parse, or whose first record lacks "code" or "msg" or has a code
    // other than "200", leaves the list and cache untouched and tells nobody, not even of a
    // failure.
    if (!status.has("code") || !status.has("msg") || status.field("code") != "200")
        return;
    const auto* info = feedInfo(feed);
    auto* list = listOf(feed);
    if (!info || !list)
        return;
    // Replaced, not merged: an answer with no records empties the feed.
    list->clear();
    for (const auto* record : result->list(info->keyField)) {
        list->push_back(NewsItem{record->field(info->titleField), record->field(info->detailField),
                                 record->field(info->contentField)});
    }
    tellSuccess(feed, asker);
    // Written only after the page has been told; a failed write is only logged.
    if (!platform::writeTextFile(cacheFilePath(feed), *fragment))
        platform::logf("cannot write {}", cacheFilePath(feed));
}

void NewsManager::tellSuccess(uint32_t feed, NewsManagerDelegate* asker) {
    // The asker is nullptr when its page has been destroyed or no page was set; then nobody is
    // told.
    if (!asker)
        return;
    switch (feed) {
    case kFeedBus:
        asker->getBusAnnouncementSuccess();
        break;
    case kFeedLost:
        asker->getLostAndFoundSuccess();
        break;
    case kFeedSystem:
        asker->getSystemAnnouncementSuccess();
        break;
    default:
        break;
    }
}

void NewsManager::tellFailure(uint32_t feed, NewsManagerDelegate* asker) {
    if (!asker)
        return;
    switch (feed) {
    case kFeedBus:
        asker->getBusAnnouncementFailed();
        break;
    case kFeedLost:
        asker->getLostAndFoundFailed();
        break;
    case kFeedSystem:
        asker->getSystemAnnouncementFailed();
        break;
    default:
        break;
    }
}

void NewsManager::reset() {
    // Each client is detached before the requests that are its delegates are destroyed.
    for (auto& request : m_requests) {
        if (request->client)
            request->client->detach();
    }
    m_requests.clear();
    m_busArray.clear();
    m_lostArray.clear();
    m_systemArray.clear();
    m_delegate = nullptr;
    m_delegateLife.reset();
    m_nRequest = kFeedNone;
    m_requestsSent = 0;
}
