// The round end of the own player sets unfinished single-round missions back, except in
// weekly rooms.
#include "core/DailyMission.h"
#include "core/InventoryController.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

class RoundMissions : public PlayerTest {
protected:
    // Slot 0 single-round at 4 of 5, slot 1 single-round and complete, slot 2 not single-round.
    static std::vector<DailyMission>& HoldMissions() {
        auto& slots = Profile().m_DailyMission.emplace(3);
        const std::pair<bool, float> held[] = {{true, 4}, {true, 5}, {false, 4}};
        for (std::size_t i = 0; i < 3; ++i) {
            Mission m;
            m.m_Class = static_cast<int>(i);
            m.m_CompleteAmount = 5;
            m.m_IsSingleRound = held[i].first;
            slots[i].CurrentMission = m;
            slots[i].m_CompleteAmount = held[i].second;
        }
        return slots;
    }
};

TEST_F(RoundMissions, TheRoundEndResetsUnfinishedSingleRoundMissionsOutsideWeeklyRooms) {
    for (bool weekly : {false, true}) {
        std::vector<DailyMission>& slots = HoldMissions();
        Host("Arena", kDeathmatch, 2, weekly);
        ASSERT_NE(SpawnOwn(Team::None), nullptr);
        world.StepSeconds(1.0f);
        EXPECT_EQ(slots[0].m_CompleteAmount, 4.0f) << "mid-round";
        world.StepSeconds(7.5f);  // the round's end and the five seconds after it
        ASSERT_FALSE(s_Prizes.empty());
        EXPECT_EQ(slots[0].m_CompleteAmount, weekly ? 4.0f : 0.0f) << "weekly " << weekly;
        EXPECT_EQ(slots[1].m_CompleteAmount, 5.0f);
        EXPECT_EQ(slots[2].m_CompleteAmount, 4.0f);
        if (!weekly) {
            // Leave, so the weekly room starts from the room browser.
            net::Network::GetClient().LeaveRoom();
            ASSERT_TRUE(StepUntil([] { return !net::Network::InRoom(); }));
            s_Prizes.clear();
        }
    }
}

}  // namespace
}  // namespace playertest
