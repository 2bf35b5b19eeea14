/*
 * Checks how loud each ear hears a sound, and where the listener and the sounds are taken to be.
 * SpatialGain is tested as plain arithmetic on an emitter and a listener pose, with no world. The
 * ListenerTest cases then build objects and check what feeds it: the pose from a listener
 * component or the main camera, and the emitter from a source's settings and position, also as
 * kept in the play log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using audio::AudioClips;
using audio::AudioListener;
using audio::AudioSource;
using audio::Emitter;
using audio::ListenerPose;
using audio::PlayLog;
using audio::PlayRecord;
using audio::SpatialGain;
using engine::Vector3;

namespace {

// One row of the gain table: the emitter's blend, position and distances, and the gain expected in
// each ear. Rows that leave out the distances get 1 and 500.
struct GainCase {
    std::string what;
    float blend;
    Vector3 position;
    float left, right;
    float minDistance = 1;
    float maxDistance = 500;
};

// The listener at the origin facing +z, so +x is its right.
ListenerPose AtOrigin() {
    // Position and axes keep their defaults; present is what separates this pose from an empty
    // one, for which sounds play flat.
    ListenerPose l;
    l.present = true;
    return l;
}

}  // namespace

TEST(SpatialGain, FallsOffWithDistanceAndPansBySide) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Full gain holds up to the minimum distance, then falls as minimum / distance: 1 / 4 = 0.25
    // at 4 m, and 1 / 500 = 0.002 from the maximum on. Blend mixes that with a flat 1: half
    // positioned at 4 m to the right gives 0.5 + 0.5 * 0 left and 0.5 + 0.5 * 0.25 = 0.625 right.
    // The value 0.5412 is √2 * cos 67.5°, an equal-power pan half way to the right.
    const std::vector<GainCase> cases = {
        {"flat source far right", 0, {50, 0, 0}, 1, 1},
        {"ahead at the minimum distance", 1, {0, 0, 1}, 1, 1},
        {"ahead inside the minimum distance", 1, {0, 0, 0.5f}, 1, 1},
        {"on the listener", 1, {0, 0, 0}, 1, 1},
        {"ahead at 4 m", 1, {0, 0, 4}, 0.25f, 0.25f},
        {"right at 4 m", 1, {4, 0, 0}, 0, 0.25f},
        {"left at 2 m", 1, {-2, 0, 0}, 0.5f, 0},
        {"behind at 2 m", 1, {0, 0, -2}, 0.5f, 0.5f},
        {"above at 10 m", 1, {0, 10, 0}, 0.1f, 0.1f},
        {"past the maximum: held there", 1, {0, 0, 1000}, 0.002f, 0.002f},
        {"half positioned, right at 4 m", 0.5f, {4, 0, 0}, 0.5f, 0.625f},
        {"a larger minimum distance", 1, {0, 0, 20}, 0.5f, 0.5f, 10},
        // Within the minimum distance the pan eases to the centre: half way to hard right.
        {"right inside the minimum distance", 1, {0.5f, 0, 0}, 0.5412f, 1},
        {"position not a number", 1, {nan, 0, 0}, 0, 0},
        {"position not a number, quarter positioned", 0.25f, {nan, 0, 0}, 0.75f, 0.75f},
        {"blend not a number", nan, {4, 0, 0}, 1, 1},
    };
    // A position that is not a number silences the positioned share alone: at a quarter blend,
    // 0.75 is left. A blend that is not a number counts as flat.
    for (const auto& c : cases) {
        Emitter e{c.blend, c.position, c.minDistance, c.maxDistance};
        audio::StereoGain g = SpatialGain(e, AtOrigin());
        EXPECT_NEAR(g.left, c.left, 1e-4f) << c.what;
        EXPECT_NEAR(g.right, c.right, 1e-4f) << c.what;
    }
    // Nobody listening: positioned sounds play flat.
    audio::StereoGain g = SpatialGain({1, {4, 0, 0}}, ListenerPose{});
    EXPECT_EQ(g.left, 1);
    EXPECT_EQ(g.right, 1);
}

TEST(SpatialGain, SweepingFromLeftToRightMovesTheSoundAcrossTheEars) {
    // Both start outside the range of gains, so the first angle passes whatever it gives.
    float lastLeft = 2, lastRight = -1;
    for (int deg = -90; deg <= 90; deg += 15) {
        const float a = static_cast<float>(deg) * engine::Mathf::Deg2Rad;
        // Walks a half circle of 5 m from hard left through straight ahead to hard right. Distance
        // stays the same, so changes in gain come from the pan alone.
        audio::StereoGain g = SpatialGain({1, {5 * std::sin(a), 0, 5 * std::cos(a)}}, AtOrigin());
        EXPECT_LE(g.left, lastLeft + 1e-6f) << deg;
        EXPECT_GE(g.right, lastRight - 1e-6f) << deg;
        // Panning may turn one ear down but must not lift the other above the distance gain of 1 /
        // 5.
        EXPECT_LE(std::max(g.left, g.right), 0.2f + 1e-6f) << "5 m away: a fifth";
        lastLeft = g.left;
        lastRight = g.right;
    }
}

// Gives each test its own world. Sources hold clips, so the runtime is reset before the clips are
// cleared.
struct ListenerTest : ::testing::Test {
    TestWorld world;
    void TearDown() override {
        engine::Runtime::Get().Reset();
        AudioClips::ClearForTests();
    }
};

TEST_F(ListenerTest, TheListenerComponentHearsElseTheMainCamera) {
    // With neither a listener nor a camera, nobody is present.
    EXPECT_FALSE(AudioListener::Current().present);

    auto* cam = engine::GameObject::Create("Main Camera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({1, 2, 3});
    ListenerPose p = AudioListener::Current();
    ASSERT_TRUE(p.present);
    EXPECT_FLOAT_EQ(p.position.x, 1);
    EXPECT_FLOAT_EQ(p.position.z, 3);
    EXPECT_NEAR(p.right.x, 1, 1e-5f);

    // A listener on the player's head, facing +x: its right ear points to -z.
    auto* head = engine::GameObject::Create("Head");
    auto* ear = head->AddComponent<AudioListener>();
    head->transform().SetPosition({5, 0, 0});
    head->transform().SetForward({1, 0, 0});
    p = AudioListener::Current();
    EXPECT_FLOAT_EQ(p.position.x, 5);
    EXPECT_NEAR(p.right.z, -1, 1e-5f);
    // 4 m from the head towards -z, which is its right side: almost nothing on the left and 1 / 4
    // on the right. Heard from the camera's axes the result would differ.
    Emitter northOfIt{1, {5, 0, -4}};
    EXPECT_LT(SpatialGain(northOfIt, p).left, 0.01f);
    EXPECT_NEAR(SpatialGain(northOfIt, p).right, 0.25f, 1e-4f);

    // Disabling, switching off the object and destroying it each hand hearing back to the camera.
    // The positions, 5 for the head and 1 for the camera, tell which one answers.
    ear->SetEnabled(false);
    EXPECT_FLOAT_EQ(AudioListener::Current().position.x, 1) << "back to the camera";
    ear->SetEnabled(true);
    head->SetActive(false);
    EXPECT_FLOAT_EQ(AudioListener::Current().position.x, 1);
    head->SetActive(true);
    // Destroyed at once, because the next line asks for the listener without a frame in between.
    engine::Runtime::Get().DestroyImmediate(head);
    EXPECT_FLOAT_EQ(AudioListener::Current().position.x, 1);
}

TEST_F(ListenerTest, ClonesKeepTheirPlaceSettingsAndTheirListener) {
    auto* player = engine::GameObject::Create("NetPlayer");
    auto* ear = player->AddComponent<AudioListener>();
    auto* feet = player->AddComponent<AudioSource>();
    feet->playOnAwake = false;
    feet->spatialBlend = 0.8f;
    feet->minDistance = 3;
    feet->maxDistance = 60;
    engine::GameObject* copy =
        engine::Object::Instantiate(*player, {7, 0, 0}, engine::Quaternion::identity());
    auto* copied = copy->GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->spatialBlend, 0.8f);
    EXPECT_FLOAT_EQ(copied->minDistance, 3);
    EXPECT_FLOAT_EQ(copied->maxDistance, 60);
    // The emitter follows the clone's own transform, not the place of the object it was copied
    // from.
    EXPECT_FLOAT_EQ(copied->emitter().position.x, 7);
    ASSERT_NE(copy->GetComponent<AudioListener>(), nullptr);
    // With the original's listener off, the clone's is the one left to answer.
    ear->SetEnabled(false);
    EXPECT_FLOAT_EQ(AudioListener::Current().position.x, 7) << "the clone's listener hears";
}

TEST_F(ListenerTest, OneShotsCarryWhereTheyWerePlayed) {
    auto* body = engine::GameObject::Create("NetPlayer");
    body->transform().SetPosition({10, 0, -3});
    auto* feet = body->AddComponent<AudioSource>();
    feet->playOnAwake = false;
    feet->spatialBlend = 1;
    feet->minDistance = 2;
    feet->maxDistance = 80;
    // The record holds the emitter's place and distances, so a one-shot can be positioned from the
    // log alone.
    feet->PlayOneShot(AudioClips::Get("Footstep"));
    const PlayRecord* step = PlayLog::Last();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->sourceId, feet->Id());
    EXPECT_FLOAT_EQ(step->emitter.spatialBlend, 1);
    EXPECT_FLOAT_EQ(step->emitter.position.x, 10);
    EXPECT_FLOAT_EQ(step->emitter.position.z, -3);
    EXPECT_FLOAT_EQ(step->emitter.minDistance, 2);
    EXPECT_FLOAT_EQ(step->emitter.maxDistance, 80);

    AudioSource::PlayClipAtPoint(AudioClips::Get("Explosion"), {0, 1, 40}, 0.7f);
    const PlayRecord* boom = PlayLog::Last();
    ASSERT_NE(boom, step);
    EXPECT_EQ(boom->kind, PlayRecord::Kind::OneShot);
    EXPECT_EQ(boom->clip, "Explosion");
    // A clip played at a point has no source component, and the id 0 says so. It is fully
    // positioned, and its volume is the one passed in.
    EXPECT_EQ(boom->sourceId, 0u);
    EXPECT_FLOAT_EQ(boom->volume, 0.7f);
    EXPECT_FLOAT_EQ(boom->emitter.spatialBlend, 1);
    EXPECT_FLOAT_EQ(boom->emitter.position.z, 40);

    const size_t logged = PlayLog::Records().size();
    // A null clip is ignored and leaves no record.
    AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0});
    EXPECT_EQ(PlayLog::Records().size(), logged);
}
