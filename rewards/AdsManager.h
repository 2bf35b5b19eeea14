#pragma once
// The process-wide link to the rewarded-video and offer-wall network: shows a video under
// the current zone's placement, learns whether it earned its reward, and receives offer-wall
// credits. A reward is granted only after the network reported the video as rewarded and
// then closed. Network events that arrive after a scene change reach only live objects.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"
#include "rewards/EVideoAdZones.h"

class VideoRewardController;

class AdsManager : public engine::Component, private SceneSingleton<AdsManager> {
public:
    static inline AdsManager*& m_Instance = s_Instance;
    static constexpr const char* kObjectName = "AdsManager";
    static constexpr const char* kTemplateName = "AdsManager";
    static constexpr float kShowDelay = 0.5f;
    // Offer-wall credits are kept below this, so adding them can never wrap the balance.
    static constexpr int kMaxOfferWallCredits = 1000000;

    // The object template the start-up scene creates the manager from.
    static void RegisterTemplate();

    EVideoAdZones m_Zone = EVideoAdZones::Count;
    // The game's entry with the advertising network (an app identifier, not a secret).
    std::string m_AppKey;
    bool m_CanGetReawrd = false;
    // Credits waiting to be claimed; kept in the preferences until they are.
    int m_RewardAmountFromOfferWall = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // Shows a video of m_Zone half a second later.
    void ShowAd();
    void AdsLogic();
    void AdFailedToDisplay();
    bool CanDoubleReward() const;
    void OpenOfferWall();
    void CheckOfferWallStatus();
    // A prize on a reward panel: what a doubling video adds once more.
    struct Prize {
        int amount = 0;
        bool isGem = false;
    };
    // Set by the reward panel before it asks for the doubling video; paid at once should the
    // panel be gone when the video ends.
    std::optional<Prize> m_DoublingPrize;
    // True between ShowAd and the video's close (or failure).
    bool IsWaitingForVideo() const { return m_Waiting; }

    // The network's events.
    void OnVideoRewarded();
    void OnVideoClosed();
    void OnOfferwallCredited(const std::map<std::string, std::string>& info);

    // The credits as a whole number in (0, kMaxOfferWallCredits], or 0 when absent or not a
    // plain positive decimal.
    static int ParseCredits(const std::map<std::string, std::string>& info);
    // Takes the waiting credits (0 when none) and forgets them, in memory and on disk.
    int TakeOfferWallCredits();

    // The owner of a zone whose video pays something other than coins or gems (the boost
    // offer, the mission skip, the income booster, the daily ladder's double). A reward that
    // arrives while its zone has no live owner is kept and paid to the next owner that
    // registers for it, so it is never lost. Every reward not yet paid is also kept in the
    // preferences until its owner reports it paid, so a later run pays it once.
    using Reward = std::function<void(int item)>;
    static void SetRewardOwner(EVideoAdZones zone, engine::Component* owner, Reward pay);
    // Hands the reward to the zone's live owner, or keeps it for the next one.
    static void PayOwner(EVideoAdZones zone, int item);
    // An owner that could not pay the reward just now hands it back to wait for the next.
    static void KeepReward(EVideoAdZones zone, int item);
    // The owner has paid the reward: it leaves the saved list in the owner's own save of the
    // payment (call it just before that save), so a restart can neither lose nor repeat it.
    static void RewardPaid(EVideoAdZones zone, int item);
    // Rewards of the zone that no live owner holds.
    static int PendingRewards(EVideoAdZones zone);
    // The item the current direct video pays for (a boost, a mission slot), carried from the
    // request to the owner so a later request cannot swap it.
    int m_RewardItem = -1;

    static constexpr const char* kCreditsKey = "OfferWallCredits";
    static constexpr const char* kKeptRewardsKey = "KeptVideoRewards";

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    void StoreCredits(int credits);
    bool m_Waiting = false;
    int m_ShownItem = -1;  // m_RewardItem as it was when the video was asked for
    // The dialog that asked for the video: events reach it only while it lives.
    engine::Ref<VideoRewardController> m_Requester;
};
