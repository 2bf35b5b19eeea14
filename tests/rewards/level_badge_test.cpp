// The level badge: level and experience texts from the thresholds, the flag, the blink.
#include <gtest/gtest.h>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/UiLayout.h"
#include "platform/anim/animator.h"
#include "rewards/LevelBadge.h"
#include "tests/support/test_world.h"

namespace {

// Builds the level badge on a canvas and checks what a frame writes to its texts, flag and blink
// from the static inventory. A test sets thresholds, experience or the profile, steps the world
// and reads the widgets. The level is the number of thresholds reached, and the other text is the
// balance over the next threshold.
class LevelBadgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        badge = rewards::BuildLevelBadge(uilayout::MakeCanvas("Canvas"), {10, -10});
    }
    TestWorld world;
    PlayerLevelController* badge = nullptr;
};

TEST_F(LevelBadgeTest, ReachingAThresholdCountsAndThePastLastLeavesTheExperienceText) {
    InventoryController::m_LevelValues = {100, 300};
    struct Case {
        int xp;
        const char* level;
        const char* text;
    };
    // At 99 no threshold is reached, so the next is 100; at 100 equality already counts and the
    // next is 300. From 300 on there is no next one, so the text of the 299 case stays. The cases
    // therefore depend on running in this order on one badge.
    const Case cases[] = {{0, "0 lvl", "0/100"},     {99, "0 lvl", "99/100"},
                          {100, "1 lvl", "100/300"}, {299, "1 lvl", "299/300"},
                          {300, "2 lvl", "299/300"},  // not rewritten past the last
                          {5000, "2 lvl", "299/300"}};
    for (const Case& c : cases) {
        InventoryController::XPBalance = c.xp;
        world.Step();
        EXPECT_EQ(badge->m_PlayerLevelText->text, c.level) << c.xp;
        EXPECT_EQ(badge->m_PlayerXPText->text, c.text) << c.xp;
    }
}

TEST_F(LevelBadgeTest, WithoutThresholdsTheExperienceTextStaysAsItWas) {
    InventoryController::m_LevelValues.clear();
    InventoryController::XPBalance = 700;
    // A text the badge would not write itself, so finding it later shows it was left alone.
    badge->m_PlayerXPText->text = "kept";
    world.Step();
    EXPECT_EQ(badge->m_PlayerLevelText->text, "0 lvl");
    EXPECT_EQ(badge->m_PlayerXPText->text, "kept");
}

TEST_F(LevelBadgeTest, TheFlagFollowsTheProfileAndAnIdOutsideTheRegistryIsIgnored) {
    ItemContainer::RegisterTemplate();
    // The container has to be instantiated before m_Instance is read for the textures.
    engine::Object::Instantiate(ItemContainer::kTemplateName);
    const auto& flags = ItemContainer::m_Instance->m_FlagTexturs;
    InventoryController::LoadDefaultPlayer();
    ASSERT_NE(badge->m_Flag.Get(), nullptr);
    auto* image = badge->m_Flag->GetComponent<ui::RawImage>();
    InventoryController::m_PlayerData->m_FlagID = 3;
    world.Step();
    EXPECT_EQ(image->texture, flags[3]);
    InventoryController::m_PlayerData->m_FlagID = 12;  // the next frame shows a new pick
    world.Step();
    EXPECT_EQ(image->texture, flags[12]);
    InventoryController::m_PlayerData->m_FlagID = 100000;
    world.Step();
    EXPECT_EQ(image->texture, flags[12]);
}

TEST_F(LevelBadgeTest, ABlinkLastsFortyFiveHundredths) {
    auto* animator = badge->gameObject().GetComponent<anim::Animator>();
    badge->Blink();
    EXPECT_TRUE(animator->GetBool("Blink"));
    // 0.4 s lies before the end at 0.45 s and 0.5 s after it.
    world.StepSeconds(0.4f);
    EXPECT_TRUE(animator->GetBool("Blink"));
    world.StepSeconds(0.1f);
    EXPECT_FALSE(animator->GetBool("Blink"));
}

}  // namespace
