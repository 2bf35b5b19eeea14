#pragma once
// What the battle-royale whole-game runs share: the way in and down onto the boxes, and the
// end screens (each client's own one shown once, its amounts paid once into the profile it
// saved).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/wholegame/account_record.h"
#include "tests/wholegame/match_run.h"

namespace wholegame {

// From the room browser, `stagger` seconds on, into the battle royale: the lobby, the drop
// (the second spawn, in the air, once the lobby is over), the fall onto the boxes, and the
// weapons taken from them tried in turn.
inline std::string EnterAndLandOnTheBoxes(double stagger) {
    return "wait seconds " + std::to_string(stagger) +
           "\n"
           "press OpenPUBGTournament:true\n"
           "wait scene Rizaza 40\n"
           "wait event spawn 20\n"
           "wait event spawn 60\n"
           "wait seconds 9\n"
           "tap Alpha4\n"
           "wait seconds 0.5\n"
           "tap Alpha2\n"
           "wait seconds 0.5\n"
           "tap Alpha1\n"
           "wait seconds 1\n";
}

// Our Other.csv: a new player's 500 coins, 10 gems and no experience, and the experience a
// completed mission of each slot adds at once.
inline constexpr int kNewPlayerCoins = 500, kNewPlayerGems = 10, kNewPlayerXP = 0;
inline constexpr std::array<int, 3> kMissionXP = {10, 20, 40};

// The win screen for `winner` (an actor, 0 for none), the death screen for everyone else:
// one each, and what the saved profile gained over a new player's is its amounts (plus the
// experience of the missions its kills completed).
inline void ExpectEachPanelPaidOnce(const Launcher& launcher, int winner) {
    for (int i = 0; i < launcher.ClientCount(); ++i) {
        const ClientResult& c = launcher.Client(i);
        std::vector<nlohmann::json> panels;
        for (const auto& p : c.Of("panel"))
            if (p.contains("coins")) panels.push_back(p);
        ASSERT_EQ(panels.size(), 1u) << "client " << i << "\n" << c.log;
        const nlohmann::json& panel = panels[0];
        EXPECT_EQ(panel["name"], Actor(c) == winner ? "WonPUBGPanel" : "KillPanel")
            << "client " << i;
        EXPECT_GT(panel["coins"].get<int>() + panel["xp"].get<int>(), 0) << panel;
        int missionXP = 0;
        for (const auto& m : c.Of("mission"))
            if (m["done"].get<bool>()) missionXP += kMissionXP.at(m["slot"].get<size_t>());
        const SavedState saved = ReadSaved(c);
        ASSERT_TRUE(saved.profile.has_value()) << "client " << i;
        EXPECT_EQ(saved.profile->m_CoinsCount, kNewPlayerCoins + panel["coins"].get<int>())
            << "client " << i;
        EXPECT_EQ(saved.profile->m_GemsCount, kNewPlayerGems + panel["gems"].get<int>())
            << "client " << i;
        EXPECT_EQ(saved.profile->m_PlayerXP, kNewPlayerXP + panel["xp"].get<int>() + missionXP)
            << "client " << i;
    }
}

}  // namespace wholegame
