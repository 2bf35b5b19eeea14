// The main menu's 3D mission board: a click or tap on a card's claim control claims that
// slot once, one on its skip control opens the skip dialog for that slot, a press that
// lands on the interface first reaches neither, and the skip video deals one new contract.
#include <string>

#include "core/DailyMission.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/services/ad_network.h"
#include "rewards/AdsManager.h"
#include "rewards/MissionsUI.h"
#include "tests/menus/main_menu_fixture.h"

namespace menutest {
namespace {

using engine::GameObject;

Mission Make(int cls) {
    Mission m;
    m.m_Class = cls;
    m.m_CompleteAmount = 5;
    m.m_CooldownTime = 2;
    m.m_RewardType = MoneyType::Coin;
    m.m_RewardAmount = 70 + cls;
    m.m_Description = "Kill 5 enemies";
    return m;
}

class MainMenuMissionsTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        IC::m_PlayerData->m_HasPlayedTutorial = true;
        IC::m_PlayerData->m_FreeLootOffer = 0;
        IC::m_Missions = {Make(0), Make(1), Make(2)};
        IC::m_PlayerData->m_DailyMission.emplace(3);
        for (int i = 0; i < 3; ++i) Slot(i).CurrentMission = IC::m_Missions[i];
        Slot(0).m_CompleteAmount = 5;  // complete, not yet claimed
        Slot(1).m_CompleteAmount = 2;
        OpenMenu();
        world.StepSeconds(1.5f);  // the first clock reading
        board = engine::Object::FindObjectOfType<MissionsUI>();
        ASSERT_NE(board, nullptr);
    }

    static DailyMission& Slot(int i) {
        return (*IC::m_PlayerData->m_DailyMission)[static_cast<std::size_t>(i)];
    }
    // Where the main camera shows the active control of that tag and slot.
    static engine::Vector2 ScreenOf(const char* tag, int slot) {
        for (const auto& o : engine::Runtime::Get().Objects())
            if (!o->IsDestroyed() && o->ActiveInHierarchy() && o->CompareTag(tag) &&
                o->Name() == std::to_string(slot) && o->GetComponent<engine::BoxCollider>()) {
                const engine::Vector3 s =
                    engine::Camera::main()->WorldToScreenPoint(o->transform().Position());
                return {s.x, s.y};
            }
        ADD_FAILURE() << "no active " << tag << " " << slot;
        return {};
    }
    void Tap(engine::Vector2 at) {
        TestInput::Touch(0, input::TouchPhase::Began, at);
        world.Step();
        TestInput::Touch(0, input::TouchPhase::Ended, at);
        world.Step();
    }

    MissionsUI* board = nullptr;
};

TEST_F(MainMenuMissionsTest, AClickOnAClaimControlClaimsThatSlotOnce) {
    const int coins = IC::CoinBalance;
    const engine::Vector2 claim = ScreenOf(MissionsUI::kClaimTag, 0);
    TestInput::ClickAt(world, claim);
    world.StepSeconds(1.5f);
    EXPECT_EQ(IC::CoinBalance, coins + 70);
    EXPECT_FALSE(Slot(0).m_CompleteTime.empty());
    EXPECT_TRUE(Slot(1).m_CompleteTime.empty()) << "only the clicked slot";
    // The control is gone with the face: the same spot again pays nothing.
    TestInput::ClickAt(world, claim);
    world.StepSeconds(1.5f);
    EXPECT_EQ(IC::CoinBalance, coins + 70);
    EXPECT_FALSE(menu->m_SkipMissionPanel->ActiveSelf());
}

TEST_F(MainMenuMissionsTest, AClickOrTapOnASkipControlOpensTheSkipDialogForThatSlot) {
    for (const bool touch : {false, true}) {
        menu->m_SkipMissionPanel->SetActive(false);
        board->m_MissionToSkip = -1;
        const engine::Vector2 skip = ScreenOf(MissionsUI::kSkipTag, 1);
        touch ? Tap(skip) : TestInput::ClickAt(world, skip);
        EXPECT_TRUE(menu->m_SkipMissionPanel->ActiveSelf()) << touch;
        EXPECT_EQ(board->m_MissionToSkip, 1) << touch;
    }
    EXPECT_EQ(Slot(1).m_CompleteAmount, 2.0f) << "nothing skipped before the video";
}

TEST_F(MainMenuMissionsTest, APressOverTheInterfaceReachesNoControl) {
    const int coins = IC::CoinBalance;
    const engine::Vector2 claim = ScreenOf(MissionsUI::kClaimTag, 0);
    const engine::Vector2 skip = ScreenOf(MissionsUI::kSkipTag, 1);
    menu->m_ExitPanel->SetActive(true);  // a shade over the whole screen
    TestInput::ClickAt(world, claim);
    Tap(skip);
    world.StepSeconds(1.5f);
    EXPECT_EQ(IC::CoinBalance, coins);
    EXPECT_TRUE(Slot(0).m_CompleteTime.empty());
    EXPECT_FALSE(menu->m_SkipMissionPanel->ActiveSelf());
    EXPECT_EQ(board->m_MissionToSkip, -1);
}

TEST_F(MainMenuMissionsTest, TheSkipVideoDealsTheSlotOneNewContractWhateverIsPressedMeanwhile) {
    AdsManager::RegisterTemplate();
    engine::Object::Instantiate(AdsManager::kTemplateName);
    services::AdNetwork::SetWatchSeconds(1.0);
    world.Step();
    const std::size_t shown = services::AdNetwork::ShownPlacements().size();
    const engine::Vector2 skip = ScreenOf(MissionsUI::kSkipTag, 1);
    TestInput::ClickAt(world, skip);
    ASSERT_TRUE(Press("SkipMission"));
    EXPECT_FALSE(menu->m_SkipMissionPanel->ActiveSelf());
    // While the video plays its shade takes the board's presses, and a repeated skip call
    // has no slot left to skip.
    world.StepSeconds(0.3f);
    TestInput::ClickAt(world, skip);
    EXPECT_FALSE(menu->m_SkipMissionPanel->ActiveSelf());
    menu->SkipMission();
    EXPECT_EQ(Slot(1).m_CompleteAmount, 2.0f) << "nothing before the video has been watched";
    world.StepSeconds(3.0f);
    EXPECT_EQ(services::AdNetwork::ShownPlacements().size(), shown + 1);
    EXPECT_EQ(services::AdNetwork::ShownPlacements().back(), "skipMission");
    EXPECT_EQ(Slot(1).m_CompleteAmount, 0.0f) << "a new contract, from nothing";
    ASSERT_TRUE(Slot(1).CurrentMission);
    EXPECT_EQ(Slot(1).CurrentMission->m_Class, 1);
    EXPECT_EQ(Slot(0).m_CompleteAmount, 5.0f) << "the other slots keep theirs";
    // The next skip takes a video of its own: the one watched is spent.
    Slot(1).m_CompleteAmount = 3;
    world.StepSeconds(3.0f);
    EXPECT_EQ(Slot(1).m_CompleteAmount, 3.0f);
}

}  // namespace
}  // namespace menutest
