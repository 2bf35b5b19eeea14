// The house ad: shown only once its video is prepared (checked once a second), and a store
// link only for a promoted id of the package-id form.
#include <gtest/gtest.h>

#include "core/InventoryController.h"
#include "platform/engine/engine.h"
#include "platform/services/video_player.h"
#include "platform/ui/graphic.h"
#include "rewards/HouseAdsController.h"
#include "tests/support/test_world.h"

namespace {

class HouseAdsTest : public ::testing::Test {
protected:
    HouseAdsTest() {
        engine::GameObject* root = engine::GameObject::Create("HouseAds");
        house = root->AddComponent<HouseAdsController>();
        player = root->AddComponent<services::VideoPlayer>();
        player->SetClip("promo");
        player->SetPrepareSeconds(1.25);
        house->m_VideoPlayer = player;
        panel = engine::GameObject::Create("Panel");
        panel->transform().SetParent(&root->transform());
        image = panel->AddComponent<ui::RawImage>();
        house->m_RawImage = image;
        panel->SetActive(false);
        // Stepped last, once player, image and hidden panel are wired, so no frame runs over a
        // half-built ad.
        world.Step();
    }
    TestWorld world{0.25f};
    HouseAdsController* house = nullptr;
    services::VideoPlayer* player = nullptr;
    engine::GameObject* panel = nullptr;
    ui::RawImage* image = nullptr;
};

TEST_F(HouseAdsTest, OpensOnTheFirstOnceASecondCheckAfterTheVideoIsPrepared) {
    house->ShowAd();
    world.StepSeconds(1.5f);  // prepared at 1.25 s, but the next check is at 2 s
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_FALSE(panel->ActiveSelf());
    // 1.5 + 0.75 = 2.25 s, just past the check at 2 s.
    world.StepSeconds(0.75f);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(image->texture, player->Texture());
    EXPECT_FALSE(image->texture.empty());
}

TEST_F(HouseAdsTest, StoreLinkOnlyForAPackageId) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"com.vask.promo_2", "market://details?id=com.vask.promo_2"},
        {"promo", ""},
        {"com.x&referrer=evil", ""},
        {"com..x", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& [id, link] : cases) {
        // The URL list carries over from case to case, so each is measured against the count
        // before it.
        const std::size_t before = engine::Application::OpenedURLs().size();
        InventoryController::m_PromoGameLink = id;
        house->OpenLink();
        const auto& urls = engine::Application::OpenedURLs();
        if (link.empty()) {
            EXPECT_EQ(urls.size(), before) << id;
        } else {
            // Fatal, because back() below needs an entry.
            ASSERT_EQ(urls.size(), before + 1) << id;
            EXPECT_EQ(urls.back(), link);
        }
    }
}

}  // namespace
