/*
 * Ties a free-coin box to the store menu's video record and registers it as the zone's live box.
 */
#include "rewards/IAPFreeCoin.h"

#include "core/InventoryController.h"
#include "core/ProcessReset.h"

namespace {
const ProcessReset kReset([] { IAPFreeCoin::m_Instance = nullptr; });
}  // namespace

void IAPFreeCoin::Start() {
    m_Instance = this;
    FreeCoinController::Start();
}

void IAPFreeCoin::OnDestroy() {
    // A newer box may already have registered itself, and its entry must stay.
    if (m_Instance == this) m_Instance = nullptr;
}

std::optional<VideoAds>* IAPFreeCoin::Record() {
    auto& profile = InventoryController::m_PlayerData;
    return profile ? &profile->m_VideoAdIAPMenu : nullptr;
}
