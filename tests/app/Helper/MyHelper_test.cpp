#include "Helper/Common/MyHelper.h"
#include "platform/Paths.h"
#include "platform/PictureCache.h"
#include "platform/RunLoop.h"
#include "platform/support/LocalHttpServer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01"
    "\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WeatherIconTest : public testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(documentsDirectory(), ec);
        fs::remove_all(cachesDirectory(), ec);
        std::string deep;
        for (int i = 0; i < 30000; ++i)
            deep += "<array>";
        server.http().Get("/w/sunny.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPng, "image/png");
        });
        server.http().Get("/w/sites.plist", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<?xml version=\"1.0\"?><plist "
                            "version=\"1.0\"><array><string>planted</string></array></plist>",
                            "text/xml");
        });
        server.http().Get("/w/options.plist", [deep](const httplib::Request&, httplib::Response& res) {
            res.set_content("<?xml version=\"1.0\"?><plist version=\"1.0\">" + deep, "text/xml");
        });
        server.http().Get("/w/cloudy.png", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>404 Not Found</html>", "text/html");
        });
        server.start();
    }

    // Shows the weather with the icon at url and waits until its download has ended.
    void showWeather(const std::string& url) {
        MyHelper::setWeatherStatusImageTextLabel(url, *image, "晴", *label);
        // A second caller of the same address shares the download and hears when it ends.
        bool ended = false;
        auto fetch = fetchPicture(url, [&](const std::string&) { ended = true; });
        ASSERT_TRUE(runLoopUntil([&] { return ended; }, 60.0)) << url;
        runLoopUntilIdle();
    }

    LocalHttpServer server;
    std::shared_ptr<ui::ImageView> image = ui::ImageView::create();
    std::shared_ptr<ui::Label> label = ui::Label::create();
};

} // namespace

// The icon address used to name a file in the documents folder: a server
// could plant "sites.plist" or a deep "options.plist" there, and a 404 page
// became the icon for good.
TEST_F(WeatherIconTest, IconAddressesNeverNameFilesAndOnlyImagesAreKept) {
    for (const char* path :
         {"/w/sites.plist", "/w/options.plist", "/w/cloudy.png", "/w/..%2Foptions.plist"}) {
        showWeather(server.url(path));
        EXPECT_TRUE(image->image().isNull()) << path;
        EXPECT_EQ(label->text(), "晴");
    }
    EXPECT_EQ(filesIn(documentsDirectory()), std::vector<std::string>{});
    EXPECT_EQ(filesIn(pictureCacheDirectory()), std::vector<std::string>{});
    EXPECT_FALSE(MyHelper::getUserId()); // options.plist was never written

    // A real icon shows as soon as it has arrived, and at once from then on.
    showWeather(server.url("/w/sunny.png"));
    EXPECT_FALSE(image->image().isNull());
    EXPECT_EQ(filesIn(pictureCacheDirectory()).size(), 1u);
    auto again = ui::ImageView::create();
    MyHelper::setWeatherStatusImageTextLabel(server.url("/w/sunny.png"), *again, "晴", *label);
    EXPECT_FALSE(again->image().isNull());
}

TEST_F(WeatherIconTest, AnIconThatArrivesAfterANewerOneDoesNotReplaceIt) {
    auto url = server.url("/w/sunny.png");
    MyHelper::setWeatherStatusImageTextLabel(url, *image, "晴", *label);
    MyHelper::setWeatherStatusImageTextLabel("", *image, "", *label); // the weather failed meanwhile
    bool ended = false;
    auto fetch = fetchPicture(url, [&](const std::string&) { ended = true; });
    ASSERT_TRUE(runLoopUntil([&] { return ended; }, 60.0));
    runLoopUntilIdle();
    EXPECT_TRUE(image->image().isNull());
}

// A damaged options file was replaced silently, and with it the user's id,
// name and password.
TEST(OptionsFileTest, ADamagedOrPlantedOptionsFileIsKeptAsideBeforeANewOneIsWritten) {
    const std::string path = documentsDirectory() + "/options.plist";
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 30000; ++i)
        deep += "<dict><key>k</key>";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Option_User_Id</key><string>u-7</st"},
        {"30,000 levels deep", deep + "</plist>"},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
    };
    for (auto& c : cases) {
        std::error_code ec;
        fs::remove_all(documentsDirectory(), ec);
        {
            std::ofstream out(documentsDirectory() + "/options.plist", std::ios::binary);
            out << c.bytes;
        }
        EXPECT_FALSE(MyHelper::getUserId()) << c.name;
        ASSERT_TRUE(MyHelper::setUserName("张三")) << c.name;
        EXPECT_EQ(MyHelper::getUserName(), "张三") << c.name;
        std::ifstream kept(path + ".damaged", std::ios::binary);
        std::string keptBytes{std::istreambuf_iterator<char>(kept), {}};
        EXPECT_EQ(keptBytes, c.bytes) << c.name;
    }
    // A good file is updated in place, nothing moved.
    ASSERT_TRUE(MyHelper::setUserId("u-8"));
    EXPECT_EQ(MyHelper::getUserName(), "张三");
    EXPECT_EQ(filesIn(documentsDirectory()),
              (std::vector<std::string>{"options.plist", "options.plist.damaged"}));
}

// The options file keeps the password as typed: it must never be readable by
// other users, also when an older file was readable by all; an empty value
// is refused and leaves the file as it was.
TEST(OptionsFileTest, TheFileIsTheOwnersAloneAndEmptyValuesAreRefused) {
    const std::string path = documentsDirectory() + "/options.plist";
    std::error_code ec;
    fs::remove_all(documentsDirectory(), ec);
    fs::create_directories(documentsDirectory(), ec);
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Option_User_Id</key>"
               "<string>A1</string></dict></plist>";
    }
    fs::permissions(path, fs::perms(0644));
    ASSERT_TRUE(MyHelper::setUserPass("123456"));
    ASSERT_TRUE(MyHelper::setUserName("demo"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(MyHelper::getUserId(), "A1");
    EXPECT_EQ(MyHelper::getUserPass(), "123456");

    std::ifstream before(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(before), {}};
    EXPECT_FALSE(MyHelper::setUserId(""));
    EXPECT_FALSE(MyHelper::setUserPass(""));
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
    EXPECT_EQ(MyHelper::getUserId(), "A1");
}
