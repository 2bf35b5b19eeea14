// The seasonal dressing: which set applies, what needs a profile, the ambient loop.
#include <gtest/gtest.h>

#include "core/InventoryController.h"
#include "menus/HolidayController.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

namespace {

using engine::GameObject;

// Each test calls Dress with a holiday number, which builds both sets and then wakes the
// controller; Dressed and OwlPlays read what came of it. Both sets share the one clip, so a count
// of its plays does not tell which set made them.
class HolidayTest : public ::testing::Test {
protected:
    struct Set {
        GameObject* mesh;
        engine::Light* light;
        engine::Renderer* sky;
        audio::AudioSource* source;
    };
    Set MakeSet(Holiday& h, const std::string& name) {
        Set s;
        s.mesh = GameObject::Create(name + "Mesh");
        // The mesh starts hidden, so finding it active later proves that the controller switched
        // it on.
        s.mesh->SetActive(false);
        s.light = GameObject::Create(name + "Light")->AddComponent<engine::Light>();
        s.sky = GameObject::Create(name + "Sky")->AddComponent<engine::Renderer>();
        s.source = GameObject::Create(name + "Sound")->AddComponent<audio::AudioSource>();
        h.m_Meshes = {s.mesh, nullptr};  // an empty entry is skipped
        h.m_Light = s.light;
        // Any colour but white would do: Dressed compares with white to tell a touched light from
        // a new one.
        h.m_LightColor = {1, 0.5f, 0, 1};
        h.m_Sky = s.sky;
        h.m_CustomSound.m_AudioSource = s.source;
        h.m_CustomSound.m_ClipsToPlay = {&owl};
        h.m_CustomSound.m_Pitch = {0.8f, 1.2f};
        h.m_CustomSound.m_Volume = {0.3f, 0.6f};
        // A pause of 1 to 2 seconds on top of the 1 second clip gives the rounds of 2 to 3 seconds
        // that the loop test counts on.
        h.m_CustomSound.m_RandomTiming = {1, 2};
        return s;
    }
    // The controller wakes with the scene, after its sets are filled in.
    void Dress(int holiday) {
        // The holiday is set before the object is activated, because the controller makes its
        // choice on waking.
        InventoryController::m_Holiday = holiday;
        GameObject* go = GameObject::Create("Holiday");
        // Adding the component to an inactive object holds back its waking until both sets are
        // filled.
        go->SetActive(false);
        auto* c = go->AddComponent<HolidayController>();
        halloween = MakeSet(c->m_Halloween, "Halloween");
        newYear = MakeSet(c->m_NewYear, "NewYear");
        go->SetActive(true);
    }
    // One changed mark out of the three is enough. The pointers are null until Dress has run, so
    // call that first.
    static bool Dressed(const Set& s) {
        return s.mesh->ActiveSelf() || !(s.light->color == engine::Color::white()) ||
               s.sky->material().mainTextureOffset.x != 0;
    }
    int OwlPlays() { return audio::PlayLog::CountPlays("Owl"); }

    TestWorld world;
    audio::AudioClip owl{"Owl", 1.0f, "", 44100, 1};
    Set halloween{}, newYear{};
};

TEST_F(HolidayTest, OnlyZeroAndOneDressTheScene) {
    InventoryController::LoadDefaultPlayer();
    InventoryController::m_PlayerData->m_IsSFX = true;
    for (int value : {-1, 2}) {
        SCOPED_TRACE(value);
        audio::PlayLog::Clear();
        Dress(value);
        // The longest first round is 3 seconds, so a loop that had wrongly started would have
        // played by now.
        world.StepSeconds(5);
        EXPECT_FALSE(Dressed(halloween));
        EXPECT_FALSE(Dressed(newYear));
        EXPECT_EQ(OwlPlays(), 0);
    }
    Dress(1);
    EXPECT_FALSE(Dressed(halloween));
    EXPECT_TRUE(newYear.mesh->ActiveSelf());
    EXPECT_EQ(newYear.light->color, engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(newYear.sky->material().mainTextureOffset.x, HolidayController::kSkyOffsetX);
}

TEST_F(HolidayTest, WithoutAProfileOnlyTheDecorationsAndTheLight) {
    Dress(0);
    EXPECT_TRUE(halloween.mesh->ActiveSelf());
    EXPECT_EQ(halloween.light->color, engine::Color(1, 0.5f, 0, 1));
    // The sky stays put here, while the New Year set, dressed with a profile loaded, is expected
    // at kSkyOffsetX.
    EXPECT_EQ(halloween.sky->material().mainTextureOffset.x, 0);
    world.StepSeconds(10);
    EXPECT_EQ(OwlPlays(), 0);
}

TEST_F(HolidayTest, TheAmbientLoopPlaysWithinItsRangesWhileEffectsAreOn) {
    InventoryController::LoadDefaultPlayer();
    InventoryController::m_PlayerData->m_IsSFX = true;
    audio::PlayLog::Clear();
    Dress(0);
    world.StepSeconds(1.9f);  // the clip's length plus at least one second of pause
    EXPECT_EQ(OwlPlays(), 0);
    // Now at 3.1 seconds: the first play falls between 2 and 3, the second at 4 or later, so the
    // count is exactly one.
    world.StepSeconds(1.2f);
    ASSERT_EQ(OwlPlays(), 1);
    const audio::PlayRecord* last = audio::PlayLog::Last();
    EXPECT_EQ(last->kind, audio::PlayRecord::Kind::OneShot);
    EXPECT_GE(halloween.source->pitch, 0.8f);
    EXPECT_LE(halloween.source->pitch, 1.2f);
    EXPECT_GE(halloween.source->volume, 0.3f);
    EXPECT_LE(halloween.source->volume, 0.6f);
    world.StepSeconds(12);
    const int played = OwlPlays();
    EXPECT_GE(played, 4);                                // 2 to 3 seconds a round
    InventoryController::m_PlayerData->m_IsSFX = false;  // tested at every play
    world.StepSeconds(12);
    EXPECT_EQ(OwlPlays(), played);
    InventoryController::m_PlayerData->m_IsSFX = true;  // and the loop never ended
    // Four seconds outlast the longest round of 3, so a loop that is still alive must play again.
    world.StepSeconds(4);
    EXPECT_GT(OwlPlays(), played);
}

}  // namespace
