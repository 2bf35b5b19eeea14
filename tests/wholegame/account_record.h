#pragma once
// Accounts for whole-game runs: a record as another client's updates leave it on gamehost,
// and what a client saved or gamehost stored, read back.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameProps.h"
#include "core/PlayerData.h"
#include "core/Users.h"
#include "platform/store/prefs.h"
#include "tests/wholegame/launcher.h"

namespace wholegame {

// A player who has played before: the starting weapons, skin 0, no gear, no boxes.
inline Users PlayedAccount(const std::string& id, int coins, int gems,
                           const std::string& name = "Player") {
    Users u;
    u.username = name;
    u.fbId = id;
    u.weapons = "0,1,7,3,4,8";
    u.CurrentWeapons = "0,1,7,3,4,8";
    u.skins = "0";
    u.coins = coins;
    u.gems = gems;
    u.xp = 10;
    u.CurrentSkinID = 0;
    u.CurrentCostums = "-1,-1,-1";
    u.HeadGear = "";
    u.BodyGear = "";
    u.FootGear = "";
    u.Loots = "0,0,0,0,0,0";
    u.BoosterMP = "0";
    u.Misc = "0,0,0";
    std::string upgrades;
    for (int i = 0; i < 47; ++i) upgrades += i ? ",0" : "0";
    u.upgrades = upgrades;
    return u;
}

inline std::string AccountRecord(const std::string& id, int coins, int gems,
                                 const std::string& name = "Player") {
    return PlayedAccount(id, coins, gems, name).ToJsonText();
}

// The profile the client saved, and its pending loot cards ("" for none).
struct SavedState {
    std::optional<PlayerData> profile;
    std::optional<std::string> pendingLoot;
};

inline SavedState ReadSaved(const ClientResult& c) {
    store::Prefs::Open(c.dataDir);
    SavedState s;
    s.profile = PlayerData::FromJsonText(store::Prefs::GetString("Save"));
    if (store::Prefs::HasKey("PendingLoot")) s.pendingLoot = store::Prefs::GetString("PendingLoot");
    store::Prefs::OpenInMemory();
    return s;
}

// A list or number of a stored record, which keeps them as text or as numbers.
inline std::vector<int> RecordList(const nlohmann::json& record, const char* key) {
    const auto& v = record[key];
    return GameProps::StringToList(v.is_string() ? v.get<std::string>() : v.dump());
}

inline int RecordNumber(const nlohmann::json& record, const char* key) {
    const auto& v = record[key];
    return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
}

}  // namespace wholegame
