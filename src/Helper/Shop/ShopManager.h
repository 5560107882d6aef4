// Shops come from the server: the picture wall of the hot page, a keyword
// search for shops, and for each shop a script that builds its page. One
// manager for the run fetches them, keeps each shop's script in its wall
// entry once fetched, and starts scripts through the script engine.
//
//   ShopManager::getInstance().setDelegate(this);
//   ShopManager::getInstance().getPicWall(MyHelper::getUserId().value_or(""));
//   ...
//   void getScriptSuccess(const ScriptItem& item) override { ShopManager::getInstance().goScript(item); }
#pragma once

#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebServiceClient.h"
#include "ScriptEngine/Script/Script/Script.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class PictureFetch;
}
namespace platform::ui {
class Button;
class View;
} // namespace platform::ui

// One entry of the picture wall.
struct ShopItem {
    platform::ui::Image shopImage;
    std::string shopName; // the caption, from "preview"
    std::string imageUrl;
    std::string pageName;
    std::string extrCode;
    std::optional<ScriptItem> scriptItem; // the shop's script once fetched
    std::shared_ptr<platform::PictureFetch> pictureFetch; // the picture's download, while it runs

    // Where the picture is kept: the picture cache's file for the address,
    // so no text from the network becomes a path.
    std::string localImagePath() const;
    // Puts the picture into the button: at once when it is on disk, else when
    // its download has finished (then `loaded` hears of it too).
    void getNetimage(const std::shared_ptr<platform::ui::Button>& button,
                     std::function<void()> loaded = {});
};

// Every operation is optional; the defaults do nothing.
class ShopManagerDelegate {
public:
    virtual ~ShopManagerDelegate() = default;
    virtual void getNumSuccess(const std::vector<int>& /*pageSizes*/) {}
    virtual void getPicWallSuccess(int /*page*/) {}
    virtual void getPicWallFailed() {}
    virtual void getScriptSuccess(const ScriptItem& /*item*/) {}
    virtual void getScriptFailed() {}

    // Expires when the delegate is destroyed.
    std::weak_ptr<const int> shopDelegateLife() const { return m_life; }

private:
    std::shared_ptr<const int> m_life{std::make_shared<const int>(0)};
};

class ShopManager : public WebServiceDelegate,
                    public ShopManagerDelegate,
                    public platform::ui::ActionSheetDelegate {
public:
    static ShopManager& getInstance();

    void setM_currView(std::shared_ptr<platform::ui::View> view) { m_currView = std::move(view); }
    // Whoever asks next receives the results; none is allowed.
    void setDelegate(ShopManagerDelegate* delegate);

    // "getPicWall": the wall for a screen of 320 × 460, progress over the current view.
    void getPicWall(const std::string& userId);
    // "getScript": answers a script cached in a wall entry at once, without a request.
    void getScriptExtrCode(const std::string& userId, const std::string& code);
    // "inquiryShop": the first ten shops for the keyword, shown as a choice sheet.
    void inquiryShop(const std::string& keyword);
    // Runs the item's script with the stored rider; nothing for none.
    void goScript(const std::optional<ScriptItem>& item);

    const ShopItem* getItemByCode(const std::string& code) const;
    const ShopItem* getShopItem(size_t index) const;
    ShopItem* shopItemAt(size_t index);

    void showAction();

    // As its own delegate (after a search hit was chosen).
    void getScriptSuccess(const ScriptItem& item) override;

    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    // The code of a search hit: what follows the last ",", so a title holding
    // commas still gives the right code (codes never hold one).
    static std::string codeOfHit(const std::string& hit);
    // The title of a search hit: what precedes the last ",".
    static std::string titleOfHit(const std::string& hit);

    const std::vector<ShopItem>& shops() const { return m_shopArray; }
    const std::vector<std::string>& inquiryHits() const { return m_inquiryArray; }
    const std::vector<std::string>& pageNames() const { return m_PicType; }
    int pageCount() const { return m_PicNum; }
    uint32_t requestKind() const { return m_nRequest; }
    void setCurrPic(int page) { m_CurrPic = page; }
    std::shared_ptr<platform::ui::ActionSheet> hitsSheet() const { return m_hitsSheet; }
    // How many requests the manager has sent in this run.
    int requestsSent() const { return m_requestsSent; }

    // Forgets everything (tests start from a fresh manager).
    void reset();

    static constexpr uint32_t kRequestWall = 1;
    static constexpr uint32_t kRequestScript = 2;
    static constexpr uint32_t kRequestSearch = 3;

private:
    ShopManager() = default;
    ShopManagerDelegate* liveDelegate() const;
    void send(uint32_t kind, const std::string& action, const SoapParameters& parameters, bool progress);
    std::vector<int> getPictype(const std::vector<SoapRecord>& records);
    void analyzePicWall(const std::vector<SoapRecord>& records);
    void analyzeScript(const std::vector<SoapRecord>& records);
    void analyzeInquiry(const std::vector<SoapRecord>& records);

    std::vector<ShopItem> m_shopArray;
    std::vector<std::string> m_inquiryArray;
    std::vector<int> m_picNum;
    std::shared_ptr<platform::ui::View> m_currView;
    ShopManagerDelegate* m_delegate{nullptr};
    std::weak_ptr<const int> m_delegateLife;
    std::string m_currCode;
    uint32_t m_nRequest{UINT32_MAX};
    int m_PicNum{0};
    int m_CurrPic{0};
    std::vector<std::string> m_PicType;
    std::shared_ptr<platform::ui::ActionSheet> m_hitsSheet;
    std::shared_ptr<WebServiceClient> m_client;
    int m_requestsSent{0};
};
