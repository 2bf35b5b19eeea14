/*
 * Moves the player profile between the preference store and the live state. Balances and box and
 * key counters exist twice, as live values and inside the profile: Load copies them out of the
 * profile, and Save copies them back before writing the JSON. A missing or unreadable profile
 * leads to LoadDefaultPlayer, which builds a new one and saves it. The weapon catalogue and the
 * tuning values must be filled before Load, since list lengths, default weapons and starting
 * balances come from them.
 */
#include "core/InventoryController.h"

#include <charconv>

#include "core/GameProps.h"
#include "core/ProcessReset.h"
#include "core/TextParse.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/store/prefs.h"

namespace {

const ProcessReset kReset([] { InventoryController::Reset(); });

// Clears m_IsSaving however the save ends, so one failure cannot block every later save.
struct SavingFlag {
    bool& flag;
    explicit SavingFlag(bool& f) : flag(f) { flag = true; }
    ~SavingFlag() { flag = false; }
};

// Reads one counter and gives 0 for a piece that is missing, empty, too large for int or not
// wholly a number: "7" gives 7, "7x" gives 0.
int CounterPiece(const std::vector<std::string>& pieces, std::size_t index) {
    if (index >= pieces.size()) return 0;
    const std::string_view piece = TextParse::Trim(pieces[index]);
    int value = 0;
    auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc() && ptr == piece.data() + piece.size() ? value : 0;
}

// Only lengthens: an absent list stays absent, and a list that is long enough is left as it is.
template <typename T>
void PadTo(std::optional<std::vector<T>>& list, std::size_t size, const T& fill) {
    if (list && list->size() < size) list->resize(size, fill);
}

}  // namespace

void InventoryController::Save() {
    if (m_IsSaving || !m_PlayerData) return;
    SavingFlag saving(m_IsSaving);

    PlayerData& p = *m_PlayerData;
    p.m_CoinsCount = CoinBalance;
    p.m_GemsCount = GemBalance;
    p.m_PlayerXP = XPBalance;
    p.m_BoosterMP = m_BoosterMP;
    // The order is part of the stored format: Load reads positions 0 to 2 as boxes and 3 to 5 as
    // keys, so both places must change together.
    p.m_Loots = GameProps::ListToString(std::vector<int>{m_CommonBox, m_EpicBox, m_LegendaryBox,
                                                         m_CommonKey, m_EpicKey, m_LegendaryKey});
    if (GameProps::IsStringOnlySpaces(p.m_PlayerName)) p.m_PlayerName = "Player";

    store::Prefs::SetString(kSaveKey, p.ToJsonText());
    store::Prefs::Save();
}

void InventoryController::RepairLists(PlayerData& p) {
    // A list shorter than what indexes it would crash the shop and the loadout later.
    const std::size_t weapons =
        std::max<std::size_t>(kWeaponCount, static_cast<std::size_t>(m_Weapons.size()));
    // An absent upgrade list becomes an empty one so that it can be filled; PadTo alone would
    // leave it absent.
    if (!p.m_WeaponUpgrades) p.m_WeaponUpgrades.emplace();
    // A list of 37 entries grows to 47 here. An empty one grows to 10, and the padding that
    // follows takes it the rest of the way.
    if (p.m_WeaponUpgrades->size() != static_cast<std::size_t>(kWeaponCount)) {
        // Older profiles knew ten fewer weapons.
        p.m_WeaponUpgrades->resize(p.m_WeaponUpgrades->size() + 10, 0);
    }
    PadTo(p.m_WeaponUpgrades, weapons, 0);

    // Missing slots take the default of the same slot. A list of two keeps slots 0 and 1, and slot
    // 2 gets m_DefaultWeapons[2], or -1 when the defaults are shorter.
    if (p.m_WeaponIDs && p.m_WeaponIDs->size() < static_cast<std::size_t>(WeaponType::Count)) {
        for (std::size_t i = p.m_WeaponIDs->size(); i < static_cast<std::size_t>(WeaponType::Count);
             ++i) {
            p.m_WeaponIDs->push_back(i < m_DefaultWeapons.size() ? m_DefaultWeapons[i] : -1);
        }
    }
    PadTo(p.m_CurrentCostums, 3, -1);
    PadTo(p.BoostActivateTime, static_cast<std::size_t>(kBoostCount), std::string());
    PadTo(p.m_AchievmentStats, static_cast<std::size_t>(AchievementType::Count), 0);
}

void InventoryController::Load() {
    bool loaded = false;
    while (store::Prefs::HasKey(kSaveKey)) {
        std::optional<PlayerData> parsed =
            PlayerData::FromJsonText(store::Prefs::GetString(kSaveKey));
        if (!parsed) {
            engine::Log::Warning("The stored profile cannot be read; starting a new one");
            // Removing the key makes the loop test fail on the next pass, which leads to the
            // default profile; without it the same text would be parsed forever.
            store::Prefs::DeleteKey(kSaveKey);
            continue;
        }
        m_PlayerData = std::move(parsed);
        loaded = true;
        break;
    }
    if (!loaded) {
        LoadDefaultPlayer();
        return;
    }

    PlayerData& p = *m_PlayerData;
    if (p.m_PlayerName && GameProps::IsStringOnlySpaces(p.m_PlayerName)) p.m_PlayerName = "Player";
    RepairLists(p);

    CoinBalance = p.m_CoinsCount;
    GemBalance = p.m_GemsCount;
    XPBalance = p.m_PlayerXP;

    // Gives the split below six pieces to read even when the profile has no counters.
    if (!p.m_Loots || p.m_Loots->empty()) p.m_Loots = "0,0,0,0,0,0";
    const std::vector<std::string> pieces = GameProps::StringToStringList(*p.m_Loots);
    m_CommonBox = CounterPiece(pieces, 0);
    m_EpicBox = CounterPiece(pieces, 1);
    m_LegendaryBox = CounterPiece(pieces, 2);
    m_CommonKey = CounterPiece(pieces, 3);
    m_EpicKey = CounterPiece(pieces, 4);
    m_LegendaryKey = CounterPiece(pieces, 5);

    // Runs until the marker is stored, then later loads skip it. The mission is dropped from the
    // profile in memory, and the next Save writes that out.
    if (store::Prefs::GetInt(kCleanKey, 0) != kCleanMarker) {
        store::Prefs::SetInt(kCleanKey, kCleanMarker);
        p.m_DailyMission.reset();
        engine::Log::Warning("Cleaning Daily Missions");
    }

    m_BoosterMP = p.m_BoosterMP;
}

void InventoryController::LoadDefaultPlayer() {
    PlayerData p;
    p.m_DailyBonusCount = 0;
    p.m_PlayerSkinID = 0;
    // The starting weapons are both carried and owned, just as skin 0 below is both worn and
    // owned.
    p.m_WeaponIDs = m_DefaultWeapons;
    p.m_BoughtWeapons = m_DefaultWeapons;
    p.m_WeaponUpgrades = std::vector<int>(
        std::max<std::size_t>(kWeaponCount, static_cast<std::size_t>(m_Weapons.size())), 0);
    p.m_BoughtSkins = std::vector<int>{0};
    p.m_PlayerName = "Player";
    p.m_GemsCount = _DefGems;
    p.m_CoinsCount = _DefCoins;
    p.m_PlayerXP = _DefXP;
    p.m_CurrentCostums = std::vector<int>{-1, -1, -1};
    p.m_HeadGear.emplace();
    p.m_BodyGear.emplace();
    p.m_FootGear.emplace();
    p.m_Loots = "0,0,0,0,0,0";
    p.m_IsSFX = true;
    p.m_IsMusic = true;
    p.m_IsRightHand = true;
    p.m_IsTouchInput = engine::Device::TouchSupported();
    p.m_Sensitivity = 2.0f;
    p.m_IncomeBoosterTime = "";
    p.m_BoosterMP = 0;
    m_PlayerData = std::move(p);

    m_CommonBox = m_EpicBox = m_LegendaryBox = 0;
    m_CommonKey = m_EpicKey = m_LegendaryKey = 0;
    // The live balances must be set before Save, because Save copies them over the profile; values
    // left from before would otherwise replace the defaults.
    CoinBalance = m_PlayerData->m_CoinsCount;
    GemBalance = m_PlayerData->m_GemsCount;
    XPBalance = m_PlayerData->m_PlayerXP;
    m_BoosterMP = m_PlayerData->m_BoosterMP;
    Save();
}

// Counts the thresholds reached, so their order does not matter. With thresholds 0, 100 and 300,
// an XP of 150 gives level 2; an empty list gives 0.
int InventoryController::GetPlayerLevel() {
    int level = 0;
    for (int threshold : m_LevelValues) {
        if (XPBalance >= threshold) ++level;
    }
    return level;
}

// Assigns whole values in place, so the public references stay bound to the same members. The
// profile in the preference store is not touched.
void InventoryController::Reset() {
    s_Live = InventoryLiveState{};
    s_Catalogues = InventoryCatalogues{};
    s_Tuning = TuningValues{};
}
