/*
 * Stores the player profile as JSON and reads it back. ToJson writes the fields one by one under
 * fixed keys, and FromJson starts from a default record and lets the Read overloads replace only
 * the fields whose value has the expected type, so a damaged entry costs that entry and not the
 * whole profile. Nested missions and ad counters go through the free ToJson and FromJson
 * functions. The getters create missing lists on demand, which changes what the next save writes.
 * A new field needs a line in both directions under the same key.
 */
#include "core/PlayerData.h"

#include <charconv>
#include <cmath>

#include "core/GameProps.h"

using nlohmann::ordered_json;

namespace {

// Floats go out in their shortest form (2.0, not 2.0000000298...); NaN and infinities
// would make the text unreadable, so they are written as null and read back as absent.
ordered_json FloatValue(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[32];
    // The shortest float text is parsed again as a double, because JSON numbers are dumped as
    // doubles: 0.1f gives "0.1" and is saved as 0.1, not 0.10000000149.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    double shortest = value;
    if (ec == std::errc()) std::from_chars(buf, end, shortest);
    return shortest;
}

// Keeps "absent" apart from "empty": a missing list becomes null, while an existing empty one
// becomes [].
template <typename T>
ordered_json Optional(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// Gives null when the key is missing. The pointer refers into the given JSON value, so it must not
// outlive it.
const ordered_json* Find(const ordered_json& json, const char* key) {
    auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

// Only a whole number in int range counts; anything else leaves the caller's value.
bool AsInt(const ordered_json& v, int& out) {
    if (!v.is_number_integer()) return false;
    const long long n = v.get<long long>();
    // The range is checked on the wide value before narrowing: 2147483648 is refused instead of
    // wrapping to a negative int. A number written as 3.0 is parsed as a float and already failed
    // the test above.
    if (n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int>(n);
    return true;
}

// AsInt writes only on success, so a missing or unsuitable entry leaves the current value
// standing.
void Read(const ordered_json& json, const char* key, int& out) {
    const ordered_json* v = Find(json, key);
    if (v) AsInt(*v, out);
}

void Read(const ordered_json& json, const char* key, float& out) {
    const ordered_json* v = Find(json, key);
    // Whole numbers are accepted too, so a stored 2 reads as 2.0f. The null that FloatValue writes
    // for NaN is not a number and keeps the default.
    if (v && v->is_number()) out = v->get<float>();
}

void Read(const ordered_json& json, const char* key, bool& out) {
    const ordered_json* v = Find(json, key);
    // Only true and false count; a stored 0 or 1 is not converted.
    if (v && v->is_boolean()) out = v->get<bool>();
}

void Read(const ordered_json& json, const char* key, std::string& out) {
    const ordered_json* v = Find(json, key);
    if (v && v->is_string()) out = v->get<std::string>();
}

// For optional members null is a real value meaning absent and clears the member, whereas a
// missing key or another type leaves it alone.
void Read(const ordered_json& json, const char* key, std::optional<std::string>& out) {
    const ordered_json* v = Find(json, key);
    if (!v) return;
    if (v->is_null()) out.reset();
    if (v->is_string()) out = v->get<std::string>();
}

void Read(const ordered_json& json, const char* key, MoneyType& out) {
    // Seeded with the current value, so that a missing or mistyped key casts back to the same
    // currency.
    int n = static_cast<int>(out);
    Read(json, key, n);
    out = static_cast<MoneyType>(n);
}

// A list is taken whole or not at all: null clears it, and any entry `element` cannot
// read keeps the list that was there.
template <typename T, typename Element>
void ReadList(const ordered_json& json, const char* key, std::optional<std::vector<T>>& out,
              Element element) {
    const ordered_json* v = Find(json, key);
    if (!v) return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    if (!v->is_array()) return;
    std::vector<T> list;
    for (const auto& e : *v) {
        T item{};
        // Entries collect in a local list, so leaving halfway does not touch the output: with [3,
        // 4.5] the second entry fails AsInt and neither number is taken.
        if (!element(e, item)) return;
        list.push_back(std::move(item));
    }
    out = std::move(list);
}

void Read(const ordered_json& json, const char* key, std::optional<std::vector<int>>& out) {
    ReadList(json, key, out, AsInt);
}

void Read(const ordered_json& json, const char* key, std::optional<std::vector<std::string>>& out) {
    ReadList(json, key, out, [](const ordered_json& e, std::string& item) {
        if (e.is_string()) item = e.get<std::string>();
        // A null entry is accepted and becomes an empty string, which keeps the later entries at
        // their indexes: ["a", null, "b"] gives three items.
        return e.is_null() || e.is_string();
    });
}

void Read(const ordered_json& json, const char* key, std::optional<VideoAds>& out) {
    const ordered_json* v = Find(json, key);
    if (!v) return;
    if (v->is_null()) out.reset();
    if (!v->is_object()) return;
    // Filled from a fresh object, so keys missing from the stored one get VideoAds defaults rather
    // than values left from the previous content.
    VideoAds ads;
    FromJson(*v, ads);
    out = ads;
}

void Read(const ordered_json& json, const char* key,
          std::optional<std::vector<DailyMission>>& out) {
    ReadList(json, key, out, [](const ordered_json& e, DailyMission& slot) {
        if (e.is_object()) FromJson(e, slot);
        // A null slot stays as a default DailyMission and holds its position; any other non-object
        // entry makes ReadList drop the whole new list.
        return e.is_object() || e.is_null();
    });
}

}  // namespace

ordered_json ToJson(const Mission& m) {
    ordered_json j = ordered_json::object();
    j["m_Class"] = m.m_Class;
    j["ID"] = m.ID;
    j["m_CompleteAmount"] = FloatValue(m.m_CompleteAmount);
    j["Type"] = m.Type;
    j["m_CooldownTime"] = FloatValue(m.m_CooldownTime);
    // Stored as the enum's number, so renumbering MoneyType would change the meaning of saved
    // missions.
    j["m_RewardType"] = static_cast<int>(m.m_RewardType);
    j["m_RewardAmount"] = m.m_RewardAmount;
    j["m_Description"] = m.m_Description;
    j["m_IsSingleRound"] = m.m_IsSingleRound;
    return j;
}

ordered_json ToJson(const DailyMission& d) {
    ordered_json j = ordered_json::object();
    // A slot without a mission still writes the key, with null, and FromJson turns that null back
    // into an empty slot.
    j["CurrentMission"] = d.CurrentMission ? ToJson(*d.CurrentMission) : ordered_json(nullptr);
    j["m_CompleteAmount"] = FloatValue(d.m_CompleteAmount);
    j["m_CompleteTime"] = d.m_CompleteTime;
    return j;
}

ordered_json ToJson(const VideoAds& a) {
    ordered_json j = ordered_json::object();
    j["m_Count"] = a.m_Count;
    j["m_Time"] = a.m_Time;
    return j;
}

// Updates the given mission in place: fields whose keys are missing or unsuitable keep what the
// caller had in them.
void FromJson(const ordered_json& j, Mission& m) {
    Read(j, "m_Class", m.m_Class);
    Read(j, "ID", m.ID);
    Read(j, "m_CompleteAmount", m.m_CompleteAmount);
    Read(j, "Type", m.Type);
    Read(j, "m_CooldownTime", m.m_CooldownTime);
    Read(j, "m_RewardType", m.m_RewardType);
    Read(j, "m_RewardAmount", m.m_RewardAmount);
    Read(j, "m_Description", m.m_Description);
    Read(j, "m_IsSingleRound", m.m_IsSingleRound);
}

void FromJson(const ordered_json& j, DailyMission& d) {
    if (const ordered_json* v = Find(j, "CurrentMission")) {
        if (v->is_null()) d.CurrentMission.reset();
        if (v->is_object()) {
            // The nested mission is replaced as a whole, so nothing of the slot's earlier mission
            // remains when some of its keys are missing.
            Mission m;
            FromJson(*v, m);
            d.CurrentMission = m;
        }
    }
    Read(j, "m_CompleteAmount", d.m_CompleteAmount);
    Read(j, "m_CompleteTime", d.m_CompleteTime);
}

void FromJson(const ordered_json& j, VideoAds& a) {
    Read(j, "m_Count", a.m_Count);
    Read(j, "m_Time", a.m_Time);
}

// Calling this on a profile without the list changes the profile: the member goes from absent to
// empty, is saved as [] instead of null, and no longer compares equal to a fresh record. The body
// and foot versions do the same.
std::vector<int>& PlayerData::GetHeadGear() {
    if (!m_HeadGear) m_HeadGear.emplace();
    return *m_HeadGear;
}

std::vector<int>& PlayerData::GetBodyGear() {
    if (!m_BodyGear) m_BodyGear.emplace();
    return *m_BodyGear;
}

std::vector<int>& PlayerData::GetFootGear() {
    if (!m_FootGear) m_FootGear.emplace();
    return *m_FootGear;
}

std::vector<int>& PlayerData::GetPlayerStats() {
    if (!m_AchievmentStats) {
        // One zero per achievement type, so a type's number can serve as the index. The size is
        // set only at creation; a list loaded from JSON keeps its stored length.
        m_AchievmentStats.emplace(static_cast<std::size_t>(AchievementType::Count), 0);
    }
    return *m_AchievmentStats;
}

std::vector<std::string>& PlayerData::GetBoostActivateTime() {
    // Creates six empty strings, so slots 0 to 5 exist before any time has been stored.
    if (!BoostActivateTime) BoostActivateTime.emplace(6);
    return *BoostActivateTime;
}

std::vector<int>& PlayerData::GetCurrentCostums() {
    // Three slots, each starting at -1 rather than at 0, which would be a valid index.
    if (!m_CurrentCostums) m_CurrentCostums = std::vector<int>{-1, -1, -1};
    return *m_CurrentCostums;
}

// The ordered JSON type keeps insertion order, so the order of these statements is the key order
// of the saved text. Absent members are written as null instead of being left out, so every save
// has the same set of keys.
ordered_json PlayerData::ToJson() const {
    ordered_json j = ordered_json::object();
    j["m_Loots"] = Optional(m_Loots);
    j["m_HasPlayedTutorial"] = m_HasPlayedTutorial;
    j["m_FlagID"] = m_FlagID;
    j["m_MonthlyReward"] = m_MonthlyReward;
    j["m_MonthlyPoints"] = m_MonthlyPoints;
    j["m_CurrentDate"] = m_CurrentDate;
    j["m_WeeklyReward"] = m_WeeklyReward;
    j["m_WeeklyPoints"] = m_WeeklyPoints;
    j["m_WeaponIDs"] = Optional(m_WeaponIDs);
    j["m_BoughtWeapons"] = Optional(m_BoughtWeapons);
    j["m_WeaponUpgrades"] = Optional(m_WeaponUpgrades);
    j["m_PlayerSkinID"] = m_PlayerSkinID;
    j["m_BoughtSkins"] = Optional(m_BoughtSkins);
    j["m_HeadGear"] = Optional(m_HeadGear);
    j["m_BodyGear"] = Optional(m_BodyGear);
    j["m_FootGear"] = Optional(m_FootGear);
    j["m_CurrentCostums"] = Optional(m_CurrentCostums);
    j["m_GemsCount"] = m_GemsCount;
    j["m_CoinsCount"] = m_CoinsCount;
    j["m_PlayerName"] = Optional(m_PlayerName);
    j["m_IsSFX"] = m_IsSFX;
    j["m_IsMusic"] = m_IsMusic;
    j["m_IsRightHand"] = m_IsRightHand;
    j["m_IsTouchInput"] = m_IsTouchInput;
    j["m_Sensitivity"] = FloatValue(m_Sensitivity);
    j["m_PlayerXP"] = m_PlayerXP;
    // The leading :: is needed because the member ToJson hides the free functions of that name
    // inside this class.
    j["m_VideoAdMainMenu"] = m_VideoAdMainMenu ? ::ToJson(*m_VideoAdMainMenu) : nullptr;
    j["m_VideoAdShopMenu"] = m_VideoAdShopMenu ? ::ToJson(*m_VideoAdShopMenu) : nullptr;
    j["m_VideoAdIAPMenu"] = m_VideoAdIAPMenu ? ::ToJson(*m_VideoAdIAPMenu) : nullptr;
    j["m_LastFortunePlayedDate"] = Optional(m_LastFortunePlayedDate);
    j["m_LastPlayedDate"] = Optional(m_LastPlayedDate);
    j["m_DailyBonusCount"] = m_DailyBonusCount;
    j["BoostActivateTime"] = Optional(BoostActivateTime);
    j["m_IncomeBoosterTime"] = m_IncomeBoosterTime;
    j["m_BoosterMP"] = m_BoosterMP;
    j["m_AchievmentStats"] = Optional(m_AchievmentStats);
    // Written by hand because the slots are structs that must each pass through the free ToJson.
    // An absent list becomes null and an empty one [], the distinction ReadList restores.
    if (m_DailyMission) {
        ordered_json slots = ordered_json::array();
        for (const DailyMission& slot : *m_DailyMission) slots.push_back(::ToJson(slot));
        j["m_DailyMission"] = std::move(slots);
    } else {
        j["m_DailyMission"] = nullptr;
    }
    j["m_NewItemsFromLoot"] = m_NewItemsFromLoot;
    j["m_FreeLootOffer"] = m_FreeLootOffer;
    return j;
}

std::string PlayerData::ToJsonText() const {
    // A name with broken UTF-8 must not make the save fail.
    return ToJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

PlayerData PlayerData::FromJson(const ordered_json& j) {
    // The defaults of a new record are the fallback for each key below, so text that lacks
    // m_FlagID loads as 218 and text that lacks m_FreeLootOffer as 1.
    PlayerData p;
    Read(j, "m_Loots", p.m_Loots);
    Read(j, "m_HasPlayedTutorial", p.m_HasPlayedTutorial);
    Read(j, "m_FlagID", p.m_FlagID);
    Read(j, "m_MonthlyReward", p.m_MonthlyReward);
    Read(j, "m_MonthlyPoints", p.m_MonthlyPoints);
    Read(j, "m_CurrentDate", p.m_CurrentDate);
    Read(j, "m_WeeklyReward", p.m_WeeklyReward);
    Read(j, "m_WeeklyPoints", p.m_WeeklyPoints);
    Read(j, "m_WeaponIDs", p.m_WeaponIDs);
    Read(j, "m_BoughtWeapons", p.m_BoughtWeapons);
    Read(j, "m_WeaponUpgrades", p.m_WeaponUpgrades);
    Read(j, "m_PlayerSkinID", p.m_PlayerSkinID);
    Read(j, "m_BoughtSkins", p.m_BoughtSkins);
    Read(j, "m_HeadGear", p.m_HeadGear);
    Read(j, "m_BodyGear", p.m_BodyGear);
    Read(j, "m_FootGear", p.m_FootGear);
    Read(j, "m_CurrentCostums", p.m_CurrentCostums);
    Read(j, "m_GemsCount", p.m_GemsCount);
    Read(j, "m_CoinsCount", p.m_CoinsCount);
    Read(j, "m_PlayerName", p.m_PlayerName);
    Read(j, "m_IsSFX", p.m_IsSFX);
    Read(j, "m_IsMusic", p.m_IsMusic);
    Read(j, "m_IsRightHand", p.m_IsRightHand);
    Read(j, "m_IsTouchInput", p.m_IsTouchInput);
    Read(j, "m_Sensitivity", p.m_Sensitivity);
    Read(j, "m_PlayerXP", p.m_PlayerXP);
    Read(j, "m_VideoAdMainMenu", p.m_VideoAdMainMenu);
    Read(j, "m_VideoAdShopMenu", p.m_VideoAdShopMenu);
    Read(j, "m_VideoAdIAPMenu", p.m_VideoAdIAPMenu);
    Read(j, "m_LastFortunePlayedDate", p.m_LastFortunePlayedDate);
    Read(j, "m_LastPlayedDate", p.m_LastPlayedDate);
    Read(j, "m_DailyBonusCount", p.m_DailyBonusCount);
    Read(j, "BoostActivateTime", p.BoostActivateTime);
    Read(j, "m_IncomeBoosterTime", p.m_IncomeBoosterTime);
    Read(j, "m_BoosterMP", p.m_BoosterMP);
    Read(j, "m_AchievmentStats", p.m_AchievmentStats);
    Read(j, "m_DailyMission", p.m_DailyMission);
    Read(j, "m_NewItemsFromLoot", p.m_NewItemsFromLoot);
    Read(j, "m_FreeLootOffer", p.m_FreeLootOffer);
    return p;
}

std::optional<PlayerData> PlayerData::FromJsonText(std::string_view text) {
    // Parsing runs without exceptions: broken or empty text yields a discarded value and so no
    // profile. An empty object {} does pass and gives a record made of defaults.
    const ordered_json j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return FromJson(j);
}
