/*
 * Tests the picture cache against a local HTTP server with four routes, each of which counts its
 * requests: a valid PNG, a 404 page, an HTML body sent with status 200, and a PNG padded past the
 * current body limit. File names are checked through pictureCachePath, and byte sniffing through
 * looksLikeImage and storePicture. Network behaviour is checked through fetchPicture, whose
 * callback only runs while the run loop is pumped, and through fetchPictureBlocking on a worker.
 * Every test starts with empty picture and documents folders, so file counts reflect that test
 * alone. safeFileName is tested separately, without the server.
 */
#include "platform/PictureCache.h"

#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A 1 x 1 PNG.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01"
    "\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

// Reads raw bytes so stored PNG data compares byte for byte; a missing file yields an empty
// string.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The error_code overload makes a missing folder give an empty list instead of throwing; order is
// whatever the directory iterator yields.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

class PictureCacheTest : public testing::Test {
protected:
    // Both folders are removed first, with errors ignored, so no picture cached by an earlier test
    // is seen and the later check that documentsDirectory is empty means something.
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(pictureCacheDirectory(), ec);
        fs::remove_all(documentsDirectory(), ec);
        // Every handler increments requests, which lets tests prove that shared or cached fetches
        // never reached the network.
        server.http().Get("/icon.png", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(kPng, "image/png");
        });
        server.http().Get("/missing.png", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = 404;
            res.set_content("<html>not found</html>", "text/html");
        });
        server.http().Get("/page.png", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content("<html>a page, not a picture</html>", "text/html");
        });
        server.http().Get("/huge.png", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            // The padding length is read from pictureBodyLimit when the request arrives, so the
            // body is always 69 bytes over the limit then in force, e.g. 65,536 + 69 bytes after
            // setPictureBodyLimit(64 * 1024).
            res.set_content(kPng + std::string(pictureBodyLimit(), '\0'), "image/png");
        });
        server.start();
    }
    // The limit goes back to 8 MiB (8u << 20) so a test that lowered it cannot affect the next
    // one.
    void TearDown() override {
        server.stop();
        setPictureBodyLimit(8u << 20);
    }

    // Fetches url and waits for the report.
    std::string fetch(const std::string& url) {
        std::optional<std::string> reported;
        // The handle stays alive until the wait ends, because resetting a handle drops its
        // callback, as the sharing test shows. A timeout returns "(none)", which differs from the
        // empty path reported for a failed fetch.
        auto handle = fetchPicture(url, [&](const std::string& path) { reported = path; });
        EXPECT_TRUE(runLoopUntil([&] { return reported.has_value(); }, 60.0)) << url;
        return reported.value_or("(none)");
    }

    LocalHttpServer server;
    std::atomic<int> requests{0};
};

} // namespace

// No address can name a file outside the picture folder or pick its kind.
TEST_F(PictureCacheTest, NamesComeFromAHashOfTheAddressAndACheckedExtension) {
    struct Case {
        const char* url;
        const char* extension;
    };
    // Extensions are lowercased (SUNNY.JPG gives jpg) and taken from the path only, not from the
    // query or fragment, so a.gif#x.plist stays gif. A trailing slash, a dotted host, a relative
    // address and an empty one all fall back to img.
    const Case cases[] = {
        {"http://h/w/sunny.png", "png"},    {"http://h/w/SUNNY.JPG", "jpg"},
        {"http://h/a.jpeg?size=2", "jpeg"}, {"http://h/a.gif#x.plist", "gif"},
        {"http://h/a.webp", "webp"},        {"http://h/a.bmp", "bmp"},
        {"http://h/sites.plist", "img"},    {"http://h/../../Documents/options.plist", "img"},
        {"http://h/x.png/", "img"},         {"http://h/x.png/..", "img"},
        {"http://h/icon", "img"},           {"http://h.png/icon", "img"},
        {"../options.plist", "img"},        {"", "img"},
    };
    // Every name must be 64 lowercase hex digits plus one extension from the allowed list, so no
    // path segment and no unlisted suffix of the address survives into it.
    const std::regex name("[0-9a-f]{64}\\.(png|jpg|jpeg|gif|webp|bmp|img)");
    for (auto& c : cases) {
        fs::path path = pictureCachePath(c.url);
        EXPECT_EQ(path.parent_path().string(), pictureCacheDirectory()) << c.url;
        EXPECT_TRUE(std::regex_match(path.filename().string(), name)) << c.url << " -> " << path;
        EXPECT_EQ(path.extension().string(), std::string(".") + c.extension) << c.url;
    }
    // Distinct addresses must not collide, and one address must always map to one file, which is
    // how a later fetch finds the stored picture.
    EXPECT_NE(pictureCachePath("http://h/a.png"), pictureCachePath("http://h/b.png"));
    EXPECT_EQ(pictureCachePath("http://h/a.png"), pictureCachePath("http://h/a.png"));
}

TEST_F(PictureCacheTest, OnlyImageBytesAreStored) {
    struct Case {
        std::string bytes;
        bool image;
    };
    // Recognition goes by leading bytes, not by the address: a RIFF header counts only when it
    // names WEBP, a bare BM or a four-byte PNG start is too short, and HTML or XML text is
    // refused.
    const Case cases[] = {
        {kPng, true},
        {std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF", true},
        {"GIF89a....", true},
        {"GIF87a....", true},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {"BM" + std::string(60, '\0'), true},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
        {"BM", false},
        {"<html><body>404</body></html>", false},
        {"<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", false},
        {"\x89PNG", false},
        {"", false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(looksLikeImage(c.bytes), c.image) << c.bytes;
        // All cases share one address, so each accepted case replaces the previous file, and the
        // comparison checks the latest bytes.
        auto stored = storePicture("http://h/case.png", c.bytes);
        EXPECT_EQ(stored.has_value(), c.image) << c.bytes;
        if (stored) {
            EXPECT_EQ(fileContent(*stored), c.bytes);
        }
    }
    // Atomic writes leave no temporary files behind.
    for (auto& file : filesIn(pictureCacheDirectory()))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

TEST_F(PictureCacheTest, APictureIsStoredOnlyFromStatus200WithAnImageBodyWithinItsBound) {
    // With a 64 KiB limit, the huge route sends 65,605 bytes, which must be refused.
    setPictureBodyLimit(64 * 1024);
    struct Case {
        const char* path;
        bool stored;
    };
    // No handler is registered for /nothing-listens here, so it is a further failed fetch.
    const Case cases[] = {
        {"/icon.png", true},  {"/missing.png", false}, // an error page never becomes the picture
        {"/page.png", false}, {"/huge.png", false},    {"/nothing-listens", false},
    };
    for (auto& c : cases) {
        auto url = server.url(c.path);
        auto path = fetch(url);
        // A failed fetch reports an empty path; only the icon route passes status, content and
        // size.
        EXPECT_EQ(!path.empty(), c.stored) << c.path;
        EXPECT_EQ(cachedPicturePath(url).has_value(), c.stored) << c.path;
        if (c.stored) {
            EXPECT_EQ(fileContent(path), kPng);
        }
    }
    // Exactly one file remains, the icon, so refused bodies left nothing behind and nothing was
    // written among the documents.
    EXPECT_EQ(filesIn(pictureCacheDirectory()).size(), 1u);
    EXPECT_TRUE(filesIn(documentsDirectory()).empty());
    // A failed picture is asked for again next time; it may be there by then.
    int before = requests;
    fetch(server.url("/missing.png"));
    // The count rises by exactly one, so the repeated 404 went to the server again.
    EXPECT_EQ(requests, before + 1);
}

TEST_F(PictureCacheTest, CallersOfOneAddressShareOneRequestAndACachedPictureNeedsNone) {
    auto url = server.url("/icon.png");
    std::vector<std::string> reports;
    // Four callers ask for the same address before the run loop turns, which lets the cache merge
    // them into one download.
    auto first = fetchPicture(url, [&](const std::string& path) { reports.push_back("first " + path); });
    auto second = fetchPicture(url, [&](const std::string& path) { reports.push_back("second " + path); });
    auto dropped = fetchPicture(url, [&](const std::string& path) { reports.push_back("dropped " + path); });
    // Neither the reset handle nor the detached one gets its callback run, as the exact list of
    // reports below shows.
    dropped.reset();
    auto detached =
        fetchPicture(url, [&](const std::string& path) { reports.push_back("detached " + path); });
    detached->detach();
    ASSERT_TRUE(runLoopUntil([&] { return reports.size() >= 2; }, 60.0));
    // Draining the loop after two reports gives any late report from the dropped or detached
    // caller a chance to appear and fail the comparison.
    runLoopUntilIdle();
    auto path = pictureCachePath(url);
    EXPECT_EQ(reports, (std::vector<std::string>{"first " + path, "second " + path}));
    EXPECT_EQ(requests, 1);

    // Once the picture is stored, both the asynchronous call and the blocking call answer with the
    // cache path without another request.
    EXPECT_EQ(fetch(url), path);
    EXPECT_EQ(fetchPictureBlocking(url), path);
    EXPECT_EQ(requests, 1);
}

TEST_F(PictureCacheTest, BlockingFetchOnAWorkerStoresTheSameWay) {
    std::atomic<bool> done{false};
    std::optional<std::string> good;
    std::optional<std::string> bad;
    // The blocking calls run on a worker while the main thread pumps the loop; done is atomic, so
    // the optionals written before it is set are visible once the wait sees it.
    runWorker([&] {
        good = fetchPictureBlocking(server.url("/icon.png"));
        bad = fetchPictureBlocking(server.url("/missing.png"));
        done = true;
    });
    ASSERT_TRUE(runLoopUntil([&] { return done.load(); }, 60.0));
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, pictureCachePath(server.url("/icon.png")));
    EXPECT_EQ(fileContent(*good), kPng);
    // A 404 answer leaves the blocking call's optional empty rather than giving a path.
    EXPECT_FALSE(bad);
}

TEST(SafeFileNameTest, TextsFromTheNetworkBecomeNamesThatStayInTheirFolder) {
    struct Case {
        std::string text;
        std::string expectedStart; // the kept, readable part
    };
    // Unsafe characters and a leading dot become '_', and changed or shortened text gets '~' plus
    // a suffix. At most 96 bytes are kept and never half a UTF-8 character: 95 x's plus 鼓 would
    // need 98 bytes, so the cut falls after the x's, while 40 楼 keep 32 whole three-byte
    // characters.
    const Case cases[] = {
        {"鼓楼", "鼓楼"},
        {"../../Documents/options", "_._.._Documents_options~"},
        {"a/b", "a_b~"},
        {"..", "_.~"},
        {".hidden", "_hidden~"},
        {std::string("nul\0byte", 8), "nul_byte~"},
        {"line\nbreak", "line_break~"},
        {"back\\slash", "back_slash~"},
        {"", "_"},
        {std::string(300, 'a'), std::string(96, 'a') + "~"},
        {std::string(40, 'x') + std::string(100, '\xe4'), std::string(40, 'x')},
        {std::string(95, 'x') + "鼓楼", std::string(95, 'x') + "~"}, // never half a character
        {repeat("楼", 40), repeat("楼", 32) + "~"},                  // 96 bytes kept: whole characters
    };
    for (auto& c : cases) {
        auto name = safeFileName(c.text);
        // rfind at position 0 checks only that the name starts with the expected readable part;
        // what follows is not compared.
        EXPECT_EQ(name.rfind(c.expectedStart, 0), 0u) << c.text << " -> " << name;
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find('\0'), std::string::npos) << name;
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        // Names stay within 120 bytes, however long the input.
        EXPECT_LE(name.size(), 120u) << name;
    }
    // Texts that lose characters stay apart.
    EXPECT_NE(safeFileName("a/b"), safeFileName("a\\b"));
    // The suffix depends on the whole original text, so a/b and a\b, which both clean to a_b, stay
    // apart, and so do 300 and 301 a's, which both cut to 96.
    EXPECT_NE(safeFileName(std::string(300, 'a')), safeFileName(std::string(301, 'a')));
    EXPECT_EQ(safeFileName("a/b"), safeFileName("a/b"));
}
