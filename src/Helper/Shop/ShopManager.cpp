#include "Helper/Shop/ShopManager.h"

#include "Helper/Common/MyHelper.h"
#include "ScriptEngine/Script/Script/ScriptEngine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PictureCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"


using namespace platform;
using namespace platform::ui;

// --- ShopItem ------------------------------------------------------------------------

std::string ShopItem::localImagePath() const {
    return pictureCachePath(imageUrl);
}

void ShopItem::getNetimage(const std::shared_ptr<Button>& button, std::function<void()> loaded) {
    if (!button)
        return;
    if (auto path = cachedPicturePath(imageUrl)) {
        shopImage = Image::fromFile(*path);
        ProgressOverlay::hide(*button);
        button->setImage(shopImage);
        return;
    }
    if (imageUrl.empty())
        return;
    // The button shows the picture as soon as it has arrived; a button that
    // has gone by then is left alone.
    std::weak_ptr<Button> weakButton = button;
    pictureFetch = fetchPicture(imageUrl, [weakButton, loaded](const std::string& path) {
        if (path.empty())
            return;
        auto image = Image::fromFile(path);
        if (auto live = weakButton.lock(); live && image) {
            ProgressOverlay::hide(*live);
            live->setImage(image);
        }
        if (loaded)
            loaded();
    });
}

// --- ShopManager ---------------------------------------------------------------------

ShopManager& ShopManager::getInstance() {
    static ShopManager* instance = new ShopManager(); // lives for the run
    return *instance;
}

void ShopManager::reset() {
    if (m_client)
        m_client->detach();
    m_client.reset();
    m_shopArray.clear();
    m_inquiryArray.clear();
    m_picNum.clear();
    m_delegate = nullptr;
    m_delegateLife.reset();
    m_currCode.clear();
    m_nRequest = UINT32_MAX;
    m_PicNum = 0;
    m_CurrPic = 0;
    m_PicType.clear();
    if (m_hitsSheet)
        m_hitsSheet->dismissWithClickedButtonIndex(-1, false);
    m_hitsSheet.reset();
    m_requestsSent = 0;
}

void ShopManager::setDelegate(ShopManagerDelegate* delegate) {
    m_delegate = delegate;
    m_delegateLife = delegate ? delegate->shopDelegateLife() : std::weak_ptr<const int>();
}

ShopManagerDelegate* ShopManager::liveDelegate() const {
    if (!m_delegate || m_delegateLife.expired())
        return nullptr;
    return m_delegate;
}

void ShopManager::send(uint32_t kind, const std::string& action, const SoapParameters& parameters,
                       bool progress) {
    m_nRequest = kind;
    auto client = WebServiceClient::initWithDelegateView(this, progress ? m_currView : nullptr);
    if (!client)
        return;
    m_client = client;
    ++m_requestsSent;
    client->startWithActionKeyAndParameters(action, parameters);
}

void ShopManager::getPicWall(const std::string& userId) {
    send(kRequestWall, "getPicWall", {{"username", userId}, {"screenWidth", "320"}, {"screenHeight", "460"}},
         true);
}

void ShopManager::getScriptExtrCode(const std::string& userId, const std::string& code) {
    if (auto* item = getItemByCode(code); item && item->scriptItem) {
        if (auto* delegate = liveDelegate())
            delegate->getScriptSuccess(*item->scriptItem);
        return;
    }
    m_currCode = code;
    send(kRequestScript, "getScript", {{"extrCode", code}, {"userID", userId}}, false);
}

void ShopManager::inquiryShop(const std::string& keyword) {
    send(kRequestSearch, "inquiryShop", {{"keyword", keyword}, {"pageIndex", "1"}, {"pageSize", "10"}}, true);
}

void ShopManager::goScript(const std::optional<ScriptItem>& item) {
    if (!item)
        return;
    auto engine =
        ScriptEngine::initScriptEngine(item->scriptId, item->callerId, MyHelper::getUserId(), MyHelper::getUserName());
    if (!engine)
        return;
    ScriptRunReport report = engine->run(item->strScript);
    if (!report.ok)
        logf("script {}: [{}] {}", report.scriptName, report.source, report.message);
}

const ShopItem* ShopManager::getItemByCode(const std::string& code) const {
    for (auto& item : m_shopArray) {
        if (item.extrCode == code)
            return &item;
    }
    return nullptr;
}

const ShopItem* ShopManager::getShopItem(size_t index) const {
    return index < m_shopArray.size() ? &m_shopArray[index] : nullptr;
}

ShopItem* ShopManager::shopItemAt(size_t index) {
    return index < m_shopArray.size() ? &m_shopArray[index] : nullptr;
}

void ShopManager::doWithSuccess(const std::optional<std::string>& fragment) {
    m_client.reset();
    auto result = SoapResult::parse(fragment);
    if (!result)
        return;
    const auto& records = result->records();
    switch (m_nRequest) {
    case kRequestWall: {
        // Only a wall answer tells the pages: a script or search answer that
        // came while the wall is shown must not rebuild it as one empty page.
        auto sizes = getPictype(records);
        if (auto* delegate = liveDelegate())
            delegate->getNumSuccess(sizes);
        analyzePicWall(records);
        break;
    }
    case kRequestScript:
        analyzeScript(records);
        break;
    case kRequestSearch:
        analyzeInquiry(records);
        break;
    default:
        break;
    }
}

void ShopManager::doWithError(const std::string&) {
    m_client.reset();
    switch (m_nRequest) {
    case kRequestWall:
        if (auto* delegate = liveDelegate())
            delegate->getPicWallFailed();
        break;
    case kRequestScript:
        if (auto* delegate = liveDelegate())
            delegate->getScriptFailed();
        break;
    case kRequestSearch:
        MyHelper::showAlertMessage("失败", "连接服务器失败，请确认您的网络连接正常。");
        break;
    default:
        break;
    }
}

std::vector<int> ShopManager::getPictype(const std::vector<SoapRecord>& records) {
    std::vector<std::string> names;
    std::vector<int> sizes;
    int count = 0;
    std::string previous;
    for (auto& record : records) {
        if (!record.has("picUrl"))
            break;
        if (!record.has("pageName"))
            continue; // joins the page before without being counted
        ++count;
        auto name = record.field("pageName");
        if (name != previous) {
            names.push_back(name);
            previous = name;
            if (names.size() > 1)
                sizes.push_back(count);
            count = 0;
        }
    }
    sizes.push_back(count + 1);
    m_PicType = names;
    m_PicNum = static_cast<int>(names.size());
    m_picNum = sizes;
    return sizes;
}

void ShopManager::analyzePicWall(const std::vector<SoapRecord>& records) {
    m_shopArray.clear();
    std::string lastPage;
    for (auto& record : records) {
        if (!record.has("picUrl"))
            break;
        ShopItem item;
        item.shopName = record.field("preview");
        item.imageUrl = record.field("picUrl");
        if (record.has("pageName"))
            lastPage = record.field("pageName");
        item.pageName = lastPage;
        item.extrCode = record.field("extrCode");
        m_shopArray.push_back(std::move(item));
    }
    if (auto* delegate = liveDelegate())
        delegate->getPicWallSuccess(0);
}

void ShopManager::analyzeScript(const std::vector<SoapRecord>& records) {
    static const SoapRecord kEmpty;
    const SoapRecord& first = records.empty() ? kEmpty : records.front();
    ScriptItem item;
    item.strScript = first.field("script");
    item.callerId = first.field("callerID");
    auto id = first.field("scriptID");
    item.scriptId = id.empty() ? m_currCode : id;
    for (auto& entry : m_shopArray) {
        if (entry.extrCode == m_currCode) {
            entry.scriptItem = item;
            break;
        }
    }
    if (auto* delegate = liveDelegate())
        delegate->getScriptSuccess(item);
}

void ShopManager::analyzeInquiry(const std::vector<SoapRecord>& records) {
    m_inquiryArray.clear();
    for (auto& record : records) {
        if (record.has("title") && record.has("extrCode"))
            m_inquiryArray.push_back(record.field("title") + "," + record.field("extrCode"));
    }
    showAction();
}

std::string ShopManager::codeOfHit(const std::string& hit) {
    auto comma = hit.rfind(',');
    return comma == std::string::npos ? std::string() : hit.substr(comma + 1);
}

std::string ShopManager::titleOfHit(const std::string& hit) {
    auto comma = hit.rfind(',');
    return comma == std::string::npos ? hit : hit.substr(0, comma);
}

void ShopManager::showAction() {
    if (m_inquiryArray.empty()) {
        MyHelper::showAlertMessage("失败", "没有查询到符合条件的商家信息。");
        return;
    }
    m_hitsSheet = ActionSheet::create("附近的商家", this);
    for (auto& hit : m_inquiryArray)
        m_hitsSheet->addButtonWithTitle(titleOfHit(hit));
    m_hitsSheet->setCancelButtonIndex(m_hitsSheet->addButtonWithTitle("取消"));
    if (m_currView)
        m_hitsSheet->showInView(*m_currView);
    else
        m_hitsSheet->show();
}

void ShopManager::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    if (index < 0 || index == sheet.cancelButtonIndex() || static_cast<size_t>(index) >= m_inquiryArray.size())
        return;
    auto code = codeOfHit(m_inquiryArray[static_cast<size_t>(index)]);
    setDelegate(this);
    getScriptExtrCode(MyHelper::getUserId().value_or(""), code);
}

void ShopManager::getScriptSuccess(const ScriptItem& item) {
    goScript(item);
}
