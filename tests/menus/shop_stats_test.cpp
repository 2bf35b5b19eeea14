// The stats panel's texts and bars for one weapon row.
#include <gtest/gtest.h>

#include "menus/ShopStats.h"

namespace {

// Makes a weapon with n levels whose damage rises by one a level while the other figures stay
// level. Levels(11) runs from 10 to 20 damage with prices 10 to 100; Levels(0) leaves the lists
// empty.
Weapon Levels(int n) {
    Weapon w;
    for (int l = 0; l < n; ++l) {
        w.m_BaseDamage.push_back(10.0f + l);
        w.m_FireDelay.push_back(0.1f);
        w.m_Spread.push_back(0.05f);
        w.m_LoadingTime.push_back(2.25f);
    }
    // There is one price fewer than there are levels, because a price buys the step to the next
    // level and the top has none. With n at 0 or 1 no price is added.
    for (int l = 0; l + 1 < n; ++l) w.m_UpgradePrice.push_back(10 * (l + 1));
    w.m_Weight = 0.25f;
    w.m_BulltersInClip = 30;
    return w;
}

TEST(ShopStats, FiguresFollowTheTableRow) {
    struct Case {
        const char* name;
        void (*edit)(Weapon&);
        int id;
        const char* rate;
        const char* weight;
        const char* capacity;
        const char* accuracy;
        const char* reload;
    };
    // Each case changes one thing about the same weapon, so just one text should differ from the
    // plain row. The plain figures fit 6 / 0.1 = 60.0 for rate, 1 / 0.25 = 4.0 for weight, 100 *
    // 0.05 = 5 for accuracy and 10 * 2.25 = 22.5 for reload. A zero delay or weight reads 100
    // instead of dividing by zero.
    const Case cases[] = {
        {"plain", [](Weapon&) {}, 0, "60.0", "4.0", "30", "5", "22.5"},
        {"no fire delay", [](Weapon& w) { w.m_FireDelay.assign(11, 0.0f); }, 0, "100", "4.0", "30",
         "5", "22.5"},
        {"heavy", [](Weapon& w) { w.m_Weight = 2.5f; }, 0, "60.0", "0.4", "30", "5", "22.5"},
        {"no weight", [](Weapon& w) { w.m_Weight = 0; }, 0, "60.0", "100", "30", "5", "22.5"},
        {"one in the clip", [](Weapon& w) { w.m_BulltersInClip = 1, w.m_AllBullets = 10; }, 0,
         "60.0", "4.0", "10", "5", "22.5"},
        {"endless", [](Weapon& w) { w.m_BulltersInClip = 0; }, 0, "60.0", "4.0", "INF", "5",
         "22.5"},
        {"the grenade", [](Weapon& w) { w.m_BulltersInClip = 0; }, 8, "60.0", "4.0", "1", "5",
         "22.5"},
        {"full spread", [](Weapon& w) { w.m_Spread.assign(11, 1.0f); }, 0, "60.0", "4.0", "30", "0",
         "22.5"},
        {"one second load", [](Weapon& w) { w.m_LoadingTime.assign(11, 1.0f); }, 0, "60.0", "4.0",
         "30", "5", "0"},
    };
    for (const Case& c : cases) {
        // The edit changes the weapon in place, so each case starts from a fresh one.
        Weapon w = Levels(11);
        c.edit(w);
        // Level 0 and not bought: without the bought flag no yellow gain is appended, and the bare
        // figures can be compared.
        const ShopStats s = ShopStats::For(w, c.id, 0, false);
        EXPECT_EQ(s.damage, "10.0") << c.name;
        EXPECT_EQ(s.rate, c.rate) << c.name;
        EXPECT_EQ(s.weight, c.weight) << c.name;
        EXPECT_EQ(s.capacity, c.capacity) << c.name;
        EXPECT_EQ(s.accuracy, c.accuracy) << c.name;
        EXPECT_EQ(s.reload, c.reload) << c.name;
    }
}

TEST(ShopStats, BarsRunFromTheFirstLevelToTheTop) {
    const Weapon w = Levels(11);
    ShopStats s = ShopStats::For(w, 0, 0, true);
    EXPECT_FLOAT_EQ(s.currentFill, 0);
    // Eleven levels make ten steps, so from level 0 the next one fills 1 / 10 of the bar, and
    // level 10 fills it whole.
    EXPECT_FLOAT_EQ(s.nextFill, 0.1f);
    EXPECT_FALSE(s.topLevel);
    EXPECT_EQ(s.upgradePrice, 10);
    s = ShopStats::For(w, 0, 10, true);
    EXPECT_FLOAT_EQ(s.currentFill, 1);
    EXPECT_TRUE(s.topLevel);
    EXPECT_EQ(s.damage, "20.0") << "no gain at the top";
    EXPECT_FLOAT_EQ(ShopStats::For(w, 0, 3, false).nextFill, 0) << "not bought";
}

TEST(ShopStats, ShortRowsNeverDivideByZeroOrReadPastTheirLists) {
    for (int n : {0, 1}) {
        // Level 5 is beyond both weapons. It must count as the top with a full bar, although one
        // level leaves zero steps to divide by. Damage then comes from the last level there is,
        // 10.0, or is 0.0 for an empty list.
        const ShopStats s = ShopStats::For(Levels(n), 0, 5, true);
        EXPECT_TRUE(s.topLevel) << n;
        EXPECT_FLOAT_EQ(s.currentFill, 1) << n;
        EXPECT_EQ(s.damage, n == 0 ? "0.0" : "10.0") << n;
    }
    Weapon noPrices = Levels(11);
    // Three prices allow upgrades from levels 0, 1 and 2 only, even though the other lists go on
    // to level 10.
    noPrices.m_UpgradePrice.resize(3);
    EXPECT_TRUE(ShopStats::CanUpgrade(noPrices, 2));
    EXPECT_FALSE(ShopStats::CanUpgrade(noPrices, 3)) << "beyond the price list";
    EXPECT_FALSE(ShopStats::CanUpgrade(noPrices, -1));
}

TEST(ShopStats, ABoughtWeaponShowsTheNextLevelsGainInYellow) {
    Weapon w = Levels(11);
    // Only level 1 is changed, so each yellow part is the difference between levels 1 and 0:
    // halving the delay takes the rate from 60 to 120, and the shorter load takes reload from 22.5
    // to 20.0.
    w.m_FireDelay[1] = 0.05f;
    w.m_Spread[1] = 0.04f;
    w.m_LoadingTime[1] = 2.0f;
    const ShopStats s = ShopStats::For(w, 0, 0, true);
    EXPECT_EQ(s.damage, "10.0<color=yellow>+1.0</color>");
    EXPECT_EQ(s.rate, "60.0<color=yellow>+60.0</color>");
    EXPECT_EQ(s.accuracy, "5<color=yellow>-1</color>");
    EXPECT_EQ(s.reload, "22.5<color=yellow>-2.5</color>");
    // A next level with no delay shows no endless gain; a larger spread is a rise.
    w.m_FireDelay[1] = 0;
    w.m_Spread[1] = 0.07f;
    const ShopStats t = ShopStats::For(w, 0, 0, true);
    // A zero delay at the current level reads 100 in the table above, but as the next level it
    // adds no gain at all.
    EXPECT_EQ(t.rate, "60.0");
    EXPECT_EQ(t.accuracy, "5<color=yellow>+2</color>");
}

TEST(ShopStats, NumbersUseAPointAndRoundTiesToEven) {
    // 12.25 is exact in binary and so a true tie, which goes to the even digit 2. The next check
    // makes sure a small negative does not come out as "-0.0".
    EXPECT_EQ(ShopStats::OneDecimal(12.25), "12.2");
    EXPECT_EQ(ShopStats::OneDecimal(-0.01), "0.0");
    // Rounded drops the decimal from a whole number, where OneDecimal would keep it.
    EXPECT_EQ(ShopStats::Rounded(15), "15");
    EXPECT_EQ(ShopStats::Rounded(12.5), "12.5");
    EXPECT_EQ(ShopStats::Rounded(0.25), "0.2");
}

}  // namespace
