#pragma once
// Rewarded-video and offer-wall network stand-in. A shown video "plays" for a simulated
// time, then reports "rewarded" and "closed" (in that order) on the main thread.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace services {

class AdNetwork {
public:
    using RewardedHandler = std::function<void(const std::string& placement)>;
    using ClosedHandler = std::function<void()>;
    using CreditsHandler = std::function<void(const std::map<std::string, std::string>&)>;

    // Refused (with a logged error) for an empty key.
    static void Init(const std::string& appKey);
    static bool IsInitialized();
    // Offer-wall credits are reported to the game only while this is on.
    static void SetClientSideCallbacks(bool on);

    static void OnRewarded(RewardedHandler handler);
    static void OnClosed(ClosedHandler handler);
    static void OnOfferwallCredited(CreditsHandler handler);

    static bool IsRewardedVideoAvailable();
    // False when no video can play (not initialised, none available, one already playing):
    // the network then reports only "closed", so a waiting dialog always hears back.
    static bool ShowRewardedVideo(const std::string& placement);
    static bool IsShowingVideo();
    static const std::vector<std::string>& ShownPlacements();

    static void ShowOfferwall();
    static int OfferwallShown();
    // Reports waiting credits as {"credits": "<n>", "totalCredits": "<all so far>"}.
    static void GetOfferwallCredits();

    static void OnApplicationPause(bool paused);
    static bool IsPaused();

    // Settings from text, for the game's --ads flag: comma-separated "video=rewarded"
    // (videos earn their reward; the default), "video=closed" (they close without it),
    // "video=none" (none available), "watch=SECONDS" and "credits=N" (offer-wall credits
    // waiting at the network). False, with the reason, for anything else.
    static bool Configure(const std::string& spec, std::string* error);

    // Settings and test controls.
    static void SetWatchSeconds(double seconds);  // default 2
    static void SetVideoAvailable(bool available);
    // false: the next videos close without "rewarded".
    static void SetVideosRewarded(bool rewarded);
    static void SetPendingCredits(int credits);
};

}  // namespace services
