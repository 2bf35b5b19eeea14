/*
 * Runs rounds through the room's shared properties. A timed mode's set-up takes the round length
 * and stamps the start time; the check in each frame compares that stamp with the network clock,
 * and when time is up the master writes -1 over it. That makes the next set-up stamp a new round.
 * The functions read the room table afresh and handle a null one, which means there is no room.
 */
#include "match/GameMode.h"

#include <cmath>

#include "core/GameProps.h"
#include "core/ProcessReset.h"
#include "core/PropertyCounter.h"
#include "match/GM_CTF.h"
#include "match/GM_DM.h"
#include "match/GM_PUBG.h"
#include "match/GM_Psycho.h"
#include "match/GM_TDM.h"
#include "match/GameModeManager.h"
#include "match/MapScenes.h"
#include "match/RoomProperty.h"
#include "match/RoomProps.h"
#include "platform/net/network.h"
#include "platform/physics/map_loader.h"

// LoadNextMap finds the flags through this pointer, so another finder can be put in; the process
// reset brings this default back.
std::vector<GameMode::FlagHome> (*GameMode::FindFlags)() = &GameMode::FindFlagsOfMapBases;

namespace {

// The round lengths outlive rooms and scenes; only a fresh process starts them at 300.
const ProcessReset kReset([] {
    GM_CTF::TotalRoundTime = GM_DM::TotalRoundTime = GM_TDM::TotalRoundTime =
        GM_Psycho::TotalRoundTime = GM_PUBG::TotalRoundTime = 300;
    GameMode::FindFlags = &GameMode::FindFlagsOfMapBases;
    GM_PUBG::s_ZonePace = 1;
});

const net::Hashtable* RoomTable() {
    return RoomProps::CurrentRoomProperties();
}

}  // namespace

void GameMode::Awake() {
    net::Network::SetMessageQueueRunning(true);
    net::Network::SetAutomaticallySyncScene(true);
    GameProps::m_LastMapName = engine::SceneManager::ActiveSceneName();
}

void GameMode::GameModeUpdate() {
    // The modes sit on one object and each gets its own Update. Only the selected one may judge
    // the round, since another would apply its own rule and could reset a round that is still
    // running.
    if (GameModeManager::CurrentGamemode() != this) return;
    // Time ran out while the stamp is still set. The master's own write of "ST" = -1 ends
    // this at once, so the reset runs once per round end.
    if (IsRoundFinished() && HasRoundStarted()) LoadNextMap();
}

bool GameMode::HasRoundStarted() const {
    const net::Hashtable* props = RoomTable();
    if (!props) return false;
    std::optional<double> start = RoomProperty::StartTime.Read(*props);
    // A missing stamp and the -1 of a reset both mean that no round is running.
    return start && *start > 0;
}

void GameMode::SetRoundStartTime() {
    // Timed modes come here before every spawn. A stamp already set must stay, or each respawn
    // would restart the clock and wipe the scores in mid-round.
    if (HasRoundStarted()) return;
    net::Hashtable props;
    RoomProperty::StartTime.Write(props, net::Network::Time());
    RoomProperty::BlueScore.Write(props, 0);
    RoomProperty::RedScore.Write(props, 0);
    net::Network::GetClient().SetRoomProperties(props);
}

void GameMode::LoadNextMap() {
    if (!net::Network::IsMasterClient()) return;
    const net::Hashtable* props = RoomTable();
    if (!props) return;
    // Map, mode and length stay, each with the type it has.
    net::Hashtable reset;
    for (const char* key :
         {RoomProperty::Map.Name(), RoomProperty::Mode.Name(), RoomProperty::RoundTime.Name()})
        if (const net::Value* v = props->Find(key)) reset.Set(key, *v);
    // -1 fails the "later than 0" test, so the next SetRoundStartTime goes through. The side
    // scores are zeroed there, not here.
    RoomProperty::StartTime.Write(reset, -1.0);
    RoomProperty::RoomLevel.Write(reset, -1.0f);
    net::Network::GetClient().SetRoomProperties(reset);

    if (GetGamemodeType() != GameType::Flags) return;
    std::vector<FlagHome> flags = FindFlags ? FindFlags() : std::vector<FlagHome>{};
    // A finder put in through FindFlags may return more; only the first two are sent home.
    if (flags.size() > 2) flags.resize(2);
    for (const FlagHome& flag : flags)
        if (flag.view) flag.view->RPC("OnDrop", net::RpcTarget::AllBufferedLatest, flag.home);
}

int GameMode::GetTeamScore(Team team) const {
    const net::Hashtable* props = RoomTable();
    if (!props || (team != Team::Red && team != Team::Blue)) return 0;
    // None has left above with 0, so whatever is not red here is blue.
    const RoomKey<int32_t>& key =
        team == Team::Red ? RoomProperty::RedScore : RoomProperty::BlueScore;
    return key.Read(*props).value_or(0);
}

void GameMode::IncreaseTeamScore(Team team) {
    const net::Hashtable* props = RoomTable();
    if (!props || (team != Team::Red && team != Team::Blue)) return;
    const RoomKey<int32_t>& key =
        team == Team::Red ? RoomProperty::RedScore : RoomProperty::BlueScore;
    // Victims' clients score at once: a compare-and-set that retries, so no point is lost.
    PropertyCounter::Raise(0, key.Name(), 1);
}

// Works on the caller's static through the reference, so the new length holds for the whole class.
// A "WT" of 600 is taken; 0.5 or 20000 (the limit is 14400) leaves the old length in place.
// Without a room nothing is stamped or enabled.
void GameMode::TimedSetup(float& totalRoundTime) {
    const net::Hashtable* props = RoomTable();
    if (!props) return;
    if (std::optional<float> length = RoomProperty::RoundTime.Read(*props)) {
        // Any peer can write "WT"; a NaN would keep every round of this class running.
        if (std::isfinite(*length) && *length >= kMinRoundTime && *length <= kMaxRoundTime)
            totalRoundTime = *length;
        else
            engine::Log::Warning("Ignoring the room's round length " + std::to_string(*length) +
                                 ": not between " + std::to_string(int(kMinRoundTime)) + " and " +
                                 std::to_string(int(kMaxRoundTime)) + " seconds");
    }
    SetRoundStartTime();
    SetEnabled(true);
}

// No room and no stamp count as finished too, which is why GameModeUpdate also asks
// HasRoundStarted before it resets anything.
bool GameMode::IsTimedRoundFinished(float totalRoundTime) const {
    const net::Hashtable* props = RoomTable();
    if (!props) return true;
    std::optional<double> start = RoomProperty::StartTime.Read(*props);
    if (!start || !(*start > 0)) return true;
    const double d = net::Network::Time() - *start;
    // With a stamp of 1000 and a length of 300, the round runs at 1000.5 and at 1299, and is
    // finished from 1300 on.
    return d <= 0 || d >= totalRoundTime;
}

engine::Transform* GameMode::PickRandom(const std::vector<engine::Transform*>& points) {
    if (points.empty()) {
        engine::Log::Error("No spawn point in this scene for the mode");
        return nullptr;
    }
    // Relies on the range leaving out its upper end: 4 points give the indexes 0 to 3.
    return points[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(points.size())))];
}

// Gives red before blue. A base or flag the scene lacks is skipped, so the list can be shorter
// than two, and an entry's view can be null; LoadNextMap checks for that.
std::vector<GameMode::FlagHome> GameMode::FindFlagsOfMapBases() {
    std::vector<FlagHome> flags;
    const physics::MapData* map = engine::MapLoader::Current();
    for (const char* base : {MapScenes::kRedFlagBase, MapScenes::kBlueFlagBase}) {
        engine::GameObject* baseObject = engine::GameObject::Find(base);
        if (!baseObject) continue;
        engine::Transform* flag = baseObject->transform().Find(MapScenes::kFlag);
        if (!flag) continue;
        FlagHome home;
        home.view = flag->gameObject().GetComponent<net::NetworkView>();
        // Where the map puts the flag, not where a carrier may have taken it.
        const physics::MapObject* data =
            map ? map->Find(std::string(base) + "/" + MapScenes::kFlag) : nullptr;
        // The map data holds the flag's position relative to its base, so the base's transform
        // turns it into a world position. Without map data the flag's present world position has
        // to do.
        home.home = data ? baseObject->transform().TransformPoint(
                               {data->position.x, data->position.y, data->position.z})
                         : flag->Position();
        flags.push_back(home);
    }
    return flags;
}
