#include "Helper/Charge/ChargeManager.h"

#include "Helper/WebService/SoapResult.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

ChargeManager& ChargeManager::getInstance() {
    static ChargeManager* instance = new ChargeManager(); // lives for the run
    return *instance;
}

std::string ChargeManager::cachePath() {
    return platform::temporaryDirectory() + "content_charge_area.txt";
}

void ChargeManager::setM_delegate(ChargeManagerDelegate* delegate) {
    m_delegateObject = delegate;
    m_delegateLife = delegate ? delegate->chargeDelegateLife() : std::weak_ptr<const int>();
}

ChargeManagerDelegate* ChargeManager::m_delegate() const {
    if (!m_delegateObject || m_delegateLife.expired())
        return nullptr;
    return m_delegateObject;
}

void ChargeManager::reset() {
    if (m_client)
        m_client->detach();
    m_client.reset();
    m_areaArray.clear();
    setM_delegate(nullptr);
    m_requestsSent = 0;
}

std::optional<std::string> ChargeManager::getChargeItem(int index) const {
    if (index < 0 || index >= getChargeCount())
        return std::nullopt;
    return m_areaArray[static_cast<size_t>(index)];
}

void ChargeManager::getChargePoint(bool refresh) {
    if (!refresh) {
        // A cache that does not parse or names no area is as good as none.
        auto cached = platform::readTextFile(cachePath());
        if (cached && !cached->empty() && handleFragment(*cached))
            return;
    }
    // An answer still on its way would only repeat this one.
    if (m_client)
        m_client->detach();
    m_client = WebServiceClient::initWithDelegateView(this, m_currView);
    if (!m_client)
        return;
    ++m_requestsSent;
    m_client->startWithActionKeyAndParameters("getChargePointArea");
}

bool ChargeManager::handleFragment(const std::string& fragment) {
    auto result = SoapResult::parse(fragment);
    if (!result)
        return false;
    m_areaArray.clear();
    for (const auto& record : result->records()) {
        if (!record.has("name"))
            break;
        m_areaArray.push_back(record.field("name"));
    }
    if (auto* delegate = m_delegate())
        delegate->getChargeAreaSuccess();
    return !m_areaArray.empty();
}

void ChargeManager::doWithSuccess(const std::optional<std::string>& fragment) {
    m_client.reset();
    if (!fragment)
        return;
    // Only an answer that names areas is kept: a refusal kept here would
    // show "no data" on every later visit without asking the server again.
    if (handleFragment(*fragment) && !platform::writeTextFile(cachePath(), *fragment))
        platform::logf("charge areas: cannot write {}", cachePath());
}

void ChargeManager::doWithError(const std::string& error) {
    m_client.reset();
    // The list keeps the areas it has; the rider can pull to try again.
    platform::logf("charge areas: request failed: {}", error);
}
