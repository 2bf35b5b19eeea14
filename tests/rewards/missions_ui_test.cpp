// The pause menu's 2D mission board on a fake server clock: a redraw fills the contract
// cards, a claim pays once and shows the countdown, and the end of the cooldown brings a
// new contract.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DailyMission.h"
#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/store/prefs.h"
#include "platform/ui/graphic.h"
#include "rewards/MissionsController.h"
#include "rewards/MissionsUI.h"
#include "tests/support/test_world.h"

namespace {

using IC = InventoryController;
using MC = MissionsController;
using engine::GameObject;

// The clock route answers this same text however far a test has stepped, so a test that needs a
// later time moves the controller's m_Time instead.
constexpr const char* kNow = "2026-12-26 15:00:00";

// Builds a kKill contract that pays 40 and has a cooldown of 2, which the board counts as two
// hours. Only the class, target, currency and text vary, so a difference between cards must come
// from one of those.
Mission Make(int cls, float target, MoneyType currency, const char* text) {
    Mission m;
    m.m_Class = cls;
    m.ID = MC::kKill;
    m.m_CompleteAmount = target;
    m.m_CooldownTime = 2;
    m.m_RewardType = currency;
    m.m_RewardAmount = 40;
    m.m_Description = text;
    return m;
}

// Finds a part by position alone, so the result depends on the order in which Card() parents its
// objects.
GameObject* Child(GameObject* parent, int index) {
    return &parent->transform().GetChild(index)->gameObject();
}

class MissionsUITest : public ::testing::Test {
protected:
    // The stub route, the mission list and the cards are all in place before Init() runs. The
    // board gets its flag, waiting object and cards by hand, in place of a scene that would wire
    // them.
    MissionsUITest() : fake(http::UseFakeServer()) {
        store::Prefs::OpenInMemory();
        engine::SceneManager::Register("Arena", [] {});
        engine::Runtime::Get().LoadSceneNow("Arena");
        fake.Route("GET", "/GetTime.php").Respond(200, kNow);
        IC::m_PlayerData = PlayerData{};
        IC::m_MissionRewardEXP = {0, 0, 0};
        // One contract for each class from 0 to 2, so the contract in each slot is known in
        // advance, and so is the one that replaces it. The "//n" in the first text is drawn as a
        // space: "Kill//nONE" becomes "Kill ONE".
        IC::m_Missions = {Make(0, 1, MoneyType::Coin, "Kill//nONE"),
                          Make(1, 2.5f, MoneyType::Gem, "Kill 3"),
                          Make(2, 5, MoneyType::Coin, "Kill 5")};
        IC::CoinBalance = 0;
        IC::GemBalance = 0;
        SoundManager::RegisterTemplate();
        engine::Object::Instantiate(SoundManager::kTemplateName);
        GameObject* go = GameObject::Create("Missions");
        board = go->AddComponent<MissionsUI>();
        board->m_IsPauseMenu = true;
        waiting = GameObject::Create("Waiting");
        board->m_Waiting = waiting;
        for (int i = 0; i < 3; ++i) board->m_Missions[static_cast<std::size_t>(i)] = Card(go, i);
        MC::Instance()->Init();
        // SlotOf() dereferences the daily missions without a check, so these frames must leave the
        // slots filled before a test body starts.
        world.Step(3);
    }

    // A 2D card in the board's child order: the face (bar, progress, description, reward,
    // coin icon, gem icon, claim button) and the countdown face.
    static GameObject* Card(GameObject* parent, int slot) {
        // The root's child order is a contract with Face() and Countdown(): index 0 is the face,
        // index 1 the countdown. A new card starts with the face active and the countdown hidden.
        GameObject* root = GameObject::Create(std::to_string(slot));
        root->transform().SetParent(&parent->transform());
        GameObject* face = GameObject::Create("Face");
        face->transform().SetParent(&root->transform());
        // Only the parts that are read as a bar or as text get a component; the icons, parts 4 and
        // 5, are bare objects that are just switched on and off. The claim button, part 6, starts
        // hidden, so seeing it active proves that a redraw turned it on.
        for (int part = 0; part < 7; ++part) {
            GameObject* go = GameObject::Create("Part" + std::to_string(part));
            go->transform().SetParent(&face->transform());
            if (part == 0) go->AddComponent<ui::Image>();
            if (part >= 1 && part <= 3) go->AddComponent<ui::Text>();
            if (part == 6) go->SetActive(false);
        }
        GameObject* countdown = GameObject::Create("Countdown");
        countdown->transform().SetParent(&root->transform());
        countdown->AddComponent<ui::Text>();
        countdown->SetActive(false);
        return root;
    }

    GameObject* Face(int slot) { return Child(board->m_Missions[slot].Get(), 0); }
    GameObject* Countdown(int slot) { return Child(board->m_Missions[slot].Get(), 1); }
    std::string TextOf(GameObject* go) { return go->GetComponent<ui::Text>()->text; }
    // Returns a reference into the live player data, so a test can set progress in place. The card
    // does not change until something redraws it.
    static DailyMission& SlotOf(int i) {
        return (*IC::m_PlayerData->m_DailyMission)[static_cast<std::size_t>(i)];
    }

    // Declared first, so the world is built before the fake server is fetched and before the
    // constructor body creates any object.
    TestWorld world;
    http::FakeServer& fake;
    MissionsUI* board = nullptr;
    GameObject* waiting = nullptr;
};

TEST_F(MissionsUITest, ARedrawFillsEachCardFromItsSlot) {
    // Sets progress directly instead of reporting a kill, so slot 1 alone moves. 1 of 2.5 fills
    // the bar to 0.4 and leaves the contract incomplete.
    SlotOf(1).m_CompleteAmount = 1;
    board->UpdateMissionUI();
    struct Case {
        int slot;
        const char* progress;
        const char* description;
        float fill;
        bool coin;
    };
    const Case cases[] = {{0, "0/1", "Kill ONE", 0.0f, true},
                          {1, "1/2.5", "Kill 3", 0.4f, false},
                          {2, "0/5", "Kill 5", 0.0f, true}};
    for (const Case& c : cases) {
        GameObject* face = Face(c.slot);
        EXPECT_TRUE(face->ActiveSelf()) << c.slot;
        EXPECT_FLOAT_EQ(Child(face, 0)->GetComponent<ui::Image>()->fillAmount(), c.fill);
        EXPECT_EQ(TextOf(Child(face, 1)), c.progress);
        EXPECT_EQ(TextOf(Child(face, 2)), c.description);
        EXPECT_EQ(TextOf(Child(face, 3)), "40");
        const engine::Color expected = c.coin ? board->m_CoinColor : board->m_GemColor;
        EXPECT_EQ(Child(face, 3)->GetComponent<ui::Text>()->color.r, expected.r) << c.slot;
        EXPECT_EQ(Child(face, 4)->ActiveSelf(), c.coin) << c.slot;
        EXPECT_EQ(Child(face, 5)->ActiveSelf(), !c.coin) << c.slot;
        EXPECT_FALSE(Child(face, 6)->ActiveSelf()) << "not complete: no claim button";
    }
    // Whole amounts drop the decimal point and fractions keep it, which is why the second card
    // reads "1/2.5" and not "1.0/2.5".
    EXPECT_EQ(MissionsUI::AmountText(3), "3");
    EXPECT_EQ(MissionsUI::AmountText(2.5f), "2.5");
}

TEST_F(MissionsUITest, AClaimPaysOnceShowsTheCountdownAndACooldownEndBringsANewContract) {
    // Slot 0 has a target of 1, so a single report completes it.
    MC::Instance()->UpdateMission(MC::kKill);
    board->UpdateMissionUI();  // as the pause menu opens
    EXPECT_TRUE(Child(Face(0), 6)->ActiveSelf()) << "complete: the claim button shows";
    board->TakeReward(0);
    // The repeated claim finds the slot already cooling down, so the balance stays at 40 instead
    // of reaching 80.
    board->TakeReward(0);
    EXPECT_EQ(IC::CoinBalance, 40);
    EXPECT_FALSE(SlotOf(0).m_CompleteTime.empty());
    EXPECT_FALSE(Face(0)->ActiveSelf());
    ASSERT_TRUE(Countdown(0)->ActiveSelf());
    EXPECT_FALSE(waiting->ActiveSelf());
    // One second off the two-hour cooldown leaves 01:59:59.
    world.StepSeconds(1.0f);
    EXPECT_EQ(TextOf(Countdown(0)), "Next Contract In\n01:59:59");

    // Two seconds before the end; the cooldown then ends on the controller's clock.
    MC::Instance()->m_Time = DateTime::Parse(SlotOf(0).m_CompleteTime)->AddSeconds(7198).Format();
    // The cooldown lasts 7200 seconds and the clock was set to 7198, so 2.5 seconds crosses the
    // end with half a second to spare.
    world.StepSeconds(2.5f);
    EXPECT_TRUE(SlotOf(0).m_CompleteTime.empty());
    EXPECT_TRUE(Face(0)->ActiveSelf());
    EXPECT_FALSE(Countdown(0)->ActiveSelf());
    // The new contract has the same target of 1 but starts from zero, so the old progress must not
    // carry over.
    EXPECT_EQ(TextOf(Child(Face(0), 1)), "0/1");
    EXPECT_FALSE(Child(Face(0), 6)->ActiveSelf());
    EXPECT_EQ(IC::CoinBalance, 40);
}

// Covers both refusals: slot 2 exists but stands at 0 of 5, and slot 5 is past the three cards, so
// it must be turned away before it is used as an index.
TEST_F(MissionsUITest, AClaimOfASlotInProgressDoesNothing) {
    board->TakeReward(2);
    board->TakeReward(5);
    EXPECT_EQ(IC::CoinBalance, 0);
    EXPECT_TRUE(Face(2)->ActiveSelf());
    EXPECT_FALSE(Countdown(2)->ActiveSelf());
}

TEST_F(MissionsUITest, ANewMissionShowsTheFreshFace) {
    // Starts from 4 of 5 so that the reset to zero can be seen. No redraw is requested afterwards,
    // so SetNewMission() has to refresh the card itself.
    SlotOf(2).m_CompleteAmount = 4;
    board->SetNewMission(2);
    EXPECT_EQ(SlotOf(2).m_CompleteAmount, 0.0f);
    EXPECT_TRUE(Face(2)->ActiveSelf());
    EXPECT_EQ(TextOf(Child(Face(2), 1)), "0/5");
}

}  // namespace
