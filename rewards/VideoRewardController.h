#pragma once
// The rewarded-video dialog of a menu scene: offers a video, waits for it, shows the reward
// or the failure, pays the coin and gem prizes (twice after a doubling video), hands the
// other zones' rewards to their owners, and pays offer-wall credits.
#include <array>
#include <functional>
#include <optional>

#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "rewards/AdsManager.h"
#include "rewards/EVideoAdZones.h"

struct VideoAds;

class VideoRewardController : public engine::Component,
                              private SceneSingleton<VideoRewardController> {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<ui::Text>;
    using Prize = AdsManager::Prize;

    static inline VideoRewardController*& m_Instance = s_Instance;
    static constexpr int kOffer = 0, kReward = 1, kWaiting = 2, kFailure = 3;
    // Where the prize on the reward panel waits for its claim, and the most it may hold.
    static constexpr const char* kUnclaimedPrizeKey = "UnclaimedVideoPrize";
    static constexpr int kMaxKeptPrize = 1000000;

    // The four panels in their order: offer, reward, waiting, failure.
    std::array<ObjectRef, 4> m_Panels;
    ObjectRef m_OfferCoin, m_OfferGem;  // the offer's previews
    TextRef m_OfferCoinText, m_OfferGemText;
    ObjectRef m_RewardCoin, m_RewardGem;  // the reward panel's amounts
    TextRef m_RewardCoinText, m_RewardGemText;
    ObjectRef m_DoubleButton;
    ObjectRef m_OfferWallPanel;
    TextRef m_OfferWallAmount;
    bool m_IsDoubled = false;

    // What the free-coin boxes fill in: a zone's box stops taking presses once its window
    // has had all its videos.
    struct Screens {
        std::function<void(EVideoAdZones)> closeFreeCoinBox;
    };
    static Screens m_Screens;

    void Awake() override;
    void OnDestroy() override;

    // The offer (watched false) or the reward panel (watched true).
    void ShowDialog(bool watched, EVideoAdZones _Zone);
    // The zones that skip the offer; `item` (a boost, a mission slot) travels with the
    // request to the zone's owner.
    void ShowDialog(EVideoAdZones _Zone, int item = -1);
    void WatchVideo();
    // `item` is the one its request carried (direct zones).
    void WatchedVideo(EVideoAdZones _Zone, int item = -1);
    void GetCoins();
    void DoubleReward();
    void CallDoubleAds();
    void CloseVideoReward();
    void ClaimOfferWallReward();
    void AddCreditsFromOffer(int _Reward);
    void FailedToDisplayAd(EVideoAdZones _Zone);

    // The prize of the zone's video as things stand (before doubling).
    Prize GetPrize() const;
    // The prize the reward panel shows, or nothing while none is unclaimed.
    const std::optional<Prize>& ShownPrize() const { return m_Shown; }
    // The prize that an offer previews.
    const Prize& PreviewPrize() const { return m_Preview; }

    // A rewarded video whose dialog is gone (the scene changed while it played): coin and
    // gem zones count and pay at once, the other zones go to their owners.
    static void PayWithoutDialog(EVideoAdZones zone, int item);
    // Adds the prize to its balance, saves, posts the account update and blinks the
    // counters on screen.
    static void PayPrize(const Prize& prize);
    // The zone's video counter in the profile (mainMenu, shop, iAP), or nullptr.
    static VideoAds* Counter(EVideoAdZones zone);

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    static Prize PrizeOf(EVideoAdZones zone, const Prize& preview);
    static void CountVideo(EVideoAdZones zone);
    void SetPanels(bool offer, bool reward, bool waiting, bool failure);
    Prize m_Preview;
    std::optional<Prize> m_Shown;
    std::optional<Prize> m_OnPanel;  // the amount shown, doubled once the doubling is back
};
