// The Bullet world on its own: queries, the walking capsule, bodies and contacts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/layers.h"
#include "platform/physics/physics_world.h"

using namespace physics;
namespace L = engine::Layers;

namespace {

// Seconds per simulated step, fifty to the second. Walk multiplies velocities by it to get the
// displacement for one move, and the body tests pass the same value to Step, so speeds and
// distances can be worked out by hand: 2 m/s covers 0.04 m in a step.
constexpr float kDt = 0.02f;

// Takes half sizes, not full ones: a centre of z = 5 with a half depth of 0.5 puts the near face
// at z = 4.5, and the distances expected below are worked out that way. The body kind stays at
// BodyDesc's default.
BodyId AddBox(PhysicsWorld& w, btVector3 center, btVector3 half, int layer = 0,
              bool trigger = false, btQuaternion rot = btQuaternion::getIdentity()) {
    BodyDesc d;
    d.shape.type = ShapeType::Box;
    d.shape.halfExtents = half;
    d.transform = btTransform(rot, center);
    d.layer = layer;
    d.trigger = trigger;
    return w.Create(d);
}

// A centre at y = -0.5 with a half height of 0.5 puts the top at y = 0, so heights in the tests
// read directly as heights above the floor.
BodyId AddFloor(PhysicsWorld& w) {
    return AddBox(w, btVector3(0, -0.5f, 0), btVector3(50, 0.5f, 50));
}

// The height of 2 includes the round ends, so a capsule standing on the floor has its centre at y
// = 1. Tests place it at 1.05, just clear of the floor, and let a short Walk settle it.
BodyId AddCharacter(PhysicsWorld& w, btVector3 at) {
    BodyDesc d;
    d.kind = BodyKind::Character;
    d.shape.type = ShapeType::Capsule;
    d.shape.radius = 0.5f;
    d.shape.height = 2.0f;
    d.transform.setOrigin(at);
    d.layer = L::CharController;
    return w.Create(d);
}

btVector3 Pos(const PhysicsWorld& w, BodyId id) {
    return w.GetTransform(id).getOrigin();
}

// Walks the character for `seconds` at `velocity` with the game's own gravity of 50.
int Walk(PhysicsWorld& w, BodyId c, btVector3 velocity, float seconds, float gravity = 50) {
    int flags = 0;
    float vy = 0;
    // The time is summed in floats, so rounding may add or drop a step. The expectations that
    // depend on distance walked leave room for that.
    for (float t = 0; t < seconds; t += kDt) {
        // A landing clears the fall speed before gravity is added again. A standing character is
        // thus pushed down by 50 * 0.02 = 1 m/s, or 0.02 m a move, which keeps it pressing on the
        // ground; without the reset the speed would grow with every step spent standing.
        if (flags & Below) vy = 0;
        vy -= gravity * kDt;
        flags = w.MoveCharacter(c, btVector3(velocity.x(), vy, velocity.z()) * kDt);
    }
    // These are the flags of the last move alone. A test that cares about contact along the way
    // has to run its own loop.
    return flags;
}

}  // namespace

// ---- ray casts --------------------------------------------------------------------

TEST(PhysicsWorldRay, MasksPickTheFirstAllowedSurface) {
    // The three boxes stand in line, so removing a layer from the mask uncovers the next one. With
    // shots the invisible wall at 4.5 drops out and the box at 9.5 is hit; with Default alone both
    // nearer boxes are passed and 19.5 is expected. A mask of 0 allows nothing.
    PhysicsWorld w;
    AddBox(w, {0, 0, 5}, {1, 1, 0.5f}, L::InvisibleWall);  // face at z = 4.5
    AddBox(w, {0, 0, 10}, {1, 1, 0.5f}, L::Char);          // face at z = 9.5
    AddBox(w, {0, 0, 20}, {1, 1, 0.5f}, L::Default);       // face at z = 19.5
    const uint32_t all = kAllLayers;
    const uint32_t shots = ~((1u << L::CharController) | (1u << L::InvisibleWall));
    struct Case {
        uint32_t mask;
        float distance;  // < 0: no hit
    } cases[] = {
        {all, 4.5f}, {shots, 9.5f}, {1u << L::Default, 19.5f}, {1u << L::Water, -1}, {0, -1},
    };
    for (const auto& c : cases) {
        RayHit hit;
        const bool got = w.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit, c.mask);
        ASSERT_EQ(got, c.distance >= 0) << "mask " << c.mask;
        // Without a hit there is no distance, point or normal to compare.
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z(), c.distance, 1e-3f);
        // The normal faces back towards the start of the ray, so a ray along +z expects -1.
        EXPECT_NEAR(hit.normal.z(), -1, 1e-3f);
    }
}

TEST(PhysicsWorldRay, RespectsLengthAndDirectionScale) {
    PhysicsWorld w;
    AddBox(w, {0, 0, 5}, {1, 1, 0.5f});
    // The face is at 4.5, beyond the 4.0 allowed. A null hit pointer is accepted when just the yes
    // or no matters.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, nullptr));
    RayHit hit;
    // Length and distance are in world units whatever the size of the direction. If the 7 were not
    // normalised away, the face would be reported at 4.5 / 7, about 0.64.
    ASSERT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 7}, 4.6f, &hit));  // direction need not be unit
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // A zero direction points nowhere and has to give a miss rather than a division by zero.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 0}, 100, &hit));
}

TEST(PhysicsWorldRay, ShooterInsideItsOwnCapsuleHitsOnlyWhatIsAhead) {
    PhysicsWorld w;
    BodyId self = AddCharacter(w, {0, 0, 0});
    BodyId wall = AddBox(w, {0, 0, 8}, {2, 2, 0.5f});
    // From inside a solid nothing is reported for it, whatever the mask.
    RayHit hit;
    // The start at y = 0.5 lies inside the capsule, which reaches from y = -1 to 1, so the first
    // hit has to be the wall.
    ASSERT_TRUE(w.Raycast({0, 0.5f, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_EQ(hit.body, wall);
    // And with the game's shot mask the capsule is skipped outright.
    const uint32_t shots = ~((1u << L::CharController) | (1u << L::InvisibleWall));
    auto all = w.RaycastAll({0, 0.5f, -3}, {0, 0, 1}, 100, shots);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].body, wall);
    // This ray starts at z = -3, outside the capsule, so without a mask it enters the capsule at
    // about z = -0.5 before it reaches the wall at 7.5.
    auto unmasked = w.RaycastAll({0, 0.5f, -3}, {0, 0, 1}, 100);
    ASSERT_EQ(unmasked.size(), 2u);
    EXPECT_EQ(unmasked[0].body, self);
}

TEST(PhysicsWorldRay, AllHitsAreNearestFirstAndTriggersFollowTheSetting) {
    PhysicsWorld w;
    // Creation order (9, 3, 6) differs on purpose from distance order (3, 6, 9), so a list in
    // creation order would fail the checks below.
    BodyId far = AddBox(w, {0, 0, 9}, {1, 1, 0.5f});
    BodyId trig = AddBox(w, {0, 0, 3}, {1, 1, 0.5f}, 0, true);
    BodyId near = AddBox(w, {0, 0, 6}, {1, 1, 0.5f});
    auto hits = w.RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].body, trig);
    EXPECT_EQ(hits[1].body, near);
    EXPECT_EQ(hits[2].body, far);
    EXPECT_EQ(w.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, TriggerQuery::Ignore).size(), 2u);
    // The world's setting decides for queries that don't say: the default call now drops the
    // trigger and finds two bodies, while an explicit Collide still finds three.
    w.SetQueriesHitTriggers(false);
    EXPECT_EQ(w.RaycastAll({0, 0, 0}, {0, 0, 1}, 100).size(), 2u);
    EXPECT_EQ(w.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, TriggerQuery::Collide).size(),
              3u);
    // A disabled body is invisible to queries.
    w.SetEnabled(near, false);
    RayHit hit;
    ASSERT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit));
    // The trigger at z = 3 is passed over because the setting above is still off, and near is
    // disabled, which leaves the farthest box.
    EXPECT_EQ(hit.body, far);
}

TEST(PhysicsWorldRay, HitsMeshesAndSpheres) {
    PhysicsWorld w;
    BodyDesc mesh;
    mesh.shape.type = ShapeType::Mesh;
    // Two triangles make a 10 by 10 square in the plane y = 0, with no thickness.
    mesh.shape.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    mesh.shape.indices = {0, 1, 2, 0, 2, 3};
    BodyId ground = w.Create(mesh);
    BodyDesc ball;
    ball.shape.type = ShapeType::Sphere;
    ball.shape.radius = 1;
    ball.transform.setOrigin({3, 5, 0});
    BodyId sphere = w.Create(ball);
    RayHit hit;
    ASSERT_TRUE(w.Raycast({0, 10, 0}, {0, -1, 0}, 100, &hit));
    EXPECT_EQ(hit.body, ground);
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    // The expected normal points up at the incoming ray, although the cross product of the first
    // triangle's edges, (10, 0, 0) and (10, 0, 10), points down.
    EXPECT_NEAR(hit.normal.y(), 1, 1e-3f);
    // The ball spans x from 2 to 4, so the ray at x = 0 missed it and this one at x = 3 meets its
    // top at y = 5 + 1 = 6.
    ASSERT_TRUE(w.Raycast({3, 10, 0}, {0, -1, 0}, 100, &hit));
    EXPECT_EQ(hit.body, sphere);
    EXPECT_NEAR(hit.point.y(), 6, 1e-2f);
}

TEST(PhysicsWorldOverlap, SphereFindsTouchingBodiesInCreationOrder) {
    PhysicsWorld w;
    BodyId a = AddBox(w, {3, 0, 0}, {0.5f, 0.5f, 0.5f}, L::Char);
    BodyId far = AddBox(w, {30, 0, 0}, {0.5f, 0.5f, 0.5f}, L::Char);
    BodyId b = AddBox(w, {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, L::Char);
    BodyId other = AddBox(w, {0, 3, 0}, {0.5f, 0.5f, 0.5f}, L::Default);
    // The mask leaves out other, and the radius of 10 leaves out far, whose nearest face is at x =
    // 29.5.
    auto found = w.OverlapSphere({0, 0, 0}, 10, 1u << L::Char);
    EXPECT_EQ(found, (std::vector<BodyId>{a, b}));
    auto every = w.OverlapSphere({0, 0, 0}, 10);
    EXPECT_EQ(every, (std::vector<BodyId>{a, b, other}));
    (void)far;
    // The nearest faces are 2.5 from the centre, so a radius of 2 falls short of all of them.
    EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, 2).empty());
}

// Explosions rely on the reach being exact for each shape: a body just inside the radius
// counts, one just outside does not.
TEST(PhysicsWorldOverlap, SphereReachIsExactForEachShape) {
    struct Case {
        const char* what;
        ShapeDesc shape;
        btQuaternion rot;
        btVector3 probe;  // the sphere's centre, radius 1; the body sits at the origin
        bool touches;
    };
    ShapeDesc box;
    box.halfExtents = {1, 1, 1};
    ShapeDesc offset = box;
    // With its centre raised by 2 this box fills y from 1 to 3. A probe at 3.99 reaches it; one at
    // -0.5 is 1.5 below it, yet would lie inside the box if the offset were ignored.
    offset.center = {0, 2, 0};
    ShapeDesc ball;
    ball.type = ShapeType::Sphere;
    ball.radius = 0.5f;
    ShapeDesc capsule;
    capsule.type = ShapeType::Capsule;
    capsule.radius = 0.5f;
    // Half the height puts the capsule's tip at y = 1.5, so a probe of radius 1 loses touch at
    // 2.5, between the two cases at 2.49 and 2.55.
    capsule.height = 3;
    const btQuaternion none = btQuaternion::getIdentity();
    const btQuaternion turned(btVector3(0, 1, 0), SIMD_PI / 4);  // a corner points along x
    const float corner = std::sqrt(2.0f);
    // The corner cases tell an exact test from one on bounding boxes. From 1.75 the corner at (1,
    // 1) is 0.75 * sqrt(2) = 1.06 away, out of reach although the bounds overlap; from 1.55 it is
    // 0.78 away and touches.
    const Case cases[] = {
        {"box face, inside", box, none, {1.99f, 0, 0}, true},
        {"box face, outside", box, none, {2.01f, 0, 0}, false},
        {"box corner, inside", box, none, {1.55f, 1.55f, 0}, true},
        {"box corner, outside", box, none, {1.75f, 1.75f, 0}, false},
        {"turned box, inside", box, turned, {corner + 0.99f, 0, 0}, true},
        {"turned box, outside", box, turned, {corner + 1.01f, 0, 0}, false},
        {"offset box, inside", offset, none, {0, 3.99f, 0}, true},
        {"offset box, outside its centre", offset, none, {0, -0.5f, 0}, false},
        {"sphere, inside", ball, none, {0, 0, 1.49f}, true},
        {"sphere, outside", ball, none, {0, 0, 1.51f}, false},
        {"capsule end, inside", capsule, none, {0, 2.49f, 0}, true},
        {"capsule end, outside", capsule, none, {0, 2.55f, 0}, false},
    };
    for (const Case& c : cases) {
        // A new world per case keeps the shapes of earlier cases out of the result.
        PhysicsWorld w;
        BodyDesc d;
        d.shape = c.shape;
        d.transform = btTransform(c.rot, btVector3(0, 0, 0));
        const BodyId id = w.Create(d);
        const auto found = w.OverlapSphere(c.probe, 1);
        // The list has to be exactly this one body to count as touching; an empty list compares as
        // false, which is what the outside cases expect.
        EXPECT_EQ(found == std::vector<BodyId>{id}, c.touches) << c.what;
    }
}

// ---- character --------------------------------------------------------------------

TEST(PhysicsWorldCharacter, StopsAtAWallAndSlidesAlongIt) {
    PhysicsWorld w;
    AddFloor(w);
    AddBox(w, {0, 2, 5}, {10, 2, 0.5f});  // wall face at z = 4.5
    BodyId c = AddCharacter(w, {0, 1.05f, 0});
    // Settling first keeps the small drop from 1.05 to the floor out of the walk that is measured.
    Walk(w, c, {0, 0, 0}, 0.2f);
    int flags = Walk(w, c, {0, 0, 10}, 1.0f);
    EXPECT_TRUE(flags & Sides);
    EXPECT_TRUE(flags & Below);
    // Ten metres are asked for, but the wall face at 4.5 less the radius of 0.5 stops the centre
    // at 4.0. The separate upper bound makes sure that the tolerance doesn't hide a character sunk
    // into the wall.
    EXPECT_NEAR(Pos(w, c).z(), 4.0f, 0.05f);
    EXPECT_LE(Pos(w, c).z(), 4.0f);
    // Into the wall at an angle: blocked in z, still moving in x.
    Walk(w, c, {5, 0, 5}, 0.5f);
    // The sideways part is unhindered: 5 m/s for half a second is 2.5 m.
    EXPECT_NEAR(Pos(w, c).x(), 2.5f, 0.2f);
    EXPECT_LE(Pos(w, c).z(), 4.0f);
}

TEST(PhysicsWorldCharacter, ClimbsAStepBelowTheOffsetOnly) {
    struct Case {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.25f, true}, {0.6f, false}};
    for (const auto& k : cases) {
        PhysicsWorld w;
        AddFloor(w);
        // The centre at half the step's height rests the box on the floor with its top at
        // stepHeight. It runs from z = 3 to 9, far enough that a climber covering about 8 m is
        // still on it at the end.
        AddBox(w, {0, k.stepHeight / 2, 6}, {5, k.stepHeight / 2, 3});  // starts at z = 3
        BodyId c = AddCharacter(w, {0, 1.05f, 0});
        Walk(w, c, {0, 0, 0}, 0.2f);
        int flags = Walk(w, c, {0, 0, 8}, 1.0f);
        if (k.climbs) {
            EXPECT_GT(Pos(w, c).z(), 5.0f) << k.stepHeight;
            EXPECT_NEAR(Pos(w, c).y(), k.stepHeight + 1.0f, 0.05f) << k.stepHeight;
            EXPECT_TRUE(flags & Below);
        } else {
            // A blocked character stops with its centre one radius before the step, at 3 - 0.5 =
            // 2.5, and stays at floor height.
            EXPECT_LT(Pos(w, c).z(), 2.6f) << k.stepHeight;
            EXPECT_NEAR(Pos(w, c).y(), 1.0f, 0.05f) << k.stepHeight;
            EXPECT_TRUE(flags & Sides);
        }
    }
}

TEST(PhysicsWorldCharacter, WalksUpGentleSlopesButNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{25, true}, {60, false}};
    for (const auto& k : cases) {
        PhysicsWorld w;
        AddFloor(w);
        // A long plank tilted about x, rising towards +z from z = 2.
        const float rad = k.degrees * SIMD_RADS_PER_DEG;
        const float half = 6;
        // A negative turn about x lifts the +z end of the plank.
        btQuaternion rot(btVector3(1, 0, 0), -rad);
        // The plank's centre lies half its length along the slope from the foot at z = 2, and is
        // lowered by about its half thickness so that the lower end sinks into the floor instead
        // of forming a ledge. At 25 degrees this gives y = 2.29 and z = 7.44.
        AddBox(w, {0, std::sin(rad) * half - 0.25f, 2 + std::cos(rad) * half}, {3, 0.25f, half}, 0,
               false, rot);
        BodyId c = AddCharacter(w, {0, 1.05f, 0});
        Walk(w, c, {0, 0, 0}, 0.2f);
        Walk(w, c, {0, 0, 6}, 1.0f);
        if (k.climbs) {
            EXPECT_GT(Pos(w, c).y(), 2.0f) << k.degrees;
            EXPECT_GT(Pos(w, c).z(), 4.5f) << k.degrees;
        } else {
            EXPECT_LT(Pos(w, c).y(), 1.6f) << k.degrees;
            EXPECT_LT(Pos(w, c).z(), 2.5f) << k.degrees;
        }
    }
}

TEST(PhysicsWorldCharacter, StaysGroundedWalkingDownASlope) {
    PhysicsWorld w;
    AddFloor(w);
    const float rad = 25 * SIMD_RADS_PER_DEG;
    btQuaternion rot(btVector3(1, 0, 0), -rad);
    const float half = 6;
    // Rises towards +z; the character starts on its top and walks down.
    AddBox(w, {0, std::sin(rad) * half - 0.25f, std::cos(rad) * half}, {3, 0.25f, half}, 0, false,
           rot);
    // Height of the plank's upper end: 12 * sin(25 degrees), about 5.07.
    const float topY = std::sin(rad) * 2 * half;
    BodyId c = AddCharacter(w, {0, topY + 1.3f, std::cos(rad) * 2 * half - 1.0f});
    Walk(w, c, {0, 0, 0}, 0.5f);
    int airborne = 0;
    int flags = 0;
    float vy = 0;
    // Written out instead of calling Walk because contact has to be checked after every move.
    // Forty moves of 0.16 m cover 6.4 m, which ends on the plank still.
    for (int i = 0; i < 40; ++i) {
        if (flags & Below) vy = 0;
        vy -= 50 * kDt;
        // Over 0.16 m the slope falls by about 0.075 m, while the move asks for a drop of 0.02 m.
        // Staying grounded therefore takes more than the requested motion: the controller has to
        // follow the slope down.
        flags = w.MoveCharacter(c, btVector3(0, vy, -8) * kDt);
        if (!(flags & Below)) ++airborne;
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_LT(Pos(w, c).y(), topY);
}

TEST(PhysicsWorldCharacter, LandsAfterAFallAndBumpsCeilings) {
    PhysicsWorld w;
    AddFloor(w);
    BodyId c = AddCharacter(w, {0, 6, 0});
    // The capsule's lower end is 5 m up, so a drop of 0.1 m touches nothing.
    EXPECT_FALSE(w.MoveCharacter(c, {0, -0.1f, 0}) & Below);
    int flags = Walk(w, c, {0, 0, 0}, 2.0f);
    EXPECT_TRUE(flags & Below);
    EXPECT_NEAR(Pos(w, c).y(), 1.0f, 0.03f);
    AddBox(w, {0, 3.5f, 0}, {3, 0.5f, 3});  // ceiling underside at y = 3
    // Unhindered, this move would bring the centre to 3.5. The head, 1 above the centre, meets the
    // ceiling at y = 3 and holds the centre at 2.
    flags = w.MoveCharacter(c, {0, 2.5f, 0});
    EXPECT_TRUE(flags & Above);
    EXPECT_NEAR(Pos(w, c).y(), 2.0f, 0.03f);
}

TEST(PhysicsWorldCharacter, IgnoredLayersDoNotBlockAndOverlapsAreResolved) {
    PhysicsWorld w;
    AddFloor(w);
    AddBox(w, {0, 1, 3}, {3, 1, 0.2f}, L::Char);  // like a hit box
    w.IgnoreLayerCollision(L::CharController, L::Char);
    BodyId c = AddCharacter(w, {0, 1.05f, 0});
    Walk(w, c, {0, 0, 5}, 1.0f);
    // The box on the ignored layer fills z from 2.8 to 3.2 at body height, so getting past 4.5
    // means walking through it.
    EXPECT_GT(Pos(w, c).z(), 4.5f);
    // Placed half inside a crate: the next move pushes it out.
    BodyId crate = AddBox(w, {10, 1, 0}, {1, 1, 1});
    w.SetTransform(c, btTransform(btQuaternion::getIdentity(), {10, 1.05f, 1.2f}));
    w.MoveCharacter(c, {0, -0.01f, 0});
    // The crate's face is at z = 1, so a capsule of radius 0.5 is clear of it from 1.5 on; the
    // bound allows 0.01 less.
    EXPECT_GE(Pos(w, c).z(), 1.49f);
    (void)crate;
}

// ---- bodies and contacts ------------------------------------------------------------

TEST(PhysicsWorldBodies, AGrenadeBouncesAndComesToRest) {
    PhysicsWorld w;
    BodyId floor = AddFloor(w);
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.shape.type = ShapeType::Sphere;
    d.shape.radius = 0.1f;
    d.mass = 0.5f;
    d.restitution = 0.6f;
    d.angularDrag = 2;
    d.transform.setOrigin({0, 3, 0});
    BodyId g = w.Create(d);
    w.AddForce(g, {50, 0, 0}, ForceMode::Force);  // one step's push: 2 m/s sideways
    int bounces = 0, enters = 0;
    float lastVy = 0;
    for (int i = 0; i < 500; ++i) {
        w.Step(kDt);
        // Events are read after each step because they describe the latest one. Reading them once
        // after the loop would miss the first touch.
        for (const auto& e : w.Events()) {
            if (e.kind == ContactEvent::Kind::CollisionEnter &&
                std::minmax(e.a, e.b) == std::minmax(g, floor)) {
                ++enters;
            }
        }
        const float vy = w.Velocity(g).y();
        // A bounce is a change from clear falling to clear rising between two steps. The
        // thresholds keep the small jitter of a ball lying on the floor from being counted.
        if (lastVy < -0.5f && vy > 0.2f) ++bounces;
        lastVy = vy;
    }
    EXPECT_GE(bounces, 1);
    EXPECT_GE(enters, 1);
    EXPECT_LT(w.Velocity(g).length(), 0.05f);
    EXPECT_NEAR(Pos(w, g).y(), 0.1f, 0.02f);
    EXPECT_GT(Pos(w, g).x(), 0.5f);
}

TEST(PhysicsWorldBodies, ForcesGravityAndKinematicSwitch) {
    PhysicsWorld w;
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.shape.type = ShapeType::Box;
    d.mass = 2;
    d.useGravity = false;
    BodyId b = w.Create(d);
    // An impulse is divided by the mass, 4 / 2 = 2 m/s, and shows in the velocity before any step.
    // VelocityChange below ignores the mass, so 1 stays 1.
    w.AddForce(b, {4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(w.Velocity(b).x(), 2, 1e-4f);
    w.AddForce(b, {0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_NEAR(w.Velocity(b).z(), 1, 1e-4f);
    w.Step(kDt);
    EXPECT_NEAR(w.Velocity(b).y(), 0, 1e-4f);  // no gravity
    EXPECT_NEAR(Pos(w, b).x(), 2 * kDt, 1e-3f);
    w.SetUseGravity(b, true);
    w.Step(kDt);
    EXPECT_LT(w.Velocity(b).y(), -0.1f);
    w.SetKinematic(b, true);
    // The body still had its sideways speed when it was made kinematic, so the exact comparison
    // after ten steps shows that neither this speed nor gravity moves it any more.
    const btVector3 held = Pos(w, b);
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_EQ(Pos(w, b), held);
}

TEST(PhysicsWorldContacts, TriggerEnterAndExitOnceEach) {
    PhysicsWorld w;
    AddFloor(w);
    BodyId zone = AddBox(w, {0, 1, 5}, {2, 2, 1}, 0, true);
    BodyId c = AddCharacter(w, {0, 1.05f, 0});
    int enters = 0, exits = 0;
    for (int i = 0; i < 100; ++i) {
        // The move comes first and Step then compares the contacts. The zone fills z from 4 to 6,
        // so with its radius the capsule touches it while its centre is between 3.5 and 6.5; a
        // trigger reports this but doesn't block the way.
        w.MoveCharacter(c, btVector3(0, -0.01f, 0.2f));
        w.Step(kDt);
        for (const auto& e : w.Events()) {
            // In trigger events the trigger is expected as a and the visitor as b, so the order
            // matters here, unlike for collisions.
            if (e.a != zone || e.b != c) continue;
            if (e.kind == ContactEvent::Kind::TriggerEnter) ++enters;
            if (e.kind == ContactEvent::Kind::TriggerExit) ++exits;
        }
        // After 21 moves of 0.2 m the centre is at 4.2, well inside. A count of one at this point
        // shows that staying in the zone doesn't repeat the enter event.
        if (i == 20) {
            EXPECT_EQ(enters, 1);
        }
    }
    EXPECT_GT(Pos(w, c).z(), 10);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST(PhysicsWorldContacts, DisablingEndsAContactSilentlyAndReenablingEntersAgain) {
    PhysicsWorld w;
    BodyId pickup = AddBox(w, {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 0, true);
    BodyId c = AddCharacter(w, {0, 1, 0});
    // Counts within the events of the latest step. That is why a fresh enter after enabling gives
    // 1 again and not 2.
    auto count = [&](ContactEvent::Kind k) {
        int n = 0;
        for (const auto& e : w.Events()) {
            if (e.kind == k && e.a == pickup && e.b == c) ++n;
        }
        return n;
    };
    w.Step(kDt);
    EXPECT_EQ(count(ContactEvent::Kind::TriggerEnter), 1);
    w.SetEnabled(pickup, false);
    w.Step(kDt);
    EXPECT_EQ(count(ContactEvent::Kind::TriggerExit), 0);
    w.SetEnabled(pickup, true);
    w.Step(kDt);
    EXPECT_EQ(count(ContactEvent::Kind::TriggerEnter), 1);
    // Ignored layer pairs never trigger.
    w.SetLayer(pickup, L::Water);
    w.IgnoreLayerCollision(L::Water, L::CharController);
    w.Step(kDt);
    // The second step leaves a quiet one behind the layer change, so what is counted is the
    // settled state of the ignored pair.
    w.Step(kDt);
    EXPECT_EQ(count(ContactEvent::Kind::TriggerEnter), 0);
}

TEST(PhysicsWorldBodies, DestroyAndClearRemoveBodies) {
    PhysicsWorld w;
    BodyId a = AddBox(w, {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 10, nullptr));
    w.Destroy(a);
    EXPECT_FALSE(w.Exists(a));
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 10, nullptr));
    w.Destroy(a);  // twice is harmless
    AddBox(w, {0, 0, 5}, {1, 1, 1});
    // The ray after this checks that the query side is emptied along with the body count.
    w.Clear();
    EXPECT_EQ(w.BodyCount(), 0u);
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 10, nullptr));
}

TEST(PhysicsWorldBodies, NonFiniteInputIsDropped) {
    PhysicsWorld w;
    AddFloor(w);
    BodyId c = AddCharacter(w, {0, 1.05f, 0});
    const float nan = std::nanf("");
    // A transform or move with a NaN is dropped whole: the character keeps its earlier place, and
    // the move returns 0, the same as touching nothing.
    w.SetTransform(c, btTransform(btQuaternion::getIdentity(), {nan, 0, 0}));
    EXPECT_EQ(w.MoveCharacter(c, {nan, 0, 0}), 0);
    EXPECT_NEAR(Pos(w, c).x(), 0, 1e-6f);
    EXPECT_FALSE(w.Raycast({0, 5, 0}, {nan, -1, 0}, 10, nullptr));
    EXPECT_TRUE(w.OverlapSphere({nan, 0, 0}, 1).empty());
    // The world still answers afterwards.
    EXPECT_TRUE(w.Raycast({0, 5, 0}, {0, -1, 0}, 10, nullptr));
    // From 1.05 a drop of 0.1 m reaches the floor at a centre of 1.0, so the character is still
    // usable after the bad input.
    EXPECT_TRUE(w.MoveCharacter(c, {0, -0.1f, 0}) & Below);
}

TEST(PhysicsWorldContacts, AFastBodyReportsAThinWallAndStopsThere) {
    PhysicsWorld w;
    // Without gravity the missile flies straight along z and can't pass under the wall.
    w.SetGravity({0, 0, 0});
    BodyId wall = AddBox(w, {0, 0, 10}, {3, 3, 0.1f});
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.shape.type = ShapeType::Sphere;
    d.shape.radius = 0.15f;
    BodyId missile = w.Create(d);
    // End positions alone would miss the wall: they run 2.4, 4.8, 7.2, 9.6, 12.0, while the wall
    // fills just 9.9 to 10.1. The contact has to be found along the path of the fifth step.
    w.SetVelocity(missile, {0, 0, 120});  // 2.4 m per step
    int enters = 0;
    for (int i = 0; i < 20; ++i) {
        w.Step(kDt);
        for (const auto& e : w.Events()) {
            if (e.kind == ContactEvent::Kind::CollisionEnter &&
                std::minmax(e.a, e.b) == std::minmax(wall, missile)) {
                ++enters;
            }
        }
    }
    EXPECT_GE(enters, 1);
    EXPECT_LT(Pos(w, missile).z(), 10);
}
