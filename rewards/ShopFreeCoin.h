/*
 * Adapts the free-coin base to the shop by supplying its zone and profile record, and passes the
 * enable check on to CheckWindow.
 */
#pragma once
// The shop's free-coin button (zone shop).
#include "rewards/FreeCoinController.h"

class ShopFreeCoin : public FreeCoinController {
public:
    static inline ShopFreeCoin* m_Instance = nullptr;

    ShopFreeCoin() { m_Zone = EVideoAdZones::shop; }
    void CheckBoxEnable(const std::string& serverTime) override { CheckWindow(serverTime); }
    void Start() override;
    void OnDestroy() override;

protected:
    std::optional<VideoAds>* Record() override;
};
