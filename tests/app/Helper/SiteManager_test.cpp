/*
 * Tests the list of saved stations and lines kept by SiteManager. Each entry is a string with a
 * kind prefix ("1" when added with isSite true, "0" when false) followed by the name, and the list
 * is stored as a property list at SiteManager::filePath(). Adding and deleting show an alert
 * through the TestDriver, call the delegate's itemsChanged and save the file. The file is read
 * only when a fresh instance is first used, a damaged file is moved aside on the next save, and a
 * failed write leaves the list as it was. SetUp and TearDown delete the file and reset the
 * singleton, so every test starts with no file.
 */
#include "Helper/Favorite/SiteManager.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/TextFile.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

struct CountingDelegate : SiteManagerDelegate {
    int changes{0};
    void itemsChanged() override { ++changes; }
};

class SiteManagerTest : public testing::Test {
protected:
    // The file is removed before the reset so the next getInstance finds no file; the error_code
    // form ignores a missing file instead of throwing.
    void SetUp() override {
        std::error_code ec;
        std::filesystem::remove(SiteManager::filePath(), ec);
        SiteManager::resetInstance();
    }
    void TearDown() override {
        SiteManager::resetInstance();
        std::error_code ec;
        std::filesystem::remove(SiteManager::filePath(), ec);
    }

    // The entries as a new run of the client would read them.
    std::vector<std::string> entriesOnDisk() {
        std::vector<std::string> out;
        // Reads the file again on every call, so it sees exactly what was saved; an unreadable
        // file gives an empty vector.
        auto list = readPropertyList(SiteManager::filePath());
        if (list)
            for (auto& item : list->items())
                out.push_back(item.asString());
        return out;
    }

    ui::TestDriver driver;
};

// Before any addition getSiteItem(0) is empty and no file exists; the first addition writes the
// file and notifies the delegate once.
TEST_F(SiteManagerTest, AMissingFileStartsEmptyAndTheFirstAdditionCreatesIt) {
    auto& sites = SiteManager::getInstance();
    EXPECT_EQ(sites.getSiteCount(), 0u);
    EXPECT_FALSE(sites.getSiteItem(0));
    EXPECT_FALSE(fileExists(SiteManager::filePath()));

    CountingDelegate delegate;
    sites.setDelegate(&delegate);
    EXPECT_TRUE(sites.addSiteItemIsSite("鼓楼", true));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"成功"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"添加成功。"});
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(sites.getSiteItem(0), "1鼓楼");
    EXPECT_EQ(entriesOnDisk(), std::vector<std::string>{"1鼓楼"});
}

TEST_F(SiteManagerTest, DuplicatesOfAKindFailButTheOtherKindOfTheSameNameIsAdded) {
    auto& sites = SiteManager::getInstance();
    CountingDelegate delegate;
    sites.setDelegate(&delegate);
    ASSERT_TRUE(sites.addSiteItemIsSite("X", true));
    // Each alert is dismissed so the next check sees only the alert of the next call.
    driver.pressAlertButton("确定");

    // A name already saved with the same kind is refused with its own message, and the delegate is
    // not told.
    EXPECT_FALSE(sites.addSiteItemIsSite("X", true));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"失败"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"添加失败，该站点已经存在。"});
    driver.pressAlertButton("确定");
    EXPECT_EQ(delegate.changes, 1);

    EXPECT_TRUE(sites.addSiteItemIsSite("X", false));
    driver.pressAlertButton("确定");
    EXPECT_FALSE(sites.addSiteItemIsSite("X", false));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"添加失败，该线路已经存在。"});
    EXPECT_TRUE(sites.isItemExistIsSite("X", true));
    EXPECT_TRUE(sites.isItemExistIsSite("X", false));
    EXPECT_FALSE(sites.isItemExistIsSite("Y", true));
    // Entries are saved in the order they were added.
    EXPECT_EQ(entriesOnDisk(), (std::vector<std::string>{"1X", "0X"}));
}

// The list is 0X, 1X, 1Y; delSiteItem without a kind removes the first entry named X, here the
// line.
TEST_F(SiteManagerTest, RemovingTakesTheFirstEntryOfTheNameWhateverItsKind) {
    auto& sites = SiteManager::getInstance();
    sites.addSiteItemIsSite("X", false);
    sites.addSiteItemIsSite("X", true);
    sites.addSiteItemIsSite("Y", true);
    driver.pressAlertButton("确定");
    driver.pressAlertButton("确定");
    driver.pressAlertButton("确定");
    CountingDelegate delegate;
    sites.setDelegate(&delegate);

    EXPECT_TRUE(sites.delSiteItem("X")); // from the station menu of "X": the line goes
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"删除成功。"});
    driver.pressAlertButton("确定");
    EXPECT_EQ(entriesOnDisk(), (std::vector<std::string>{"1X", "1Y"}));

    // A name that is not listed still returns true, saves and notifies the delegate, but opens no
    // alert, so changes reaches 2.
    EXPECT_TRUE(sites.delSiteItem("nothing")); // no alert, but saved and told
    EXPECT_TRUE(driver.alertMessages().empty());
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_EQ(sites.getSiteCount(), 2u);
}

// Of the three saved items the integer is skipped, leaving two entries.
TEST_F(SiteManagerTest, TheFileIsReadOnceAndADamagedFileStartsEmpty) {
    writePropertyList(SiteManager::filePath(),
                      PlistValue::array({PlistValue("1南门"), PlistValue::integer(7), PlistValue("0K1")}));
    auto& sites = SiteManager::getInstance();
    ASSERT_EQ(sites.getSiteCount(), 2u); // the number is not an entry
    EXPECT_EQ(sites.getSiteItem(1), "0K1");
    // Changed behind its back, the file is not read again.
    writePropertyList(SiteManager::filePath(), PlistValue::array());
    EXPECT_EQ(SiteManager::getInstance().getSiteCount(), 2u);

    SiteManager::resetInstance();
    // A file that does not parse starts an empty list.
    writeTextFile(SiteManager::filePath(), "<plist><array><string>1A</str");
    EXPECT_EQ(SiteManager::getInstance().getSiteCount(), 0u);
    // The next save does not destroy the damaged list: it is kept aside.
    ASSERT_TRUE(SiteManager::getInstance().addSiteItemIsSite("鼓楼", true));
    EXPECT_EQ(readTextFile(SiteManager::filePath() + ".damaged"), "<plist><array><string>1A</str");
    EXPECT_EQ(entriesOnDisk(), std::vector<std::string>{"1鼓楼"});
    std::error_code ec;
    std::filesystem::remove(SiteManager::filePath() + ".damaged", ec);
}

// With a folder in the file's place the save fails, the call returns false and the new entry is
// dropped.
TEST_F(SiteManagerTest, AnEntryThatCannotBeSavedIsNotKept) {
    auto& sites = SiteManager::getInstance();
    // A folder where the file should be makes every write fail.
    std::filesystem::create_directories(SiteManager::filePath() + "/blocked");
    EXPECT_FALSE(sites.addSiteItemIsSite("鼓楼", true));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"失败"});
    EXPECT_EQ(sites.getSiteCount(), 0u);
    std::filesystem::remove_all(SiteManager::filePath());
}

// An entry removed from the list but not from the file would come back at the
// next start: when the file cannot be written the entry stays, and the rider
// is told.
TEST_F(SiteManagerTest, AnEntryThatCannotBeRemovedFromTheFileStaysListed) {
    auto& sites = SiteManager::getInstance();
    sites.addSiteItemIsSite("K1", true);
    sites.addSiteItemIsSite("K1", false);
    driver.pressAlertButton("确定");
    driver.pressAlertButton("确定");
    CountingDelegate delegate;
    sites.setDelegate(&delegate);
    // The file is replaced by a folder so that the next save fails.
    std::filesystem::remove(SiteManager::filePath());
    std::filesystem::create_directories(SiteManager::filePath() + "/blocked");

    // The call returns true, but the failure alert shows, both entries stay and the delegate is
    // not told.
    EXPECT_TRUE(sites.delSiteItemIsSite("K1", false));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"失败"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"删除失败，无法保存收藏夹。"});
    driver.pressAlertButton("确定");
    EXPECT_EQ(sites.getSiteCount(), 2u);
    EXPECT_EQ(sites.getSiteItem(1), "0K1");
    std::filesystem::remove_all(SiteManager::filePath());

    // With the file writable again, the line goes and the station stays.
    EXPECT_TRUE(sites.delSiteItemIsSite("K1", false));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"删除成功。"});
    EXPECT_EQ(entriesOnDisk(), std::vector<std::string>{"1K1"});
    // Only the removal that was saved notified the delegate.
    EXPECT_EQ(delegate.changes, 1);
    // The delegate is cleared before this local object goes out of scope.
    sites.setDelegate(nullptr);
}

} // namespace
