/*
 * Joins the collider components to one shared physics world and offers queries, settings and the
 * fixed step over it. The first use of Sys creates the world, hooks it to runtime resets and adds
 * Simulate to the fixed step. A table from body id to collider translates the world's answers back
 * into components, and colliders no longer usable are filtered out. Simulate pushes poses in,
 * steps the world, pulls poses out and only then runs the contact callbacks, so callbacks see the
 * poses after the step.
 */
#include "platform/physics/physics.h"

#include <map>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace engine {

namespace {

// Runs at creation and again after each reset, because clearing the world removes bodies but
// leaves gravity, the trigger setting and the layer rules as they were. The loop must come before
// the one exception, or it would wipe it out.
void ApplyDefaults(physics::PhysicsWorld& w) {
    w.SetGravity(btVector3(0, -9.81f, 0));
    w.SetQueriesHitTriggers(true);
    for (int a = 0; a < Layers::Count; ++a)
        for (int b = 0; b < Layers::Count; ++b) w.IgnoreLayerCollision(a, b, false);
    // A player's capsule never touches its own hit boxes.
    w.IgnoreLayerCollision(Layers::CharController, Layers::Char, true);
}

// The world and the table that maps its body ids to components. The two must agree: a body without
// an entry here is invisible to the queries and contact delivery below.
struct System {
    physics::PhysicsWorld world;
    std::map<physics::BodyId, PhysicsCollider*> colliders;
    bool hooked = false;

    System() { ApplyDefaults(world); }
};

System& Sys() {
    // Never destroyed: components may outlive static destruction order at exit.
    static System* s = new System();
    if (!s->hooked) {
        // Raised before registering, so a nested call cannot register the hooks a second time.
        s->hooked = true;
        OnReset([] {
            // The table is emptied along with the bodies, so no id is left pointing at a collider
            // from before the reset.
            s->colliders.clear();
            s->world.Clear();
            ApplyDefaults(s->world);
        });
        Runtime::Get().AddSystem(Phase::FixedStep,
                                 [] { Physics::Simulate(Runtime::Get().Time().fixedDeltaTime); });
    }
    return *s;
}

physics::TriggerQuery ToQuery(QueryTriggerInteraction q) {
    switch (q) {
        case QueryTriggerInteraction::Ignore:
            return physics::TriggerQuery::Ignore;
        case QueryTriggerInteraction::Collide:
            return physics::TriggerQuery::Collide;
        default:
            return physics::TriggerQuery::UseGlobal;
    }
}

// The collider is null when the hit body has no entry in the table; callers pass the result
// through Usable before handing it out.
RaycastHit ToHit(const physics::RayHit& h) {
    RaycastHit r;
    r.point = physics_detail::ToEngine(h.point);
    r.normal = physics_detail::ToEngine(h.normal);
    r.distance = h.distance;
    r.collider = physics_detail::ColliderOf(h.body);
    return r;
}

// A collider counts as gone as soon as it or its object is marked destroyed, even while the table
// still holds it.
bool Usable(PhysicsCollider* c) {
    return c && !c->IsDestroyed() && !c->gameObject().IsDestroyed();
}

}  // namespace

namespace physics_detail {

Vector3 ToEngine(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btVector3 ToBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion ToEngine(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

void Register(PhysicsCollider* c) {
    Sys().colliders[c->Body()] = c;
}
void Unregister(PhysicsCollider* c) {
    auto& m = Sys().colliders;
    auto it = m.find(c->Body());
    // Erases the entry only if it still belongs to this collider, so one that registered the same
    // id later keeps its place.
    if (it != m.end() && it->second == c) m.erase(it);
}
PhysicsCollider* ColliderOf(physics::BodyId id) {
    auto& m = Sys().colliders;
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second;
}

}  // namespace physics_detail

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}

physics::PhysicsWorld& Physics::World() {
    return Sys().world;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
                      QueryTriggerInteraction q) {
    return Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                      unsigned layerMask, QueryTriggerInteraction q) {
    // Walks the hits from nearest to farthest instead of asking for one hit, so a destroyed
    // collider in front does not hide a live one behind it. On a miss *hit is left unchanged.
    for (const auto& h :
         World().RaycastAll(physics_detail::ToBullet(origin), physics_detail::ToBullet(direction),
                            maxDistance, layerMask, ToQuery(q))) {
        RaycastHit r = ToHit(h);
        if (!Usable(r.collider)) continue;
        if (hit) *hit = r;
        return true;
    }
    return false;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            unsigned layerMask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    for (const auto& h :
         World().RaycastAll(physics_detail::ToBullet(origin), physics_detail::ToBullet(direction),
                            maxDistance, layerMask, ToQuery(q))) {
        RaycastHit r = ToHit(h);
        if (Usable(r.collider)) out.push_back(r);
    }
    return out;
}

std::vector<PhysicsCollider*> Physics::OverlapSphere(Vector3 center, float radius,
                                                     unsigned layerMask,
                                                     QueryTriggerInteraction q) {
    std::vector<PhysicsCollider*> out;
    // The world returns ids in ascending order, and this loop keeps that order.
    for (auto id :
         World().OverlapSphere(physics_detail::ToBullet(center), radius, layerMask, ToQuery(q))) {
        PhysicsCollider* c = physics_detail::ColliderOf(id);
        if (Usable(c)) out.push_back(c);
    }
    return out;
}

Vector3 Physics::Gravity() {
    return physics_detail::ToEngine(World().Gravity());
}
void Physics::SetGravity(Vector3 g) {
    World().SetGravity(physics_detail::ToBullet(g));
}
bool Physics::QueriesHitTriggers() {
    return World().QueriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool on) {
    World().SetQueriesHitTriggers(on);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    World().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return World().GetIgnoreLayerCollision(a, b);
}

void Physics::SyncTransforms() {
    // Copy first: placing a body never adds or removes colliders, but stay safe.
    std::vector<PhysicsCollider*> all;
    for (auto& [id, c] : Sys().colliders) all.push_back(c);
    for (PhysicsCollider* c : all) {
        if (!Usable(c)) continue;
        // The layer is refreshed for static colliders too, but their pose is not pushed here.
        c->SyncLayer();
        if (!c->IsStatic()) c->PushPose();
    }
}

void Physics::Simulate(float dt) {
    System& s = Sys();
    // Poses set by game code since the last step must reach the world first, or the step would run
    // from old places.
    SyncTransforms();
    s.world.Step(dt);
    // Iterates over a copy, so the loop does not depend on the table staying unchanged while poses
    // are written back.
    std::vector<PhysicsCollider*> all;
    for (auto& [id, c] : s.colliders) all.push_back(c);
    for (PhysicsCollider* c : all)
        if (Usable(c)) c->PullPose();

    // Events name bodies; a collider destroyed by an earlier callback is skipped.
    const std::vector<physics::ContactEvent> events = s.world.Events();
    // Calls fn on the components of one object, skipping destroyed ones and stopping once the
    // object itself is destroyed. An inactive object receives nothing.
    auto deliver = [](PhysicsCollider* self, auto&& fn) {
        if (!Usable(self) || !self->gameObject().ActiveInHierarchy()) return;
        GameObject& go = self->gameObject();
        // Index loop: a callback may add components.
        for (size_t i = 0; i < go.Components().size(); ++i) {
            Component* comp = go.Components()[i].get();
            if (comp->IsDestroyed()) continue;
            // A callback that throws a standard exception is logged, and the remaining components
            // and events are still served.
            try {
                fn(*comp);
            } catch (const std::exception& e) {
                Log::Error(std::string("Contact callback failed: ") + e.what());
            }
            if (go.IsDestroyed()) return;
        }
    };
    for (const auto& e : events) {
        // Looked up again for each event, since an earlier callback may have unregistered either
        // side.
        PhysicsCollider* a = physics_detail::ColliderOf(e.a);
        PhysicsCollider* b = physics_detail::ColliderOf(e.b);
        if (!Usable(a) || !Usable(b)) continue;
        switch (e.kind) {
            case physics::ContactEvent::Kind::TriggerEnter:
                deliver(a, [&](Component& c) { c.OnTriggerEnter(b); });
                // deliver checks only the receiver. The first round may have destroyed a, which is
                // the argument here, so it is tested again.
                if (Usable(a)) deliver(b, [&](Component& c) { c.OnTriggerEnter(a); });
                break;
            case physics::ContactEvent::Kind::TriggerExit:
                deliver(a, [&](Component& c) { c.OnTriggerExit(b); });
                if (Usable(a)) deliver(b, [&](Component& c) { c.OnTriggerExit(a); });
                break;
            case physics::ContactEvent::Kind::CollisionEnter: {
                // Each side sees the other's velocity relative to its own, before impact,
                // and the normal pointing towards itself.
                const Vector3 rel = physics_detail::ToEngine(e.relativeVelocity);
                Collision toA{b, &b->gameObject(), physics_detail::ToEngine(e.point),
                              physics_detail::ToEngine(e.normal), rel * -1.0f};
                Collision toB{a, &a->gameObject(), physics_detail::ToEngine(e.point),
                              physics_detail::ToEngine(-e.normal), rel};
                deliver(a, [&](Component& c) { c.OnCollisionEnter(toA); });
                if (Usable(a) && Usable(b))
                    deliver(b, [&](Component& c) { c.OnCollisionEnter(toB); });
                break;
            }
        }
    }
}

}  // namespace engine
