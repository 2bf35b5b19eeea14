/*
 * Publishes the shop button through m_Instance from Start to OnDestroy and points the base class
 * at its profile record.
 */
#include "rewards/ShopFreeCoin.h"

#include "core/InventoryController.h"
#include "core/ProcessReset.h"

namespace {
const ProcessReset kReset([] { ShopFreeCoin::m_Instance = nullptr; });
}  // namespace

void ShopFreeCoin::Start() {
    m_Instance = this;
    FreeCoinController::Start();
}

void ShopFreeCoin::OnDestroy() {
    // A newer button may already hold the pointer, which must then stay.
    if (m_Instance == this) m_Instance = nullptr;
}

std::optional<VideoAds>* ShopFreeCoin::Record() {
    auto& profile = InventoryController::m_PlayerData;
    return profile ? &profile->m_VideoAdShopMenu : nullptr;
}
