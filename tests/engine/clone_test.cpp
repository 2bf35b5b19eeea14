/*
 * Checks what Object::Instantiate makes of an existing object tree. Components are copied first,
 * then RemapReferences turns pointers into the original tree into pointers into the new one, and
 * only then does Awake run. Gun records what it sees at each stage so the tests can check that
 * order. A component type without its own copy is dropped with a warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/clone_map.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {
// A weapon-like behaviour: plain settings, run-time state, and references into its own
// tree (the muzzle) and outside it (the owner's camera).
class Gun : public Component {
public:
    // Gives this exact class its copy. A derived class has to declare its own, as SawnOff below
    // shows.
    ENGINE_COPYABLE(Gun)
    int ammo = 30;
    std::string clip = "shot";
    GameObject* muzzle = nullptr;
    Transform* sight = nullptr;
    Ref<Renderer> flash;
    GameObject* camera = nullptr;
    std::vector<GameObject*> barrels;
    bool awoken = false;
    int updates = 0;
    // What muzzle pointed at when Awake ran. Comparing it with the clone's muzzle proves that the
    // references were already remapped by then.
    GameObject* muzzleAtAwake = nullptr;

    void Awake() override {
        awoken = true;
        muzzleAtAwake = muzzle;
    }
    void Update() override { ++updates; }
    void Fire() { --ammo; }
    // Each member that can point into the tree must be handed to the map; one left out would keep
    // pointing at the original's objects. Targets outside the tree and null come back unchanged,
    // so passing them is harmless.
    void RemapReferences(const CloneMap& map) override {
        map.Remap(muzzle);
        map.Remap(sight);
        map.Remap(flash);
        map.Remap(camera);
        map.Remap(barrels);
    }

protected:
    // Makes Fire callable by name, which SendMessage needs.
    void BindMethods(MethodTable& t) override { t.Add("Fire", &Gun::Fire); }
};

// Has no copy at all, so cloning its object must leave it out.
class NoCopy : public Component {};

// Inherits Gun's copy without one of its own: copying it would slice.
class SawnOff : public Gun {};

struct Clone : ::testing::Test {
    TestWorld world;
};
}  // namespace

TEST_F(Clone, CopiesComponentsAndPointsInnerReferencesAtTheClone) {
    GameObject* camera = GameObject::Create("Camera");
    GameObject* weapon = GameObject::Create("Weapon");
    weapon->SetTag("Gun");
    weapon->SetLayer(3);
    GameObject* muzzle = GameObject::Create("Muzzle");
    muzzle->transform().SetParent(&weapon->transform());
    muzzle->transform().SetLocalPosition({0, 0, 1});
    auto* flashOriginal = muzzle->AddComponent<Renderer>();
    flashOriginal->material().color = Color(1, 0.5f, 0, 1);
    flashOriginal->SetEnabled(false);
    auto* gun = weapon->AddComponent<Gun>();
    gun->ammo = 7;
    gun->muzzle = muzzle;
    gun->sight = &muzzle->transform();
    gun->flash = flashOriginal;
    gun->camera = camera;
    // One target inside the tree, one outside and one null, to cover the three outcomes of
    // remapping in a single list.
    gun->barrels = {muzzle, camera, nullptr};
    // Lets the original run for some frames first, so that its update count is no longer the
    // starting value when it is copied.
    world.Step(3);

    GameObject* copy = Object::Instantiate(*weapon, Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Tag(), "Gun");
    EXPECT_EQ(copy->Layer(), 3);
    auto* g = copy->GetComponent<Gun>();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g, gun);
    EXPECT_EQ(g->ammo, 7);
    EXPECT_EQ(g->clip, "shot");
    GameObject* newMuzzle = &copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(g->muzzle, newMuzzle) << "inside the tree: the clone's own muzzle";
    EXPECT_EQ(g->muzzleAtAwake, newMuzzle) << "remapped before Awake";
    EXPECT_EQ(g->sight, &newMuzzle->transform());
    auto* newFlash = newMuzzle->GetComponent<Renderer>();
    ASSERT_NE(newFlash, nullptr);
    EXPECT_EQ(g->flash.Get(), newFlash);
    EXPECT_FALSE(newFlash->Enabled()) << "the enabled flag copies";
    EXPECT_EQ(newFlash->material().color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(g->camera, camera) << "outside the tree: unchanged";
    EXPECT_EQ(g->barrels, (std::vector<GameObject*>{newMuzzle, camera, nullptr}));
    // The clone is placed at (5, 0, 0) without rotation and the muzzle keeps its local offset (0,
    // 0, 1), which together give (5, 0, 1).
    EXPECT_EQ(newMuzzle->transform().Position(), Vector3(5, 0, 1));

    // A working copy: its own life cycle, methods by name, and the original untouched.
    EXPECT_TRUE(g->awoken);
    EXPECT_EQ(g->updates, gun->updates) << "run-time members copy as they are";
    int before = g->updates;
    world.Step();
    // One frame, one update: the clone takes part in the frame loop by itself.
    EXPECT_EQ(g->updates, before + 1);
    EXPECT_TRUE(copy->SendMessage("Fire"));
    // Firing the clone takes its ammo from 7 to 6 while the original stays at 7, so the two share
    // no state.
    EXPECT_EQ(g->ammo, 6);
    EXPECT_EQ(gun->ammo, 7);
    EXPECT_EQ(gun->muzzle, muzzle);
    // Destroying the original and stepping once would empty a flash reference that still led to
    // the old renderer.
    Object::Destroy(weapon);
    world.Step();
    EXPECT_EQ(g->flash.Get(), newFlash) << "the clone outlives its original";
}

TEST_F(Clone, ComponentsWithoutACopyAreLeftOutWithAWarning) {
    GameObject* row = GameObject::Create("Row");
    row->AddComponent<NoCopy>();
    row->AddComponent<SawnOff>();
    row->AddComponent<Gun>()->ammo = 2;
    GameObject* copy = Object::Instantiate(*row);
    EXPECT_EQ(copy->GetComponent<NoCopy>(), nullptr);
    EXPECT_EQ(copy->GetComponent<SawnOff>(), nullptr) << "never a sliced copy";
    auto guns = copy->GetComponents<Gun>();
    // Exactly one Gun: the SawnOff must not appear as a plain Gun that has lost its derived part.
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0]->ammo, 2);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "NoCopy on Row has no copy"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "SawnOff on Row has no copy"));
}

// The clone takes over the inactive state, so Awake is held back at cloning. SetActive(true) then
// runs it at once, without a frame in between.
TEST_F(Clone, AnInactiveOriginalGivesAnInactiveCloneThatWakesWhenShown) {
    GameObject* row = GameObject::Create("Row");
    row->SetActive(false);
    row->AddComponent<Gun>();
    GameObject* copy = Object::Instantiate(*row);
    auto* g = copy->GetComponent<Gun>();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_FALSE(g->awoken);
    copy->SetActive(true);
    EXPECT_TRUE(g->awoken);
}
