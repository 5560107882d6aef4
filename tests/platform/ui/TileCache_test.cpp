// The tile cache against a real local tile server: one fetch per tile, tiles
// read back from their files, damaged files and answers fetched again, and
// the disk bound that evicts the tile used longest ago.
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TileCache.h"

#include "support/LocalHttpServer.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

using namespace platform::ui;

namespace {

// A tile painted in a colour made from its place, so a test can tell tiles apart.
QRgb colourOf(TileKey key) {
    return qRgb(key.z * 10 % 256, key.x * 37 % 256, key.y * 59 % 256);
}

std::string tilePng(TileKey key) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colourOf(key));
    // Some detail, so tiles are not all the same few bytes.
    for (int i = 0; i < 256; i += 3)
        image.setPixel(i, (i * 7) % 256, qRgb(i, 255 - i, i / 2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class TileServer {
public:
    enum class Answer { Tile, Truncated, Html };

    TileServer() {
        m_server.http().Get(R"(/t/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& request,
                                                                  httplib::Response& response) {
            TileKey key{std::stoi(request.matches[1]), std::stoi(request.matches[2]), std::stoi(request.matches[3])};
            Answer answer;
            {
                std::lock_guard lock(m_mutex);
                ++m_requests[key];
                answer = m_answer;
            }
            auto png = tilePng(key);
            if (answer == Answer::Truncated)
                response.set_content(png.substr(0, png.size() / 2), "image/png");
            else if (answer == Answer::Html)
                response.set_content("<html>maintenance</html>", "text/html");
            else
                response.set_content(png, "image/png");
        });
        m_server.start();
    }

    std::string urlTemplate() const { return m_server.url("/t/{z}/{x}/{y}.png"); }
    int requests(TileKey key) {
        std::lock_guard lock(m_mutex);
        return m_requests[key];
    }
    void answerWith(Answer answer) {
        std::lock_guard lock(m_mutex);
        m_answer = answer;
    }

private:
    LocalHttpServer m_server;
    std::mutex m_mutex;
    std::map<TileKey, int> m_requests;
    Answer m_answer{Answer::Tile};
};

struct Fixture {
    TestDriver driver;
    TileServer server;
    TileCache cache;
    std::vector<TileKey> arrived;
    int observer{0};

    Fixture() {
        cache.setUrlTemplate(server.urlTemplate());
        std::filesystem::remove_all(cache.directory());
        cache.setUrlTemplate("");
        cache.setUrlTemplate(server.urlTemplate());
        observer = cache.addObserver([this](TileKey key) { arrived.push_back(key); });
    }
    ~Fixture() { cache.removeObserver(observer); }

    // Asks for the tile and waits until the fetch it starts has ended.
    const QImage* fetch(TileKey key) {
        if (auto* image = cache.tile(key))
            return image;
        driver.runUntil([&] { return cache.fetchesInFlight() == 0; });
        return cache.tileInMemory(key);
    }
};

TEST(TileCacheTest, FetchesATileOnceAndReadsItBackFromItsFile) {
    Fixture f;
    const TileKey key{12, 3256, 1573};
    EXPECT_EQ(f.cache.tile(key), nullptr); // not here yet: fetching
    EXPECT_EQ(f.cache.tile(key), nullptr); // asked again while it loads: no second request
    ASSERT_TRUE(f.driver.runUntil([&] { return !f.arrived.empty(); }));
    EXPECT_EQ(f.arrived, std::vector<TileKey>{key});
    const QImage* image = f.cache.tile(key);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(255, 1), colourOf(key));
    EXPECT_EQ(f.server.requests(key), 1);
    EXPECT_TRUE(std::filesystem::exists(f.cache.filePath(key)));
    EXPECT_EQ(f.cache.filePath(key).rfind(platform::temporaryDirectory(), 0), 0u);

    // Out of memory, the tile comes back from its file without a request.
    f.cache.clearMemory();
    image = f.cache.tile(key);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(255, 1), colourOf(key));
    EXPECT_EQ(f.server.requests(key), 1);

    // Another cache on the same template (the next run of the client) finds the file too.
    TileCache later;
    later.setUrlTemplate(f.server.urlTemplate());
    ASSERT_NE(later.tile(key), nullptr);
    EXPECT_EQ(later.fetchCount(), 0);
}

TEST(TileCacheTest, DamagedFilesAndAnswersAreFetchedAgain) {
    Fixture f;
    const TileKey key{14, 13026, 6294};
    ASSERT_NE(f.fetch(key), nullptr);
    const auto path = f.cache.filePath(key);
    const auto whole = std::filesystem::file_size(path);

    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"cut short", [&] { std::filesystem::resize_file(path, whole / 2); }},
        {"emptied", [&] { std::filesystem::resize_file(path, 0); }},
        {"not a picture", [&] { std::ofstream(path, std::ios::trunc) << "<html>proxy error</html>"; }},
    };
    int expected = 1;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        damage.apply();
        f.cache.clearMemory();
        EXPECT_EQ(f.cache.tile(key), nullptr); // the damaged file is not shown
        const QImage* image = f.fetch(key);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixel(255, 1), colourOf(key));
        EXPECT_EQ(f.server.requests(key), ++expected);
        EXPECT_EQ(std::filesystem::file_size(path), whole);
    }

    // Answers cut short or not pictures are never kept, and are asked for
    // again only after the retry interval.
    for (auto answer : {TileServer::Answer::Truncated, TileServer::Answer::Html}) {
        const TileKey other{14, 13027 + static_cast<int>(answer), 6294};
        f.server.answerWith(answer);
        EXPECT_EQ(f.fetch(other), nullptr);
        EXPECT_FALSE(std::filesystem::exists(f.cache.filePath(other)));
        EXPECT_EQ(f.cache.tile(other), nullptr);
        EXPECT_EQ(f.server.requests(other), 1);
        f.server.answerWith(TileServer::Answer::Tile);
        f.driver.advance(TileCache::kRetrySeconds);
        ASSERT_NE(f.fetch(other), nullptr);
        EXPECT_EQ(f.server.requests(other), 2);
    }
}

TEST(TileCacheTest, TheDiskBoundEvictsTheTileUsedLongestAgo) {
    Fixture f;
    const TileKey a{15, 1, 1}, b{15, 2, 1}, c{15, 3, 1}, d{15, 4, 1};
    ASSERT_NE(f.fetch(a), nullptr);
    const auto tileBytes = std::filesystem::file_size(f.cache.filePath(a));
    // Room for three tiles of about this size.
    f.cache.setDiskLimit(tileBytes * 3 + tileBytes / 2);
    ASSERT_NE(f.fetch(b), nullptr);
    ASSERT_NE(f.fetch(c), nullptr);
    // a is used again (read from its file), so b is now the one used longest ago.
    f.cache.clearMemory();
    ASSERT_NE(f.cache.tile(a), nullptr);
    ASSERT_NE(f.fetch(d), nullptr);
    EXPECT_TRUE(std::filesystem::exists(f.cache.filePath(a)));
    EXPECT_FALSE(std::filesystem::exists(f.cache.filePath(b)));
    EXPECT_TRUE(std::filesystem::exists(f.cache.filePath(c)));
    EXPECT_TRUE(std::filesystem::exists(f.cache.filePath(d)));
    EXPECT_LE(f.cache.diskBytes(), tileBytes * 3 + tileBytes / 2);

    // A smaller bound evicts at once, oldest first.
    f.cache.setDiskLimit(tileBytes + tileBytes / 2);
    EXPECT_FALSE(std::filesystem::exists(f.cache.filePath(a)));
    EXPECT_FALSE(std::filesystem::exists(f.cache.filePath(c)));
    EXPECT_TRUE(std::filesystem::exists(f.cache.filePath(d)));
}

} // namespace
