/*
 * Ties the inherited free-coin flow to the iAP ad zone and hands each server time it receives
 * straight to the base's window check.
 */
#pragma once
// The store panel's free-coin button (zone iAP).
#include "rewards/FreeCoinController.h"

class IAPFreeCoin : public FreeCoinController {
public:
    static inline IAPFreeCoin* m_Instance = nullptr;

    IAPFreeCoin() { m_Zone = EVideoAdZones::iAP; }
    void CheckBoxEnable(const std::string& serverTime) override { CheckWindow(serverTime); }
    void Start() override;
    void OnDestroy() override;

protected:
    std::optional<VideoAds>* Record() override;
};
