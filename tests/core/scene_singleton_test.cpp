/*
 * Checks two ways for a component to take a per-type static pointer, one where the latest claim
 * wins and one where the first holds, and that a fresh TestWorld starts with the pointer and
 * registered process state cleared. Awake claims and OnDestroy releases, so creating and
 * destroying game objects drives both.
 */
#include <gtest/gtest.h>

#include "core/ProcessReset.h"
#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

namespace {

class Newest : public engine::Component, private SceneSingleton<Newest> {
public:
    // A reference to the base's pointer, so a write through it changes the pointer itself.
    static inline Newest*& Instance = s_Instance;
    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
};

class First : public engine::Component, private SceneSingleton<First> {
public:
    static inline First*& instance = s_Instance;
    void Awake() override { ClaimIfFree(this); }
    void OnDestroy() override { Release(this); }
};

int g_State = 0;
const ProcessReset kReset([] { g_State = 0; });

TEST(SceneSingletonTest, NewestOrFirstClaimsAndOnlyTheOwnerReleases) {
    TestWorld world;
    Newest* a = engine::GameObject::Create("A")->AddComponent<Newest>();
    Newest* b = engine::GameObject::Create("B")->AddComponent<Newest>();
    EXPECT_EQ(Newest::Instance, b);
    First* f1 = engine::GameObject::Create("F1")->AddComponent<First>();
    First* f2 = engine::GameObject::Create("F2")->AddComponent<First>();
    EXPECT_EQ(First::instance, f1);

    engine::Object::DestroyImmediate(&a->gameObject());  // not the owner
    EXPECT_EQ(Newest::Instance, b);
    // f2 was refused in Awake and isn't promoted now, so the pointer becomes null.
    engine::Object::DestroyImmediate(&f1->gameObject());
    EXPECT_EQ(First::instance, nullptr);
    (void)f2;
}

TEST(SceneSingletonTest, ResetClearsThePointerAndTheProcessState) {
    Newest stray;  // never destroyed by the runtime, so only the reset can clear it
    {
        TestWorld world;
        engine::GameObject::Create("A")->AddComponent<Newest>();
        // A no longer owns the pointer, so its Release can't be what clears it.
        Newest::Instance = &stray;
        g_State = 7;
    }
    TestWorld fresh;
    EXPECT_EQ(Newest::Instance, nullptr);
    EXPECT_EQ(g_State, 0);
}

}  // namespace
