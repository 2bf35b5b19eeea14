#pragma once
// The game-facing physics API: queries, gravity and layer pairs, over the one world the
// collider components live in. Contacts reach components in the fixed step
// (OnTriggerEnter/Exit with the other collider, OnCollisionEnter with a Collision).
#include <limits>
#include <vector>

#include "platform/engine/layers.h"
#include "platform/engine/math.h"
#include "platform/engine/rendering.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    PhysicsCollider* collider = nullptr;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        unsigned layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit,
                        float maxDistance = Infinity,
                        unsigned layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A pointer ray from a camera (menu taps).
    static bool Raycast(const Camera::Ray& ray, RaycastHit* hit, float maxDistance = Infinity,
                        unsigned layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
    }
    // Nearest first.
    static std::vector<RaycastHit> RaycastAll(
        Vector3 origin, Vector3 direction, float maxDistance = Infinity,
        unsigned layerMask = LayerMask::DefaultRaycastLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // In the order the colliders were made.
    static std::vector<PhysicsCollider*> OverlapSphere(
        Vector3 center, float radius, unsigned layerMask = LayerMask::All,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static Vector3 Gravity();
    static void SetGravity(Vector3 g);
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // Places every collider from its transform now, as the fixed step does.
    static void SyncTransforms();
    // One physics step: placement, simulation, contacts delivered. The runtime runs it at
    // every fixed step; tests may call it directly.
    static void Simulate(float dt);

    static physics::PhysicsWorld& World();
};

namespace physics_detail {
Vector3 ToEngine(const btVector3& v);
btVector3 ToBullet(Vector3 v);
btQuaternion ToBullet(Quaternion q);
Quaternion ToEngine(const btQuaternion& q);
void Register(PhysicsCollider* c);
void Unregister(PhysicsCollider* c);
PhysicsCollider* ColliderOf(physics::BodyId id);
}  // namespace physics_detail

}  // namespace engine
