/*
 * Keeps the local list of stations and lines. The one instance is made on first use and loads
 * "sites.plist" in its constructor. Each add or remove changes m_siteArray and saves the whole
 * list. When a save fails, the list is put back as it was, an alert is shown, and the delegate is
 * not told.
 */
#include "Helper/Favorite/SiteManager.h"

#include "Helper/Common/MyHelper.h"
#include "platform/Log.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <algorithm>

namespace {

std::unique_ptr<SiteManager>& instanceSlot() {
    // A unique_ptr rather than a function-local object, so resetInstance can destroy the manager
    // and the next getInstance builds one that reads the file again.
    static std::unique_ptr<SiteManager> instance;
    return instance;
}

} // namespace

SiteManager& SiteManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot)
        slot.reset(new SiteManager());
    return *slot;
}

void SiteManager::resetInstance() {
    instanceSlot().reset();
}

std::string SiteManager::filePath() {
    return platform::documentsDirectory() + "/sites.plist";
}

SiteManager::SiteManager() {
    auto list = platform::readPropertyList(filePath());
    // A file that cannot be read, or whose root is not an array, leaves the list empty.
    if (!list || !list->isArray()) {
        // The next save would replace a damaged list unseen: keep it aside.
        platform::moveDamagedFileAside(filePath());
        return;
    }
    for (const auto& item : list->items()) {
        // Only strings are entries; anything else in a damaged file is dropped.
        if (item.isString())
            m_siteArray.push_back(item.asString());
    }
}

std::string SiteManager::entryFor(const std::string& name, bool isSite) {
    // Example: ("鼓楼", true) gives "1鼓楼", and ("K1", false) gives "0K1".
    return (isSite ? "1" : "0") + name;
}

bool SiteManager::isItemExistIsSite(const std::string& name, bool isSite) const {
    return std::find(m_siteArray.begin(), m_siteArray.end(), entryFor(name, isSite)) != m_siteArray.end();
}

bool SiteManager::save() const {
    auto list = platform::PlistValue::array();
    for (const auto& entry : m_siteArray)
        list.append(platform::PlistValue(entry));
    if (platform::writePropertyList(filePath(), list))
        return true;
    platform::logf("cannot write {}", filePath());
    return false;
}

void SiteManager::tellDelegate() {
    if (m_delegate)
        m_delegate->itemsChanged();
}

bool SiteManager::addSiteItemIsSite(const std::string& name, bool isSite) {
    if (isItemExistIsSite(name, isSite)) {
        MyHelper::showAlertMessage("失败",
                                   isSite ? "添加失败，该站点已经存在。" : "添加失败，该线路已经存在。");
        return false;
    }
    m_siteArray.push_back(entryFor(name, isSite));
    if (!save()) {
        m_siteArray.pop_back();
        MyHelper::showAlertMessage("失败", "添加失败，无法保存收藏夹。");
        return false;
    }
    MyHelper::showAlertMessage("成功", "添加成功。");
    tellDelegate();
    return true;
}

bool SiteManager::delSiteItem(const std::string& name) {
    removeAndSave(std::find_if(m_siteArray.begin(), m_siteArray.end(), [&](const std::string& entry) {
        // The kind character is skipped, so name "K1" matches "1K1" or "0K1", whichever comes
        // first. Empty entries are passed over because substr(1) of an empty string throws
        // std::out_of_range.
        return !entry.empty() && entry.substr(1) == name;
    }));
    return true;
}

bool SiteManager::delSiteItemIsSite(const std::string& name, bool isSite) {
    removeAndSave(std::find(m_siteArray.begin(), m_siteArray.end(), entryFor(name, isSite)));
    return true;
}

void SiteManager::removeAndSave(std::vector<std::string>::iterator found) {
    // No entry matched: the unchanged list is saved again and the delegate told, with no alert.
    if (found == m_siteArray.end()) {
        save();
        tellDelegate();
        return;
    }
    // The position is kept so a failed save can put the entry back where it was, in the order the
    // file still holds.
    const auto position = found - m_siteArray.begin();
    std::string removed = *found;
    m_siteArray.erase(found);
    // An entry that the file still holds would come back at the next start:
    // keep it in the list too, and say so.
    if (!save()) {
        m_siteArray.insert(m_siteArray.begin() + position, std::move(removed));
        MyHelper::showAlertMessage("失败", "删除失败，无法保存收藏夹。");
        return;
    }
    MyHelper::showAlertMessage("成功", "删除成功。");
    tellDelegate();
}

std::optional<std::string> SiteManager::getSiteItem(size_t index) const {
    if (index >= m_siteArray.size())
        return std::nullopt;
    return m_siteArray[index];
}
