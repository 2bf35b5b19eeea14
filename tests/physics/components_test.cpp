// Collider, rigid body and controller components in the running engine: placement from
// transforms, contacts delivered in the fixed step, queries, and the map loader.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/rendering.h"
#include "platform/physics/map_loader.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Runs physics components in a small TestWorld and checks what game code sees of them: contact
// callbacks, ray and overlap results, moved transforms and scenes built from map files. Each test
// creates its TestWorld first, builds objects with Box, Player or MapLoader, steps the world and
// then reads the outcome. Recorder turns callbacks into text lines in the order they arrive, so a
// test can compare a whole history and notice an extra or missing event. Some checks deliberately
// query with no step in between, to pin down which changes take effect at once.
struct Recorder : Component {
    std::vector<std::string> log;
    void OnTriggerEnter(Collider* other) override {
        log.push_back("enter " + other->gameObject().Name() + " " + other->gameObject().Tag());
    }
    void OnTriggerExit(Collider* other) override {
        log.push_back("exit " + other->gameObject().Name());
    }
    void OnCollisionEnter(const Collision& c) override {
        // Keeps the velocity of the first contact only, since a bouncing body hits again at other
        // speeds. The test must come before the push_back below, and a trigger event logged
        // earlier would also keep impact from being set.
        if (log.empty()) impact = c.relativeVelocity;
        log.push_back("hit " + c.gameObject->Name() + " " + c.gameObject->Tag());
    }
    Vector3 impact;
};

// The size is the full extent and pos is the centre, so a size of {4, 4, 2} at z = 6 fills z from
// 5 to 7. No Rigidbody is added; a test that wants one adds it afterwards.
GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, int layer = Layers::Default,
                bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform().SetPosition(pos);
    auto* b = go->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    return go;
}

// The tag shows up in the Recorder lines and the layer is one that kShotMask leaves out, so
// changing either breaks the expected texts or the shot tests.
GameObject* Player(const std::string& name, Vector3 pos) {
    GameObject* go = GameObject::Create(name);
    go->SetTag("NetPlayer");
    go->SetLayer(Layers::CharController);
    go->transform().SetPosition(pos);
    go->AddComponent<CharacterController>();
    return go;
}

// GetMask sets the bits of the two named layers and ~ flips them, which leaves every other layer
// able to stop a shot.
const unsigned kShotMask = ~LayerMask::GetMask({"CharController", "InvisibleWall"});

}  // namespace

// The player walks 80 moves of 0.2, or 16 m, straight through a zone that fills z from 5 to 7. It
// overlaps the zone for at least ten steps, yet each side may log only one enter and one exit.
TEST(PhysicsComponents, TriggerContactsReachBothObjectsOnceEach) {
    TestWorld world(0.02f);
    Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    GameObject* zone = Box("Killer_Sphere", {0, 1, 6}, {4, 4, 2}, Layers::InvisibleWall, true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* p = Player("P1", {0, 1.05f, 0});
    auto* playerLog = p->AddComponent<Recorder>();
    auto* cc = p->GetComponent<CharacterController>();
    for (int i = 0; i < 80; ++i) {
        // The small downward part keeps the controller pressed to the floor, whose top is at y =
        // 0.
        cc->Move({0, -0.02f, 0.2f});
        world.Step();
    }
    EXPECT_GT(p->transform().Position().z, 10);
    EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"enter P1 NetPlayer", "exit P1"}));
    EXPECT_EQ(playerLog->log,
              (std::vector<std::string>{"enter Killer_Sphere Untagged", "exit Killer_Sphere"}));
}

// The player stands still inside the pickup while its collider goes off and on. The whole log is
// compared, so switching off must forget the contact without reporting an exit, and switching on
// must report a new enter.
TEST(PhysicsComponents, SwitchedOffPickupTriggersAgainWhenBack) {
    TestWorld world(0.02f);
    GameObject* pickup = Box("PickupHealth", {0, 1, 0}, {1, 1, 1}, Layers::Default, true);
    auto* log = pickup->AddComponent<Recorder>();
    Player("P1", {0, 1, 0});
    world.Step();
    auto* box = pickup->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    // Five steps pass with the collider off, and none of them may add a line to the log.
    world.Step(5);
    box->SetEnabled(true);
    world.Step();
    EXPECT_EQ(log->log, (std::vector<std::string>{"enter P1 NetPlayer", "enter P1 NetPlayer"}));
}

TEST(PhysicsComponents, AMissileReportsWhatItHits) {
    TestWorld world(0.02f);
    GameObject* floor = Box("Water", {0, -0.5f, 0}, {20, 1, 20});
    floor->SetTag("DeathCollider");
    GameObject* missile = GameObject::Create("Missle");
    missile->transform().SetPosition({0, 3, 0});
    auto* rb = missile->AddComponent<Rigidbody>();
    missile->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* log = missile->AddComponent<Recorder>();
    // The missile starts downward at 5 m/s and gravity adds to that on the way, which is why the
    // impact speed below has to be above 5.
    rb->AddForce({0, -5, 0}, ForceMode::VelocityChange);
    world.StepSeconds(3);
    ASSERT_FALSE(log->log.empty());
    // Only the first line is checked, because a bounce can log further hits.
    EXPECT_EQ(log->log.front(), "hit Water DeathCollider");
    // The ground rushing up at the speed it arrived with, not the speed after the bounce.
    EXPECT_GT(log->impact.y, 5.0f);
    // The floor's top is at y = 0, so a sphere of radius 0.2 at rest has its centre at 0.2.
    EXPECT_NEAR(missile->transform().Position().y, 0.2f, 0.05f);
}

// Adds collider and body in both orders, as each has to pick up the other whichever comes first.
// Body a, without gravity, covers 1 m in one second at 1 m/s, while the kinematic b must hang at y
// = 10.
TEST(PhysicsComponents, RigidBodyFollowsItsSettingsInAnyOrder) {
    TestWorld world(0.02f);
    GameObject* a = GameObject::Create("A");  // collider first, then the body
    a->AddComponent<BoxCollider>();
    auto* ra = a->AddComponent<Rigidbody>();
    ra->SetUseGravity(false);
    ra->SetVelocity({1, 0, 0});
    GameObject* b = GameObject::Create("B");  // body first, held kinematic
    b->transform().SetPosition({0, 10, 0});
    auto* rb = b->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    b->AddComponent<SphereCollider>();
    world.StepSeconds(1);
    EXPECT_NEAR(a->transform().Position().x, 1, 0.05f);
    EXPECT_NEAR(b->transform().Position().y, 10, 1e-4f);
    // Released, the body must fall more than 1 m in half a second. At 9.81 m/s² it falls 0.5 *
    // 9.81 * 0.25, about 1.2 m.
    rb->SetKinematic(false);
    world.StepSeconds(0.5f);
    EXPECT_LT(b->transform().Position().y, 9);
}

// Along the ray stand the glass, then the other player's capsule, then a head box inside it. The
// shot mask has to pass the first two and reach the head.
TEST(PhysicsComponents, ShotsSkipControllersAndInvisibleWalls) {
    TestWorld world(0.02f);
    GameObject* shooter = Player("Shooter", {0, 1, 0});
    Player("Other", {0, 1, 5});
    Box("Glass", {0, 1, 3}, {4, 4, 0.2f}, Layers::InvisibleWall);
    GameObject* head = Box("Head_jnt", {0, 1.6f, 5}, {0.4f, 0.4f, 0.4f}, Layers::Char);
    head->SetTag("HitCollision");
    world.Step();
    // The eye is inside the shooter's own capsule, so the rays below also check that a ray does
    // not report the shape it starts in.
    const Vector3 eye = shooter->transform().Position() + Vector3(0, 0.6f, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, &hit, 5000, kShotMask));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Head_jnt");
    EXPECT_EQ(hit.collider->gameObject().Tag(), "HitCollision");
    // The head box is centred at z = 5 and is 0.4 deep, so its near face is at 4.8. Its normal
    // points back along the ray.
    EXPECT_NEAR(hit.distance, 4.8f, 0.01f);
    EXPECT_NEAR(hit.point.z, 4.8f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // Without the mask the glass comes first; the shooter's own capsule never does.
    ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Glass");
    auto all = Physics::RaycastAll(eye, {0, 0, 1}, 100, LayerMask::All);
    // Three hits and not four: the shooter's capsule is missing even with all layers on. The list
    // runs from nearest to farthest.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].collider->gameObject().Name(), "Other");
    EXPECT_EQ(all[2].collider->gameObject().Name(), "Head_jnt");
}

TEST(PhysicsComponents, GoneObjectsLeaveTheWorld) {
    TestWorld world(0.02f);
    GameObject* wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    GameObject* crate = Box("Crate", {0, 0, 10}, {2, 2, 1});
    world.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Wall");
    // There is no step before the next ray, so an inactive object must leave the queries at once.
    wall->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Crate");
    Object::Destroy(crate);
    // A destroyed object gets one step before its absence is checked, unlike an inactive one.
    world.Step();
    // The wall is still inactive here, so a miss means that the crate is gone too.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    wall->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    Runtime::Get().Reset();
    // Reset has to release the bodies as well as the objects, or they would stay in the world for
    // the next test.
    EXPECT_EQ(Physics::World().BodyCount(), 0u);
}

// Moves and scales the object through its transform alone, with no call on the collider, and
// expects the shape to have followed after one step.
TEST(PhysicsComponents, CollidersFollowTheirTransformEachFixedStep) {
    TestWorld world(0.02f);
    GameObject* target = Box("Target", {0, 0, 5}, {1, 1, 1});
    world.Step();
    target->transform().SetPosition({10, 0, 5});
    world.Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));
    // Scale reaches the shape too.
    target->transform().SetLocalScale({30, 1, 1});
    world.Step();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

// The wall is left out by its layer and Far by its distance, its nearest face being 39.5 away. A
// and B are equally far from the centre, so distance cannot decide their order.
TEST(PhysicsComponents, OverlapSphereFindsHitBoxesInCreationOrder) {
    TestWorld world(0.02f);
    GameObject* a = Box("A", {2, 0, 0}, {1, 1, 1}, Layers::Char);
    Box("Wall", {0, 2, 0}, {1, 1, 1});
    GameObject* b = Box("B", {-2, 0, 0}, {1, 1, 1}, Layers::Char);
    Box("Far", {40, 0, 0}, {1, 1, 1}, Layers::Char);
    world.Step();
    auto found = Physics::OverlapSphere({0, 0, 0}, 10, LayerMask::GetMask({"Char"}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(&found[0]->gameObject(), a);
    EXPECT_EQ(&found[1]->gameObject(), b);
}

TEST(PhysicsComponents, ControllerMovesItsObjectAndReportsGround) {
    TestWorld world(0.02f);
    Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    GameObject* p = Player("P1", {0, 3, 0});
    auto* cc = p->GetComponent<CharacterController>();
    EXPECT_FALSE(cc->IsGrounded());
    float vy = 0;
    for (int i = 0; i < 100; ++i) {
        // Without this reset the fall speed would keep growing while the player stands on the
        // floor.
        if (cc->IsGrounded()) vy = 0;
        // The pull is applied by hand, 1 m/s more per step. It comes after the reset, so a
        // standing player is still pushed down 0.02 m each move and keeps touching the floor. The
        // 2 m drop takes about 14 steps: 0.02 * (1 + 2 + ... + 14) = 2.1.
        vy -= 50 * 0.02f;
        cc->Move(Vector3(1, vy, 0) * 0.02f);
        world.Step();
    }
    EXPECT_TRUE(cc->IsGrounded());
    // The object's origin is 1 m above its feet, so it rests at y = 1. Sideways it covers 100
    // moves of 0.02 m, which is 2 m.
    EXPECT_NEAR(p->transform().Position().y, 1.0f, 0.03f);
    EXPECT_NEAR(p->transform().Position().x, 2.0f, 0.05f);
    // A copy placed by the network, never moved, reads the ground under it.
    GameObject* remote = Player("P2", {5, 1.02f, 0});
    // With no Move made, the answer has to come from looking at the world and not from the last
    // move's result. Feet 0.02 m above the floor count as grounded; at y = 4 they are 3 m up and
    // do not.
    EXPECT_TRUE(remote->GetComponent<CharacterController>()->IsGrounded());
    remote->transform().SetPosition({5, 4, 0});
    EXPECT_FALSE(remote->GetComponent<CharacterController>()->IsGrounded());
    // Switched off (a dead player): no moves, no ground, no ray hits.
    cc->SetEnabled(false);
    // Move on a disabled controller returns 0, meaning no contact flags.
    EXPECT_EQ(cc->Move({1, 0, 0}), 0);
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10, LayerMask::All));
}

// Loads a shipped map for real, so the names, tags and counts below are tied to that file, and
// editing the map can fail this test.
TEST(PhysicsComponents, MapLoaderBuildsTheSceneObjects) {
    TestWorld world(0.02f);
    physics::SetMapDirectory(std::string(GAME_SOURCE_DIR) + "/assets/maps");
    std::vector<GameObject*> roots;
    // The top-level objects are handed back in roots, with the level geometry first.
    ASSERT_TRUE(MapLoader::Load("Rizaza", &roots));
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front()->Name(), "Level");
    GameObject* boxes = GameObject::Find("WeaponSpawnPointParent");
    ASSERT_NE(boxes, nullptr);
    ASSERT_GE(boxes->transform().ChildCount(), 63);
    GameObject& box7 = boxes->transform().GetChild(7)->gameObject();
    // A box's name equals its child index, so its number can be used for either lookup.
    EXPECT_EQ(box7.Name(), "7");
    EXPECT_EQ(box7.Tag(), "WSP");
    EXPECT_TRUE(box7.GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Pod").size(), 2u);
    GameObject* pod = GameObject::Find("RedFlagBase");
    ASSERT_NE(pod, nullptr);
    EXPECT_FALSE(pod->GetComponent<Renderer>()->Enabled());
    EXPECT_FALSE(
        pod->transform().Find("Flag")->gameObject().GetComponent<MeshCollider>()->Enabled());
    GameObject* sphere = GameObject::Find("Killer_Sphere");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->Layer(), Layers::InvisibleWall);
    ASSERT_NE(MapLoader::Current(), nullptr);
    EXPECT_EQ(MapLoader::Current()->settings.count("zoneStageDelays"), 1u);

    // A player dropped at a lobby spawn point stands on the ground and starts inside
    // the zone; shrinking the zone's object puts it outside.
    Transform* spawn = GameObject::Find("SpawnPoints")->transform().GetChild(0);
    GameObject* p = Player("P1", spawn->Position());
    auto* log = p->AddComponent<Recorder>();
    world.Step();
    RaycastHit hit;
    // The mask matters here: the ray starts at the new player's position and inside the zone, and
    // both are on layers it skips, so the floor is what it finds.
    ASSERT_TRUE(Physics::Raycast(spawn->Position(), {0, -1, 0}, &hit, 5, kShotMask));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Floor");
    EXPECT_EQ(log->log, (std::vector<std::string>{"enter Killer_Sphere Untagged"}));
    // Scaling the parent to a hundredth shrinks the sphere below it. The player has not moved, so
    // the exit has to come from the changed shape alone.
    GameObject::Find("Zone")->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    world.Step();
    EXPECT_EQ(log->log.back(), "exit Killer_Sphere");
}

TEST(PhysicsComponents, AnEnabledMapFlagIsTakenByTouch) {
    TestWorld world(0.02f);
    physics::SetMapDirectory(std::string(GAME_SOURCE_DIR) + "/assets/maps");
    ASSERT_TRUE(MapLoader::Load("Arena"));
    GameObject& flag = GameObject::Find("BlueFlagBase")->transform().Find("Flag")->gameObject();
    auto* log = flag.AddComponent<Recorder>();
    const Vector3 at = flag.transform().Position();
    GameObject* p = Player("Runner", at + Vector3(3, 1.0f, 0));
    world.Step();
    auto* cc = p->GetComponent<CharacterController>();
    // 20 moves of 0.2 take the player 4 m, from 3 m on one side of the flag to 1 m past it.
    for (int i = 0; i < 20; ++i) {
        cc->Move({-0.2f, -0.05f, 0});
        world.Step();
    }
    EXPECT_TRUE(log->log.empty());  // switched off in the map data
    flag.GetComponent<MeshCollider>()->SetEnabled(true);
    // Goes back to the same start for a second pass, so the enabled collider is the only
    // difference between the two walks. The next Move has to start from this new transform
    // position.
    p->transform().SetPosition(at + Vector3(3, 1.0f, 0));
    for (int i = 0; i < 20; ++i) {
        cc->Move({-0.2f, -0.05f, 0});
        world.Step();
    }
    ASSERT_FALSE(log->log.empty());
    EXPECT_EQ(log->log.front(), "enter Runner NetPlayer");
}

// A name with path parts must be refused with a logged error and leave nothing built, which is why
// the scene is searched for a level afterwards.
TEST(PhysicsComponents, MapLoaderRefusesUnsafeNames) {
    TestWorld world(0.02f);
    EXPECT_FALSE(MapLoader::Load("../../etc/passwd"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "not a map name"));
    EXPECT_EQ(GameObject::Find("Level"), nullptr);
}

TEST(PhysicsClone, AClonedColliderHasABodyOfItsOwnWhereTheCloneIs) {
    TestWorld world;
    GameObject* crate = Box("Crate", {0, 0, 5}, {1, 1, 1});
    // Kinematic is a setting the clone has to copy, and it also keeps the crate in place against
    // gravity.
    crate->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* copy = Object::Instantiate(*crate, Vector3(10, 0, 5), Quaternion::identity());
    auto* box = copy->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(copy->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(copy->GetComponent<Rigidbody>()->IsKinematic());
    // If both colliders shared one body, destroying the original below would take the copy out of
    // the world too.
    EXPECT_NE(box->Body(), crate->GetComponent<BoxCollider>()->Body());
    world.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, &hit));
    // The hit must name the copy's own component, so its body has to point to the copy and not to
    // the crate.
    EXPECT_EQ(hit.collider, box);
    Object::Destroy(crate);
    world.Step();
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, &hit)) << "the copy outlives its original";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
}
