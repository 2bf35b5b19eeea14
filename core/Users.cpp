/*
 * Moves the account record between three forms: JSON text, the Users struct and the live profile
 * with its counters in InventoryController. One field table drives both JSON directions. SetDBUser
 * has CheckImportable judge a whole record before it writes anything, and GetCurrentUserWithStats
 * goes the other way. The remaining builders make small records for one purpose, such as season
 * points or clearing a prize. Clearing leaves the prize text in the preferences, where a later
 * import recognises it and a resend finds it.
 */
#include "core/Users.h"

#include <charconv>
#include <climits>
#include <stdexcept>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/TextParse.h"
#include "core/UsersController.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/store/prefs.h"

using nlohmann::ordered_json;

namespace {

using TextField = std::optional<std::string> Users::*;
using IntField = int Users::*;

// One JSON key and the Users member behind it. Exactly one of the two member pointers is set in
// each row, and ToJson and FromJson choose the text or number path by testing `text`.
struct Field {
    const char* key;
    TextField text;
    IntField number;
};

// Key order of every body.
const Field kFields[Users::kKeyCount] = {
    {"Username", &Users::username, nullptr},
    {"FBID", &Users::fbId, nullptr},
    {"Weapons", &Users::weapons, nullptr},
    {"CurrentWeapons", &Users::CurrentWeapons, nullptr},
    {"Upgrades", &Users::upgrades, nullptr},
    {"Skins", &Users::skins, nullptr},
    {"Coins", nullptr, &Users::coins},
    {"Gems", nullptr, &Users::gems},
    {"XP", nullptr, &Users::xp},
    {"CurrentSkin", nullptr, &Users::CurrentSkinID},
    {"VideoAdMainMenuCount", nullptr, &Users::VideoAdMainMenuCount},
    {"VideoAdMainMenuTime", &Users::VideoAdMainMenuTime, nullptr},
    {"VideoAdShopMenuCount", nullptr, &Users::VideoAdShopMenuCount},
    {"VideoAdShopMenuTime", &Users::VideoAdShopMenuTime, nullptr},
    {"VideoAdIAPMenuCount", nullptr, &Users::VideoAdIAPMenuCount},
    {"VideoAdIAPMenuTime", &Users::VideoAdIAPMenuTime, nullptr},
    {"MonthlyPoints", nullptr, &Users::MonthlyPoints},
    {"MonthlyReward", &Users::MonthlyReward, nullptr},
    {"KVDInfo", &Users::KVDInfo, nullptr},
    {"WeeklyPoints", nullptr, &Users::WeeklyPoints},
    {"WeeklyReward", &Users::WeeklyReward, nullptr},
    {"CurrentCostums", &Users::CurrentCostums, nullptr},
    {"HeadGear", &Users::HeadGear, nullptr},
    {"BodyGear", &Users::BodyGear, nullptr},
    {"FootGear", &Users::FootGear, nullptr},
    {"Loots", &Users::Loots, nullptr},
    {"IncomeBoosterTime", &Users::IncomeBoosterTime, nullptr},
    {"BoosterMP", &Users::BoosterMP, nullptr},
    {"Misc", &Users::Misc, nullptr},
};

// Makes a null text and an empty one look alike. The reference may point into `value`, so it must
// not outlive the argument.
const std::string& TextOf(const std::optional<std::string>& value) {
    static const std::string empty;
    return value ? *value : empty;
}

using TextParse::ReadInt;

// A text that is not a list of integers throws std::invalid_argument, which CheckImportable
// catches to refuse the record.
std::vector<int> ListOf(const std::optional<std::string>& text) {
    return GameProps::StringToList(TextOf(text));
}

std::string StoredFBID() {
    return store::Prefs::GetString(UsersController::kFBIDKey, "");
}

// Builders work only for a signed-in player with a loaded profile.
bool CanBuild() {
    return !StoredFBID().empty() && InventoryController::m_PlayerData.has_value();
}

// The live box and key counters in their stored order.
std::string LootsText() {
    using IC = InventoryController;
    // The position alone tells which counter is meant, so this order must match the `counters`
    // array in SetDBUser.
    return GameProps::ListToString(std::vector<int>{IC::m_CommonBox, IC::m_EpicBox,
                                                    IC::m_LegendaryBox, IC::m_CommonKey,
                                                    IC::m_EpicKey, IC::m_LegendaryKey});
}

// Empty when every value is a valid index below `count` (or -1, where that means none).
std::string CheckIds(const char* key, const std::vector<int>& ids, std::size_t count,
                     bool noneAllowed) {
    // Stops at the first bad value and names it: the ids 0 and 5 against a count of 5 give
    // "Weapons holds 5, outside the 5 known". An empty list passes.
    for (int id : ids) {
        if (id == -1 && noneAllowed) continue;
        if (id < 0 || static_cast<std::size_t>(id) >= count) {
            return std::string(key) + " holds " + std::to_string(id) + ", outside the " +
                   std::to_string(count) + " known";
        }
    }
    return {};
}

void ImportVideoAds(const std::optional<std::string>& time, int count,
                    std::optional<VideoAds>& zone) {
    // A time of one character or none means the record carries no window; the zone then keeps its
    // present values, and the count is ignored too.
    if (TextOf(time).size() <= 1) return;
    if (!zone) zone.emplace();
    zone->m_Count = count;
    zone->m_Time = *time;
}

void ExportVideoAds(std::optional<VideoAds>& zone, int& count, std::optional<std::string>& time) {
    // Exporting creates a missing zone in the profile itself, so the zone and the record agree on
    // the same starting values.
    if (!zone) zone.emplace();
    count = zone->m_Count;
    time = zone->m_Time;
}

// The fetched prize text, unless it is the one this device already paid and cleared.
std::string ImportReward(const std::optional<std::string>& fetched, const char* clearKey) {
    const std::string text = TextOf(fetched);
    // The key exists only between clearing a prize here and seeing that the server no longer holds
    // it. Without it the fetched text is taken as it is.
    if (!store::Prefs::HasKey(clearKey)) return text;
    // The key is kept on a match, because GetUserByResendingClear needs it to send the clear
    // again. Removing it here would let the next import bring the paid prize back.
    if (!text.empty() && text == store::Prefs::GetString(clearKey, "")) {
        engine::Log::Warning("A prize already paid came back with the account; not paid again");
        return "";
    }
    // The server holds another text: the clear went through, or a new prize is set.
    store::Prefs::DeleteKey(clearKey);
    return text;
}

// A record for one season: its points go to 0 and its reward to empty, and the fields of the other
// season are not set. The current balances travel with it.
std::optional<Users> ClearingRecord(bool monthly) {
    Users user;
    user.fbId = StoredFBID();
    if (monthly) {
        user.MonthlyPoints = 0;
        user.MonthlyReward = "";
    } else {
        user.WeeklyPoints = 0;
        user.WeeklyReward = "";
    }
    user.coins = InventoryController::CoinBalance;
    user.gems = InventoryController::GemBalance;
    user.xp = InventoryController::XPBalance;
    return user;
}

}  // namespace

// --- JSON ---------------------------------------------------------------------------------

ordered_json Users::ToJson() const {
    // An ordered object keeps the keys in the order of kFields.
    ordered_json json = ordered_json::object();
    for (const Field& f : kFields) {
        if (f.text) {
            const std::optional<std::string>& v = this->*f.text;
            // The key is written even when the text is unset, as null, so a null and an empty text
            // stay distinct in the body.
            json[f.key] = v ? ordered_json(*v) : ordered_json(nullptr);
        } else {
            json[f.key] = this->*f.number;
        }
    }
    return json;
}

std::string Users::ToJsonText() const {
    // A name with bytes that are not UTF-8 must not make the whole post throw.
    return ToJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// An empty result has two meanings: with `error` empty the record was null, with `error` set it
// was malformed. Callers must look at both.
std::optional<Users> Users::FromJson(const ordered_json& json, std::string& error) {
    error.clear();
    if (json.is_null()) return std::nullopt;
    if (!json.is_object()) {
        error = "account record is not an object";
        return std::nullopt;
    }
    Users user;
    for (const Field& f : kFields) {
        auto it = json.find(f.key);
        // A missing or null key leaves the default of the new Users in place, so a partial record
        // is accepted; keys outside the table are ignored.
        if (it == json.end() || it->is_null()) continue;
        if (f.text) {
            if (!it->is_string()) {
                error = std::string(f.key) + " is not a text";
                return std::nullopt;
            }
            user.*f.text = it->get<std::string>();
        } else {
            // Unsigned values are compared before any conversion to signed: 18446744073709551615
            // read as long long would turn into -1 and pass the range test. 2147483648 is refused,
            // as is a fraction such as 1.5.
            const bool fits = it->is_number_unsigned()
                                  ? it->get<unsigned long long>() <= INT_MAX
                                  : it->is_number_integer() && it->get<long long>() >= INT_MIN &&
                                        it->get<long long>() <= INT_MAX;
            if (!fits) {
                error = std::string(f.key) + " is not a 32-bit integer";
                return std::nullopt;
            }
            user.*f.number = static_cast<int>(it->get<long long>());
        }
    }
    return user;
}

std::optional<Users> Users::FromJsonText(std::string_view text, std::string& error) {
    error.clear();
    if (text.empty()) return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value instead of throwing.
    ordered_json json = ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "account record is not JSON";
        return std::nullopt;
    }
    return FromJson(json, error);
}

std::optional<std::vector<Users>> Users::ListFromJsonText(std::string_view text,
                                                          std::string& error) {
    error.clear();
    ordered_json json = ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        error = "leaderboard is not a JSON array";
        return std::nullopt;
    }
    std::vector<Users> list;
    for (const ordered_json& item : json) {
        // One malformed entry refuses the whole list, so a caller never gets a shortened
        // leaderboard. A null entry comes back without an error text, which is why one is supplied
        // below.
        std::optional<Users> user = FromJson(item, error);
        if (!user) {
            if (error.empty()) error = "leaderboard holds an empty entry";
            return std::nullopt;
        }
        list.push_back(std::move(*user));
    }
    return list;
}

// --- import -------------------------------------------------------------------------------

std::string Users::CheckImportable(const Users& u) {
    using IC = InventoryController;
    // Returns the reason for a refusal, or an empty text when the record can be imported. The
    // catalogues must be filled first: against an empty skin catalogue even CurrentSkin 0 is
    // refused.
    if (!IC::m_PlayerData) return "no profile is loaded";

    const std::pair<const char*, const std::optional<std::string>*> lists[] = {
        {"Weapons", &u.weapons},
        {"CurrentWeapons", &u.CurrentWeapons},
        {"Upgrades", &u.upgrades},
        {"Skins", &u.skins},
        {"CurrentCostums", &u.CurrentCostums},
        {"HeadGear", &u.HeadGear},
        {"BodyGear", &u.BodyGear},
        {"FootGear", &u.FootGear},
    };
    // Tries each list once so that the ListOf calls further down, and those in SetDBUser, no
    // longer meet a text that throws.
    for (const auto& [key, text] : lists) {
        try {
            (void)ListOf(*text);
        } catch (const std::invalid_argument&) {
            return std::string(key) + " is not a list of integers";
        }
    }

    const std::size_t weapons = IC::m_Weapons.size();
    const std::size_t skins = IC::m_Skins.size();
    std::string why = CheckIds("Weapons", ListOf(u.weapons), weapons, false);
    const std::vector<int> loadout = ListOf(u.CurrentWeapons);
    // The loadout has one position per weapon type, so a short list is refused instead of padded.
    // An empty position is written as -1, which the id check below allows here but not in the list
    // of owned weapons.
    if (why.empty() && loadout.size() < static_cast<std::size_t>(WeaponType::Count)) {
        why = "CurrentWeapons holds fewer than " +
              std::to_string(static_cast<int>(WeaponType::Count)) + " slots";
    }
    if (why.empty()) why = CheckIds("CurrentWeapons", loadout, weapons, true);
    // These are levels, not weapon ids, so the limit is the number of levels. The length is not
    // checked, since SetDBUser extends a short list.
    if (why.empty()) why = CheckIds("Upgrades", ListOf(u.upgrades), Weapon::kLevelCount, false);
    if (why.empty()) why = CheckIds("Skins", ListOf(u.skins), skins, false);
    if (why.empty()) why = CheckIds("CurrentSkin", {u.CurrentSkinID}, skins, false);
    if (why.empty()) why = CheckIds("HeadGear", ListOf(u.HeadGear), IC::m_HeadGears.size(), false);
    if (why.empty()) why = CheckIds("BodyGear", ListOf(u.BodyGear), IC::m_BodyGears.size(), false);
    if (why.empty()) why = CheckIds("FootGear", ListOf(u.FootGear), IC::m_FootGears.size(), false);
    if (why.empty()) {
        const std::vector<int> costumes = ListOf(u.CurrentCostums);
        const std::size_t slots[] = {IC::m_HeadGears.size(), IC::m_BodyGears.size(),
                                     IC::m_FootGears.size()};
        // The position picks the catalogue: 0 is head, 1 body, 2 foot. With "4,-1,0" the 4 must be
        // a known head gear, the body has none and the 0 must be a known foot gear.
        for (std::size_t i = 0; i < costumes.size() && i < 3 && why.empty(); ++i) {
            why = CheckIds("CurrentCostums", {costumes[i]}, slots[i], true);
        }
    }
    if (!why.empty()) return why;

    if (!TextOf(u.Loots).empty()) {
        const std::vector<std::string> parts = GameProps::StringToStringList(*u.Loots);
        // SetDBUser indexes six entries and ignores the results of ReadInt, so both the number of
        // entries and their form must be settled here.
        if (parts.size() < 6) return "Loots holds fewer than six counters";
        for (std::size_t i = 0; i < 6; ++i) {
            int n = 0;
            if (!ReadInt(parts[i], n)) return "Loots holds a counter that is not an integer";
        }
    }
    int n = 0;
    // An empty text is fine and is imported as 0.
    if (!TextOf(u.BoosterMP).empty() && !ReadInt(*u.BoosterMP, n)) {
        return "BoosterMP is not an integer";
    }
    // Only the first number of Misc is used, the 1 of "1,0,0"; the rest is not examined.
    if (!TextOf(u.Misc).empty() && !ReadInt(GameProps::StringToStringList(*u.Misc).front(), n)) {
        return "Misc does not start with an integer";
    }
    return {};
}

bool InventoryController::SetDBUser(const Users& u) {
    using IC = InventoryController;
    // Runs before the first assignment, so a refused record leaves balances, profile and counters
    // as they were. It also establishes that a profile is loaded, which the dereference below
    // relies on.
    if (const std::string why = Users::CheckImportable(u); !why.empty()) {
        engine::Log::Error("Account record refused: " + why);
        return false;
    }
    PlayerData& p = *IC::m_PlayerData;

    IC::CoinBalance = u.coins;
    IC::GemBalance = u.gems;
    IC::XPBalance = u.xp;

    std::vector<int> upgrades = ListOf(u.upgrades);
    // Records of older clients knew ten fewer weapons.
    if (upgrades.size() != static_cast<std::size_t>(IC::kWeaponCount)) {
        // Existing levels keep their index and the added ones start at 0.
        upgrades.resize(upgrades.size() + 10, 0);
    }
    // Every weapon must have a level, or the shop and the loadout index past the end.
    const std::size_t weapons = std::max<std::size_t>(IC::kWeaponCount, IC::m_Weapons.size());
    // If 60 weapons are needed, a list of 40 becomes 50 in the step above and 60 here. A list that
    // is already longer is not cut.
    if (upgrades.size() < weapons) upgrades.resize(weapons, 0);
    p.m_WeaponUpgrades = std::move(upgrades);

    p.m_BoughtWeapons = ListOf(u.weapons);
    p.m_BoughtSkins = ListOf(u.skins);
    p.m_WeaponIDs = ListOf(u.CurrentWeapons);
    p.m_PlayerSkinID = u.CurrentSkinID;
    p.m_PlayerName = u.username;

    int booster = 0;
    // The result can be ignored: CheckImportable has already refused a text that does not parse,
    // and an empty one leaves 0.
    if (!TextOf(u.BoosterMP).empty()) ReadInt(*u.BoosterMP, booster);
    IC::m_BoosterMP = booster;
    p.m_IncomeBoosterTime = TextOf(u.IncomeBoosterTime);

    std::vector<int> costumes = ListOf(u.CurrentCostums);
    if (costumes.empty()) costumes = {-1, -1, -1};
    // A list with the single entry 5 becomes 5, -1, -1, where -1 means nothing is worn in that
    // slot.
    if (costumes.size() < 3) costumes.resize(3, -1);  // the preview reads all three slots
    p.m_CurrentCostums = std::move(costumes);
    p.m_HeadGear = ListOf(u.HeadGear);
    p.m_BodyGear = ListOf(u.BodyGear);
    p.m_FootGear = ListOf(u.FootGear);

    // A record without loot sets all six live counters to 0 instead of keeping what this device
    // had, and the same text is stored in the profile.
    p.m_Loots = TextOf(u.Loots).empty() ? std::string("0,0,0,0,0,0") : *u.Loots;
    const std::vector<std::string> loots = GameProps::StringToStringList(*p.m_Loots);
    int* counters[] = {&IC::m_CommonBox, &IC::m_EpicBox, &IC::m_LegendaryBox,
                       &IC::m_CommonKey, &IC::m_EpicKey, &IC::m_LegendaryKey};
    // Pairs entry i with counter i in the order LootsText writes them.
    for (std::size_t i = 0; i < 6; ++i) ReadInt(loots[i], *counters[i]);

    ImportVideoAds(u.VideoAdIAPMenuTime, u.VideoAdIAPMenuCount, p.m_VideoAdIAPMenu);
    ImportVideoAds(u.VideoAdMainMenuTime, u.VideoAdMainMenuCount, p.m_VideoAdMainMenu);
    ImportVideoAds(u.VideoAdShopMenuTime, u.VideoAdShopMenuCount, p.m_VideoAdShopMenu);

    // Goes through the clear keys, so a prize that was cleared on this device does not become
    // payable again when the server still returns it.
    p.m_MonthlyReward = ImportReward(u.MonthlyReward, Users::kMonthlyClearKey);
    p.m_WeeklyReward = ImportReward(u.WeeklyReward, Users::kWeeklyClearKey);

    // Unlike loot, an empty value here leaves the present m_KVDInfo alone.
    if (!TextOf(u.KVDInfo).empty()) IC::m_KVDInfo = *u.KVDInfo;

    if (!TextOf(u.Misc).empty()) {
        // GetCurrentUserWithStats writes this number first, so an offer of 1 makes the trip as
        // "1,0,0". With an empty Misc both the offer and the tutorial flag stay unchanged.
        ReadInt(GameProps::StringToStringList(*u.Misc).front(), p.m_FreeLootOffer);
        // The free box is offered only once the tutorial was played or skipped: an account
        // that opened it is past the tutorial offer, on whichever device it did so.
        if (p.m_FreeLootOffer != 1) p.m_HasPlayedTutorial = true;
    }

    // Saved once, after the last change, so no half-imported state is written by this method.
    IC::Save();
    return true;
}

// --- export and builders -------------------------------------------------------------------

Users InventoryController::GetCurrentUserWithStats() {
    using IC = InventoryController;
    Users u;
    // Taken from the running controller, while the builders below read the id stored in the
    // preferences; without a controller it is empty.
    u.fbId = UsersController::_Instance ? UsersController::_Instance->m_FBID : std::string();
    u.coins = IC::CoinBalance;
    u.gems = IC::GemBalance;
    u.xp = IC::XPBalance;
    // The season fields are fixed at 0 and empty here, not copied from the profile.
    // GetUserByMonthlyPoints and GetUserByWeeklyPoints report the real points.
    u.WeeklyPoints = 0;
    u.MonthlyPoints = 0;
    u.WeeklyReward = "";
    u.MonthlyReward = "";
    u.Loots = LootsText();
    u.BoosterMP = std::to_string(IC::m_BoosterMP);
    // Without a profile the record holds only the id, balances, loot counters and booster
    // multiplier, along with the blank season fields.
    if (!IC::m_PlayerData) return u;

    PlayerData& p = *IC::m_PlayerData;
    u.skins = GameProps::ListToString(p.m_BoughtSkins);
    u.upgrades = GameProps::ListToString(p.m_WeaponUpgrades);
    u.weapons = GameProps::ListToString(p.m_BoughtWeapons);
    u.CurrentWeapons = GameProps::ListToString(p.m_WeaponIDs);
    u.username = p.m_PlayerName;
    u.CurrentSkinID = p.m_PlayerSkinID;
    ExportVideoAds(p.m_VideoAdIAPMenu, u.VideoAdIAPMenuCount, u.VideoAdIAPMenuTime);
    ExportVideoAds(p.m_VideoAdMainMenu, u.VideoAdMainMenuCount, u.VideoAdMainMenuTime);
    ExportVideoAds(p.m_VideoAdShopMenu, u.VideoAdShopMenuCount, u.VideoAdShopMenuTime);
    u.CurrentCostums = GameProps::ListToString(p.GetCurrentCostums());
    u.HeadGear = GameProps::ListToString(p.GetHeadGear());
    u.BodyGear = GameProps::ListToString(p.GetBodyGear());
    u.FootGear = GameProps::ListToString(p.GetFootGear());
    // With no booster running the field keeps the default of a new record; on import, null and
    // empty both end as an empty time.
    if (!p.m_IncomeBoosterTime.empty()) u.IncomeBoosterTime = p.m_IncomeBoosterTime;
    u.Misc = std::to_string(p.m_FreeLootOffer) + ",0,0";
    return u;
}

// Carries only the name, id and monthly points. The result is empty when no id is stored or no
// profile is loaded.
std::optional<Users> InventoryController::GetUserByMonthlyPoints() {
    if (!CanBuild()) return std::nullopt;
    Users u;
    u.username = InventoryController::m_PlayerData->m_PlayerName;
    u.fbId = StoredFBID();
    u.MonthlyPoints = InventoryController::m_PlayerData->m_MonthlyPoints;
    return u;
}

std::optional<Users> InventoryController::GetUserByWeeklyPoints() {
    if (!CanBuild()) return std::nullopt;
    Users u;
    u.username = InventoryController::m_PlayerData->m_PlayerName;
    u.fbId = StoredFBID();
    u.WeeklyPoints = InventoryController::m_PlayerData->m_WeeklyPoints;
    return u;
}

std::optional<Users> InventoryController::GetUserByClearingMonthlyPoints() {
    if (!CanBuild()) return std::nullopt;
    PlayerData& p = *InventoryController::m_PlayerData;
    // The prize text must be stored before the profile forgets it, since ImportReward compares the
    // fetched text with it. When there is no prize, an earlier key stays untouched.
    if (!p.m_MonthlyReward.empty())
        store::Prefs::SetString(Users::kMonthlyClearKey, p.m_MonthlyReward);
    // Points earned since the season ended belong to the new season: the clear leaves them.
    p.m_MonthlyReward = "";
    // Saves the emptied reward before the record is handed out, so the profile no longer holds the
    // prize even if the post fails later.
    InventoryController::Save();
    return ClearingRecord(true);
}

std::optional<Users> InventoryController::GetUserByClearingWeeklyPoints() {
    if (!CanBuild()) return std::nullopt;
    PlayerData& p = *InventoryController::m_PlayerData;
    // Same order as the monthly clear, under a key of its own, so the two seasons can be pending
    // independently.
    if (!p.m_WeeklyReward.empty())
        store::Prefs::SetString(Users::kWeeklyClearKey, p.m_WeeklyReward);
    // Points earned since the season ended belong to the new season: the clear leaves them.
    p.m_WeeklyReward = "";
    InventoryController::Save();
    return ClearingRecord(false);
}

std::optional<Users> Users::GetUserByResendingClear(bool monthly) {
    // A remaining key means no import has yet shown the server without that prize. The record is
    // built again without changing the key or the profile, so this can be repeated.
    if (!CanBuild() || !store::Prefs::HasKey(monthly ? kMonthlyClearKey : kWeeklyClearKey)) {
        return std::nullopt;
    }
    return ClearingRecord(monthly);
}

std::optional<Users> InventoryController::GetUserByClearingKVDInfo() {
    if (!CanBuild()) return std::nullopt;
    Users u;
    u.fbId = StoredFBID();
    u.KVDInfo = "";
    // The local text is emptied as soon as the record is built, not when the server confirms it.
    // The record carries an empty text because SetDBUser would otherwise take the old one back at
    // the next import.
    InventoryController::m_KVDInfo.clear();
    InventoryController::Save();
    return u;
}

std::optional<Online> InventoryController::GetUserOnlineStatus() {
    // Reads the profile only to know that one is loaded; the record itself holds just the device
    // and account ids.
    if (!CanBuild()) return std::nullopt;
    Online online;
    online.DeviceID = engine::Device::UniqueIdentifier();
    online.fbId = StoredFBID();
    return online;
}
