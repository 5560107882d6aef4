// The city's charge areas, loaded from the server once and kept for the run.
// The last area answer is kept in the temporary folder, so a later run shows
// the areas without a request until the rider pulls the list to refresh.
//
//   auto& charge = ChargeManager::getInstance();
//   charge.setM_delegate(this);
//   charge.getChargePoint(false); // the cache, or the server
//   ...
//   void getChargeAreaSuccess() override { m_tableCenter->reloadData(); }
#pragma once

#include "Helper/WebService/WebServiceClient.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class View;
}

class ChargeManagerDelegate {
public:
    virtual ~ChargeManagerDelegate() = default;
    // The area list has been replaced.
    virtual void getChargeAreaSuccess() {}

    // Expires when the delegate is destroyed.
    std::weak_ptr<const int> chargeDelegateLife() const { return m_life; }

private:
    std::shared_ptr<const int> m_life{std::make_shared<const int>(0)};
};

class ChargeManager : public WebServiceDelegate {
public:
    static ChargeManager& getInstance();

    // Where the progress overlay of an area load shows (the root view).
    void setM_currView(std::shared_ptr<platform::ui::View> view) { m_currView = std::move(view); }
    // Whoever is the delegate when an answer arrives hears of it; none is allowed.
    void setM_delegate(ChargeManagerDelegate* delegate);
    ChargeManagerDelegate* m_delegate() const;

    // Loads the areas: from the cache unless refresh is asked for or the
    // cache holds no areas, otherwise from the server.
    void getChargePoint(bool refresh);
    int getChargeCount() const { return static_cast<int>(m_areaArray.size()); }
    // The area name, or none outside the list.
    std::optional<std::string> getChargeItem(int index) const;
    const std::vector<std::string>& areas() const { return m_areaArray; }

    void doWithSuccess(const std::optional<std::string>& fragment) override;
    void doWithError(const std::string& error) override;

    // "<temporary folder>content_charge_area.txt".
    static std::string cachePath();
    // How many area requests the manager has sent in this run.
    int requestsSent() const { return m_requestsSent; }
    // Forgets the areas, the delegate and any request on its way (tests start afresh).
    void reset();

private:
    ChargeManager() = default;
    // Replaces the list with the areas of the fragment; false when it holds none.
    bool handleFragment(const std::string& fragment);

    std::shared_ptr<platform::ui::View> m_currView;
    std::vector<std::string> m_areaArray;
    ChargeManagerDelegate* m_delegateObject{nullptr};
    std::weak_ptr<const int> m_delegateLife;
    std::shared_ptr<WebServiceClient> m_client;
    int m_requestsSent{0};
};
