/*
 * Checks that the CSV tables shipped with the game hold values the game can work with, beyond what
 * the parsers themselves insist on. SetUp reads the five files from the source tree and parses
 * them into InventoryController's static lists, which the tests then inspect; the raw texts are
 * kept for the checks on bytes and line counts. Many limits come from how a value is used
 * elsewhere, for example as an index, a byte or a divisor of time. A failure here usually calls
 * for a look at the table as well as the code.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <set>
#include <sstream>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/TableParsers.h"
#include "platform/engine/game_object.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;

// Binary mode keeps carriage returns visible to the line-end test on platforms that would
// translate them. A file that cannot be opened gives an empty string, which SetUp reports by name.
std::string ReadTable(const std::string& name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/assets/content/Vask/Data/" + name,
                     std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The weapon ids of each template group, as the weapon templates are authored.
const std::set<int> kMelee = {7, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
// An id is the row's position in Weapons.csv, counted from 0. Inserting or moving a row shifts the
// ids after it, so these sets and the two constants below must move along.
const std::set<int> kSniperType = {3, 22, 23, 24, 25, 26, 27, 28};
constexpr int kKnife = 7;
constexpr int kGrenade = 8;

class ShippedTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"Weapons.csv", "Skins.csv", "Missions.csv", "Gears.csv", "Other.csv"}) {
            texts[name] = ReadTable(name);
            // A fatal failure in SetUp keeps the test body from running, so later code may call
            // back() and index the lists without checking for a missing file.
            ASSERT_FALSE(texts[name].empty()) << name;
        }
        // Weapons come before the tuning table because CreateOtherData checks its default weapon
        // ids against the weapons already loaded. With an empty weapon list it accepts ids that do
        // not exist.
        TableParsers::CreateWeaponsFromData(texts["Weapons.csv"]);
        TableParsers::CreateSkinsFromData(texts["Skins.csv"]);
        TableParsers::CreateMissionsFromData(texts["Missions.csv"]);
        TableParsers::CreateGearsFromData(texts["Gears.csv"]);
        TableParsers::CreateOtherData(texts["Other.csv"]);
    }

    TestWorld world;
    std::map<std::string, std::string> texts;
};

TEST_F(ShippedTablesTest, FilesArePlainLfTextWithoutHeaderOrBom) {
    for (const auto& [name, text] : texts) {
        EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name;
        EXPECT_EQ(text.back(), '\n') << name;
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << name;
    }
    // The tuning table is read by line number, so an added or lost line would move the values
    // after it to the wrong fields. Given the final line break checked above, 29 breaks mean 29
    // lines.
    EXPECT_EQ(std::count(texts["Other.csv"].begin(), texts["Other.csv"].end(), '\n'), 29);
}

TEST_F(ShippedTablesTest, WeaponsArePlayableAtEveryLevel) {
    ASSERT_EQ(IC::m_Weapons.size(), 47u);
    std::set<std::string> names;
    for (int id = 0; id < 47; ++id) {
        const Weapon& w = IC::m_Weapons[static_cast<std::size_t>(id)];
        SCOPED_TRACE(std::to_string(id) + " " + w.m_WeaponName);
        EXPECT_TRUE(names.insert(w.m_WeaponName).second) << "names are unique";
        // Levels run from 0 to 10, which takes 11 values per list. An upgrade price belongs to a
        // step between two levels, so there are only 10. These are assertions because the loop
        // below indexes up to 10.
        ASSERT_EQ(w.m_BaseDamage.size(), 11u);
        ASSERT_EQ(w.m_FireDelay.size(), 11u);
        ASSERT_EQ(w.m_LoadingTime.size(), 11u);
        ASSERT_EQ(w.m_Spread.size(), 11u);
        ASSERT_EQ(w.m_UpgradePrice.size(), 10u);
        EXPECT_GT(w.m_Weight, 0.0f);
        EXPECT_TRUE(w.m_Currency == MoneyType::Coin || w.m_Currency == MoneyType::Gem);
        for (int level = 0; level < 11; ++level) {
            EXPECT_GT(w.m_FireDelay[level], 0.0f);
            EXPECT_GT(w.m_LoadingTime[level], 0.0f);
            EXPECT_GT(w.m_Spread[level], 0.0f);
            EXPECT_LT(w.m_Spread[level], 1.0f);
            if (id != kGrenade) {
                EXPECT_GT(w.m_BaseDamage[level], 0.0f);
            }
            // The zoom takes half a second off the fire delay.
            if (kSniperType.count(id)) {
                // A delay of exactly 0.5 becomes 0 with the zoom, which is still allowed; 0.4
                // would become -0.1.
                EXPECT_GE(w.m_FireDelay[level], 0.5f);
            }
        }
        for (int price : w.m_UpgradePrice) EXPECT_GT(price, 0);
        if (kMelee.count(id)) {
            EXPECT_EQ(w.m_BulltersInClip, 0);
            EXPECT_EQ(w.m_AllBullets, 0);
        } else if (id != kGrenade) {
            // Battle-royale boxes draw ammunition in [clip, reserve) and [1, clip), sent as bytes.
            EXPECT_GE(w.m_BulltersInClip, 2);
            // With a clip of 30 and a reserve of 90 the draws are 30 to 89 and 1 to 29. A clip of
            // 1 would leave the second range empty, and a reserve no larger than the clip would
            // empty the first. The upper end is exclusive, so a reserve of 256 draws at most 255,
            // the largest value a byte holds.
            EXPECT_GT(w.m_AllBullets, w.m_BulltersInClip);
            EXPECT_LE(w.m_AllBullets, 256);
        }
    }
    EXPECT_EQ(IC::m_Weapons[kKnife].m_WeaponName, "Knife");
    EXPECT_FLOAT_EQ(IC::m_Weapons[kKnife].m_LoadingTime[0], 1.0f);
    EXPECT_EQ(IC::m_Weapons[kGrenade].m_WeaponName, "Grenade");
    EXPECT_GE(IC::m_Weapons[kGrenade].m_BulltersInClip, 1);
    EXPECT_EQ(IC::m_Weapons[kGrenade].m_BoughtPrice, 0);  // never sold
}

TEST_F(ShippedTablesTest, DefaultWeaponsOnePerWeaponType) {
    // The list is indexed by WeaponType, so its length has to equal Count before the casts below
    // can be used as positions.
    ASSERT_EQ(IC::m_DefaultWeapons.size(), static_cast<std::size_t>(WeaponType::Count));
    EXPECT_EQ(IC::m_DefaultWeapons[static_cast<int>(WeaponType::Melee)], kKnife);
    EXPECT_EQ(IC::m_DefaultWeapons[static_cast<int>(WeaponType::Grenade)], kGrenade);
    EXPECT_TRUE(kSniperType.count(IC::m_DefaultWeapons[static_cast<int>(WeaponType::Special)]));
    for (int id : IC::m_DefaultWeapons) {
        EXPECT_GE(id, 0);
        EXPECT_LT(id, 47);
    }
    EXPECT_GT(IC::_DefCoins, 0);
}

TEST_F(ShippedTablesTest, SkinsAndGearsAreLootWithPictures) {
    ASSERT_FALSE(IC::m_Skins.empty());
    int weight = 0;
    // One generic lambda serves skins and gears, since it touches only members that both records
    // have. It also adds each loot weight to the shared total, which is checked after the fourth
    // list.
    auto check = [&weight](const auto& items, int capacity, const char* what) {
        EXPECT_FALSE(items.empty()) << what;
        EXPECT_LE(static_cast<int>(items.size()), capacity) << what;
        for (const auto& item : items) {
            EXPECT_GE(item.m_LootWeight, 0) << item.m_Name;
            EXPECT_GE(item.m_Price, 0) << item.m_Name;
            EXPECT_GE(static_cast<int>(item.m_Type), 0) << item.m_Name;
            EXPECT_LE(static_cast<int>(item.m_Type), 2) << item.m_Name;
            EXPECT_TRUE(item.m_Currency == MoneyType::Coin || item.m_Currency == MoneyType::Gem);
            weight += item.m_LootWeight;
        }
    };
    check(IC::m_Skins, ItemContainer::kSkinCapacity, "skins");
    check(IC::m_HeadGears, ItemContainer::kGearCapacity, "head gear");
    check(IC::m_BodyGears, ItemContainer::kGearCapacity, "body gear");
    check(IC::m_FootGears, ItemContainer::kGearCapacity, "foot gear");
    EXPECT_GT(weight, 0);
    EXPECT_EQ(IC::m_Skins[0].m_LootWeight, 0) << "the default skin never drops";
    for (int type = 0; type < 3; ++type) {
        // Only skins are searched, so each rarity needs a skin of positive weight even if a gear
        // of that rarity could drop.
        EXPECT_TRUE(std::any_of(IC::m_Skins.begin(), IC::m_Skins.end(),
                                [type](const Skin& s) {
                                    return static_cast<int>(s.m_Type) == type && s.m_LootWeight > 0;
                                }))
            << "every rarity can drop: " << type;
    }
}

TEST_F(ShippedTablesTest, MissionsForEverySlotWithSoundTargets) {
    // Collects the classes seen. The comparison after the loop then proves that each of the three
    // slots has at least one mission, which the range checks inside the loop cannot show.
    std::set<int> classes;
    for (const Mission& m : IC::m_Missions) {
        SCOPED_TRACE(m.m_Description);
        classes.insert(m.m_Class);
        EXPECT_GE(m.m_Class, 0);
        EXPECT_LE(m.m_Class, 2);
        EXPECT_NE(m.ID, 4) << "kind 4 never progresses";
        EXPECT_TRUE(m.ID >= 0 && m.ID <= 7);
        EXPECT_GT(m.m_CompleteAmount, 0.0f);
        EXPECT_GT(m.m_CooldownTime, 0.0f);
        EXPECT_GT(m.m_RewardAmount, 0);
        EXPECT_FALSE(m.m_Description.empty());
        // What Type may hold depends on ID. Kind 1 takes a weapon id other than the grenade's,
        // kinds 2 and 3 take 0 to 2, and kind 5 also accepts -1. The remaining kinds must leave it
        // at 0.
        switch (m.ID) {
            case 1:
                EXPECT_TRUE(m.Type >= 0 && m.Type < 47 && m.Type != kGrenade);
                break;
            case 2:
                EXPECT_TRUE(m.Type >= 0 && m.Type <= 2);
                break;
            case 3:
                EXPECT_TRUE(m.Type >= 0 && m.Type <= 2);
                break;
            case 5:
                EXPECT_GE(m.Type, -1);
                break;
            default:
                EXPECT_EQ(m.Type, 0);
                break;
        }
    }
    EXPECT_EQ(classes, (std::set<int>{0, 1, 2}));
}

TEST_F(ShippedTablesTest, TuningValuesMeetWhatTheirReadersNeed) {
    // Pick-ups are told apart by position, so the names are checked in order and not merely for
    // presence.
    ASSERT_EQ(IC::m_PickUp.size(), 3u);
    EXPECT_EQ(IC::m_PickUp[0].m_Name, "Health");
    EXPECT_EQ(IC::m_PickUp[1].m_Name, "Ammo");
    EXPECT_EQ(IC::m_PickUp[2].m_Name, "Armor");
    ASSERT_EQ(IC::m_Boosts.size(), 6u);
    for (const Boost& b : IC::m_Boosts) {
        EXPECT_FLOAT_EQ(b.m_BoostDuration, 1.0f);
        EXPECT_GT(b.m_BoostCount, 0);
        EXPECT_GT(b.m_BuyPrice, 0);
    }
    EXPECT_EQ(IC::m_Boosts[0].m_Name, "Armor");
    EXPECT_EQ(IC::m_Boosts[2].m_Name, "Ammo");
    EXPECT_EQ(IC::m_Boosts[4].m_Name, "Damage");

    EXPECT_TRUE(GameProps::IsMapName(IC::m_WeeklyMapName));
    EXPECT_GE(IC::m_WeeklyWeaponID, 0);
    EXPECT_LT(IC::m_WeeklyWeaponID, 47);
    EXPECT_NE(IC::m_WeeklyWeaponID, kGrenade);
    EXPECT_TRUE(IC::m_WeeklyTournamentEndDay >= 0 && IC::m_WeeklyTournamentEndDay <= 6);
    EXPECT_TRUE(IC::m_WeeklyTournamentEndHour >= 0 && IC::m_WeeklyTournamentEndHour <= 23);
    EXPECT_TRUE(IC::m_MonthlyTournamentEndHour >= 0 && IC::m_MonthlyTournamentEndHour <= 23);
    EXPECT_EQ(IC::m_MissionRewardEXP.size(), 3u);
    // A 1 here would send API calls to the debug host, so the shipped table must hold 0.
    EXPECT_EQ(IC::m_IsDebugDB, 0);
    EXPECT_GT(IC::m_DBUpdateTime, 0);

    ASSERT_GE(IC::m_LevelValues.size(), 2u);
    // Equal neighbours pass this check; only a threshold lower than the one before it fails.
    EXPECT_TRUE(std::is_sorted(IC::m_LevelValues.begin(), IC::m_LevelValues.end()));
    EXPECT_EQ(IC::m_Loots.m_BoxPrice.size(), 3u);
    EXPECT_EQ(IC::m_Loots.m_KeyPrice.size(), 3u);
    ASSERT_EQ(IC::m_IncomeBoosterPower.size(), 3u);
    for (int p : IC::m_IncomeBoosterPower) EXPECT_GE(p, 100) << "below 100 pays nothing extra";
    EXPECT_GT(IC::m_IncomeBoosterDuration, 0);
    EXPECT_GT(IC::m_MobileMovementSpeedMul, 0.0f);
    EXPECT_GE(IC::m_DailyRewards.size(), 21u);
    for (int amount : IC::m_DailyRewards) EXPECT_GT(amount, 0);
    EXPECT_GE(IC::m_AdShowCount, 1);
    EXPECT_TRUE(GameProps::IsStoreId(IC::m_PromoGameLink));
}

TEST_F(ShippedTablesTest, ItemContainerCoversEveryId) {
    engine::GameObject* go = engine::GameObject::Create("ItemContainer");
    ItemContainer* items = go->AddComponent<ItemContainer>();
    items->FillDefaultAssets();
    // Each asset list must be at least as long as its table, so that the last id still finds an
    // entry. Longer lists are fine, which leaves room for assets that no row uses yet.
    EXPECT_GE(items->m_PlayerSkins.size(), IC::m_Skins.size());
    EXPECT_GE(items->m_SkinSprites.size(), IC::m_Skins.size());
    EXPECT_GE(items->m_HeadGears.size(), IC::m_HeadGears.size());
    EXPECT_GE(items->m_BodyGears.size(), IC::m_BodyGears.size());
    EXPECT_GE(items->m_FootGears.size(), IC::m_FootGears.size());
    EXPECT_GE(items->m_WeaponSprites.size(), IC::m_Weapons.size());
    EXPECT_GE(items->m_FlagTexturs.size(), 219u);
}

}  // namespace
