#include "rewards/AdsManager.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/ProcessReset.h"
#include "platform/engine/log.h"
#include "platform/net/network.h"
#include "platform/script/events.h"
#include "platform/services/ad_network.h"
#include "platform/store/prefs.h"
#include "rewards/VideoRewardController.h"

#ifndef GAME_ADS_APP_KEY
#define GAME_ADS_APP_KEY "vask-local"
#endif

namespace {

struct Owner {
    engine::Ref<engine::Component> component;
    AdsManager::Reward pay;
};

// A direct-zone reward not paid yet: waiting for an owner, or in the hands of one that is
// paying it (`holder`). Every one of them is saved, so a restart hands it out again.
struct Kept {
    EVideoAdZones zone;
    int item;
    engine::Ref<engine::Component> holder;
    bool Waiting() const { return !holder; }
};

struct Registry {
    std::map<EVideoAdZones, Owner> owners;
    std::vector<Kept> kept;
    bool loaded = false;
    // The network keeps its handlers for the process: subscribe once.
    bool subscribed = false;
};

Registry& R() {
    static Registry r;
    return r;
}

const ProcessReset kReset([] { R() = {}; });

bool IsOwnedZone(int zone) {
    using Z = EVideoAdZones;
    const auto z = static_cast<Z>(zone);
    return z == Z::offerBoost || z == Z::skipMission || z == Z::incomeBooster ||
           z == Z::doubleDailyReward;
}

// What an earlier run left unpaid; an unreadable list is dropped with a warning (it cannot
// be told apart from a forged one).
std::vector<Kept>& KeptRewards() {
    Registry& r = R();
    if (r.loaded) return r.kept;
    r.loaded = true;
    const std::string text = store::Prefs::GetString(AdsManager::kKeptRewardsKey, "");
    if (text.empty()) return r.kept;
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        engine::Log::Warning("Kept video rewards do not read; dropped");
        return r.kept;
    }
    for (const nlohmann::json& e : list) {
        const nlohmann::json* zone = e.is_object() && e.contains("zone") ? &e["zone"] : nullptr;
        const nlohmann::json* item = e.is_object() && e.contains("item") ? &e["item"] : nullptr;
        if (!zone || !item || !zone->is_number_integer() || !item->is_number_integer() ||
            !IsOwnedZone(zone->get<int>()) || item->get<long long>() < -1 ||
            item->get<long long>() > 1000) {
            engine::Log::Warning("A kept video reward does not read; dropped: " + e.dump());
            continue;
        }
        r.kept.push_back({static_cast<EVideoAdZones>(zone->get<int>()), item->get<int>(), {}});
    }
    return r.kept;
}

// Writes the list into the preferences; `flush` also puts it on disk now (else it goes with
// the owner's save of what it paid, in the same write).
void StoreKept(bool flush) {
    nlohmann::json list = nlohmann::json::array();
    for (const Kept& k : KeptRewards())
        list.push_back({{"zone", static_cast<int>(k.zone)}, {"item", k.item}});
    if (list.empty())
        store::Prefs::DeleteKey(AdsManager::kKeptRewardsKey);
    else
        store::Prefs::SetString(AdsManager::kKeptRewardsKey, list.dump());
    if (flush) store::Prefs::Save();
}

void LogVideo(EVideoAdZones zone, const char* result) {
    script::Events::Log("video", {{"zone", ToString(zone)}, {"result", result}});
}

}  // namespace

void AdsManager::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* go = engine::GameObject::Create(kObjectName);
        go->AddComponent<AdsManager>()->m_AppKey = GAME_ADS_APP_KEY;
        return go;
    });
}

void AdsManager::BindMethods(engine::MethodTable& t) {
    t.Add("AdsLogic", &AdsManager::AdsLogic);
}

void AdsManager::Awake() {
    engine::Object::DontDestroyOnLoad(&gameObject());
    Claim(this);
    gameObject().SetName(kObjectName);
    m_RewardAmountFromOfferWall =
        std::clamp(store::Prefs::GetInt(kCreditsKey, 0), 0, kMaxOfferWallCredits);
}

void AdsManager::Start() {
    using services::AdNetwork;
    AdNetwork::SetClientSideCallbacks(true);
    if (!R().subscribed) {
        R().subscribed = true;
        // Through the instance of the moment: a handler never holds a destroyed manager.
        AdNetwork::OnRewarded([](const std::string&) {
            if (m_Instance) m_Instance->OnVideoRewarded();
        });
        AdNetwork::OnClosed([] {
            if (m_Instance) m_Instance->OnVideoClosed();
        });
        AdNetwork::OnOfferwallCredited([](const std::map<std::string, std::string>& info) {
            if (m_Instance) m_Instance->OnOfferwallCredited(info);
        });
    }
    AdNetwork::Init(m_AppKey);
}

void AdsManager::OnDestroy() {
    Release(this);
}

void AdsManager::OnApplicationPause(bool paused) {
    services::AdNetwork::OnApplicationPause(paused);
}

void AdsManager::ShowAd() {
    m_Requester = VideoRewardController::m_Instance;
    m_ShownItem = m_RewardItem;
    m_Waiting = true;
    m_CanGetReawrd = false;
    Invoke("AdsLogic", kShowDelay);
}

void AdsManager::AdsLogic() {
    using services::AdNetwork;
    if (AdNetwork::IsRewardedVideoAvailable() && AdNetwork::ShowRewardedVideo(ToString(m_Zone)))
        return;
    LogVideo(m_Zone, "unavailable");
    AdFailedToDisplay();
}

void AdsManager::OnVideoRewarded() {
    m_CanGetReawrd = true;
}

void AdsManager::OnVideoClosed() {
    // A close that no request of ours is waiting for (a refused show, reported late).
    if (!m_Waiting) return;
    const bool rewarded = m_CanGetReawrd;
    m_CanGetReawrd = false;
    if (!rewarded) {
        LogVideo(m_Zone, "closed");
        AdFailedToDisplay();
        return;
    }
    m_Waiting = false;
    LogVideo(m_Zone, "rewarded");
    const int item = m_ShownItem;
    const std::optional<Prize> doubling = std::exchange(m_DoublingPrize, std::nullopt);
    if (VideoRewardController* dialog = m_Requester.Get())
        dialog->WatchedVideo(m_Zone, item);
    else if (doubling)
        VideoRewardController::PayPrize(*doubling);
    else
        VideoRewardController::PayWithoutDialog(m_Zone, item);
}

void AdsManager::AdFailedToDisplay() {
    m_Waiting = false;
    m_DoublingPrize.reset();
    if (engine::SceneManager::ActiveSceneName() == "RoomBrowser" &&
        !net::Network::IsMessageQueueRunning())
        net::Network::SetMessageQueueRunning(true);
    if (m_Zone == EVideoAdZones::doubleReward || m_Zone == EVideoAdZones::doubleDailyReward) return;
    if (VideoRewardController* dialog = m_Requester.Get()) dialog->FailedToDisplayAd(m_Zone);
}

bool AdsManager::CanDoubleReward() const {
    return services::AdNetwork::IsRewardedVideoAvailable();
}

void AdsManager::OpenOfferWall() {
    services::AdNetwork::ShowOfferwall();
}

void AdsManager::CheckOfferWallStatus() {
    services::AdNetwork::GetOfferwallCredits();
}

int AdsManager::ParseCredits(const std::map<std::string, std::string>& info) {
    const auto it = info.find("credits");
    if (it == info.end()) return 0;
    const std::string& text = it->second;
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec == std::errc::result_out_of_range) {
        if (ec == std::errc::result_out_of_range && !text.empty() && text.front() != '-')
            return kMaxOfferWallCredits;
        return 0;
    }
    if (ec != std::errc{} || ptr != end || value <= 0) return 0;
    return static_cast<int>(std::min<long long>(value, kMaxOfferWallCredits));
}

void AdsManager::OnOfferwallCredited(const std::map<std::string, std::string>& info) {
    const int credits = ParseCredits(info);
    if (credits <= 0) {
        engine::Log::Warning("Offer wall: credits without a positive amount ignored");
        return;
    }
    // Added to what is still unclaimed and saved at once: the network reports credits only
    // once, so they must outlive this scene and this run. In the loot scene they wait.
    StoreCredits(static_cast<int>(std::min<long long>(
        static_cast<long long>(m_RewardAmountFromOfferWall) + credits, kMaxOfferWallCredits)));
    if (engine::SceneManager::ActiveSceneName() == "Chest_Menu") return;
    if (VideoRewardController* dialog = VideoRewardController::m_Instance)
        dialog->AddCreditsFromOffer(m_RewardAmountFromOfferWall);
}

int AdsManager::TakeOfferWallCredits() {
    const int credits = m_RewardAmountFromOfferWall;
    StoreCredits(0);
    return credits;
}

void AdsManager::StoreCredits(int credits) {
    m_RewardAmountFromOfferWall = credits;
    if (credits > 0)
        store::Prefs::SetInt(kCreditsKey, credits);
    else
        store::Prefs::DeleteKey(kCreditsKey);
    store::Prefs::Save();
}

// --- owners of the direct zones -------------------------------------------------------------

void AdsManager::SetRewardOwner(EVideoAdZones zone, engine::Component* owner, Reward pay) {
    R().owners[zone] = Owner{owner, pay};
    if (!owner || !pay) return;
    // Everything of the zone that no live owner holds: kept ones, and those whose holder
    // went before it paid.
    std::vector<int> items;
    for (Kept& k : KeptRewards()) {
        if (k.zone != zone || k.holder) continue;
        k.holder = owner;
        items.push_back(k.item);
    }
    for (int item : items) pay(item);
}

void AdsManager::PayOwner(EVideoAdZones zone, int item) {
    auto it = R().owners.find(zone);
    const bool live = it != R().owners.end() && it->second.component && it->second.pay;
    // Saved before the owner starts: one that needs the server's time first may not finish.
    KeptRewards().push_back(
        {zone, item, live ? it->second.component : engine::Ref<engine::Component>()});
    StoreKept(true);
    if (!live) {
        engine::Log::Info("The " + ToString(zone) + " reward waits for its screen");
        return;
    }
    // A copy: the owner may register again (or go) while it is paid.
    const Reward pay = it->second.pay;
    pay(item);
}

void AdsManager::KeepReward(EVideoAdZones zone, int item) {
    engine::Log::Info("The " + ToString(zone) + " reward waits for its screen");
    std::vector<Kept>& kept = KeptRewards();
    for (Kept& k : kept) {
        if (k.zone == zone && k.item == item && k.holder) {
            k.holder = {};
            return;
        }
    }
    kept.push_back({zone, item, {}});
    StoreKept(true);
}

void AdsManager::RewardPaid(EVideoAdZones zone, int item) {
    std::vector<Kept>& kept = KeptRewards();
    auto held = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
        return k.zone == zone && k.item == item && k.holder;
    });
    if (held == kept.end()) return;
    kept.erase(held);
    StoreKept(false);
}

int AdsManager::PendingRewards(EVideoAdZones zone) {
    int n = 0;
    for (const Kept& k : KeptRewards())
        if (k.zone == zone && k.Waiting()) ++n;
    return n;
}
