/*
 * Wraps a Bullet world behind body ids and adds its own queries, character movement and contact
 * events. Each body keeps its settings next to the Bullet objects built from them, so Rebuild can
 * recreate those objects when a change needs it. Bullet's solver handles only pairs that involve a
 * dynamic body; triggers are found by a separate pass in Step, and characters move by sweeps in
 * MoveCharacter. Step compares this step's touching pairs with the stored pairs of the last one to
 * produce enter and exit events, so whatever disables or alters a body must also drop its stored
 * pairs.
 */
#include "platform/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace physics {

namespace {

// Gap the character keeps from surfaces so sweeps never start touching.
constexpr float kSkin = 0.01f;
// Contact points closer than this count as touching for collision enter.
constexpr float kTouch = 0.005f;
// Drag is given per second at the fixed step length the game runs at.
constexpr float kDragStep = 0.02f;

btVector3 Horizontal(const btVector3& v) {
    return {v.x(), 0, v.z()};
}

bool Finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// A NaN reaching Bullet's tree corrupts every later query; such input is dropped.
bool Finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) &&
           std::isfinite(q.z()) && std::isfinite(q.w());
}

// Surfaces meet with the average of their friction and bounciness, not Bullet's product,
// so a bouncy grenade still bounces on a plain floor.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // A grenade of 0.8 on a floor of 0 bounces with 0.4, where the product would give 0.
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}

// Exposes the contacts Bullet predicts for fast bodies.
struct GameDynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Step casts the world back to this type to read the list, so the constructor must go on
    // creating a GameDynamicsWorld.
    const btAlignedObjectArray<btPersistentManifold*>& Predictive() const {
        return m_predictiveManifolds;
    }
};

}  // namespace

// One body: the wanted settings first, then the Bullet objects made from them. Bullet keeps raw
// pointers between these objects and to the Body itself, so a Body must stay at one address while
// it lives. Members are destroyed in reverse order, so the collision object goes before the shapes
// it uses, and the compound before its child.
struct PhysicsWorld::Body {
    BodyId id = kNoBody;
    BodyKind kind = BodyKind::Static;
    bool enabled = true;
    // Tells whether Bullet holds the object now. It lets AddToWorld and RemoveFromWorld be called
    // again without effect.
    bool inWorld = false;
    bool trigger = false;
    bool kinematic = false;  // rigid body switched to kinematic
    int layer = 0;
    void* user = nullptr;
    float mass = 1;
    float linearDrag = 0, angularDrag = 0.05f;
    float friction = 0.6f, restitution = 0;
    bool useGravity = true;
    // Passed to Bullet as local scaling on top of the shape's own sizes; characters ignore it.
    btVector3 scale{1, 1, 1};
    ShapeDesc shapeDesc;

    std::unique_ptr<btCollisionShape> child;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    // Triangle meshes read straight from these two arrays without a copy, so they must not change
    // or move while the mesh shape exists.
    std::vector<btVector3> verts;
    std::vector<int> idx;
    std::unique_ptr<btCollisionObject> object;
    // The same object as above, typed as a rigid body and not owned. Null for static bodies and
    // characters.
    btRigidBody* rigid = nullptr;

    // Character only: the capsule's offset from the body's origin.
    btVector3 charCenter{0, 0, 0};
    CharacterSettings settings;
    // Result of the latest MoveCharacter. The next move reads it to know whether the character
    // stood on the ground, which is needed for stepping.
    int lastFlags = 0;

    // The compound exists only when the shape has an offset centre; otherwise the child is used
    // directly.
    btCollisionShape* Shape() const {
        return compound ? static_cast<btCollisionShape*>(compound.get()) : child.get();
    }
    // Kinds that Step tests against triggers. A static body enters a trigger pair only when one of
    // these meets it.
    bool IsMover() const {
        return kind == BodyKind::Character || kind == BodyKind::Kinematic ||
               kind == BodyKind::Dynamic;
    }
    // True only while the solver moves the body: a dynamic body switched to kinematic answers
    // false, and forces and velocities set on it are ignored.
    bool IsDynamic() const { return rigid && !kinematic && kind == BodyKind::Dynamic; }
};

// Decides which pairs Bullet keeps for contact solving. Queries and sweeps do not depend on these
// pairs; they apply their own filters.
struct PhysicsWorld::OverlapFilter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* b0 = static_cast<const Body*>(o0->getUserPointer());
        auto* b1 = static_cast<const Body*>(o1->getUserPointer());
        // Objects with no Body behind them take part in no pair.
        if (!b0 || !b1) return false;
        // Trigger volumes are tested by our own pass; the solver only needs pairs that
        // can push a dynamic body.
        if (b0->trigger || b1->trigger) return false;
        if (!b0->IsDynamic() && !b1->IsDynamic()) return false;
        return world->LayerPairAllowed(b0->layer, b1->layer);
    }
};

PhysicsWorld::PhysicsWorld() {
    // The dispatcher, broadphase and solver are handed to the world as raw pointers, so they are
    // made first and must stay alive as long as it does.
    m_Config = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Config.get());
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<GameDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(),
                                                  m_Solver.get(), m_Config.get());
    m_Filter = std::make_unique<OverlapFilter>();
    m_Filter->world = this;
    m_World->getPairCache()->setOverlapFilterCallback(m_Filter.get());
    m_World->setGravity(m_Gravity);
    // These two callbacks are Bullet globals: they apply to all Bullet worlds in the process, not
    // just this one.
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gCalculateCombinedFrictionCallback = &AverageFriction;
}

PhysicsWorld::~PhysicsWorld() {
    // Takes the bodies out of Bullet's world while that world still exists.
    Clear();
}

PhysicsWorld::Body* PhysicsWorld::Find(BodyId id) {
    auto it = m_Bodies.find(id);
    return it == m_Bodies.end() ? nullptr : it->second.get();
}

const PhysicsWorld::Body* PhysicsWorld::Find(BodyId id) const {
    auto it = m_Bodies.find(id);
    return it == m_Bodies.end() ? nullptr : it->second.get();
}

// Each layer has a 32-bit row, and a set bit means the pair is ignored: if row 8 has bit 3 set,
// layers 8 and 3 pass through each other. Layers outside 0 to 31 have no row and are allowed.
bool PhysicsWorld::LayerPairAllowed(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (m_IgnoreMatrix[a] & (1u << b)) == 0;
}

bool PhysicsWorld::PairAllowed(const Body& a, const Body& b) const {
    return LayerPairAllowed(a.layer, b.layer);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // Both rows are written so the answer does not depend on the order in which a pair is asked
    // about.
    if (ignore) {
        m_IgnoreMatrix[a] |= 1u << b;
        m_IgnoreMatrix[b] |= 1u << a;
    } else {
        m_IgnoreMatrix[a] &= ~(1u << b);
        m_IgnoreMatrix[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return !LayerPairAllowed(a, b);
}

// An explicit choice by the caller wins; only UseGlobal falls through to the world's setting.
bool PhysicsWorld::WantsTriggers(TriggerQuery q) const {
    if (q == TriggerQuery::Collide) return true;
    if (q == TriggerQuery::Ignore) return false;
    return m_QueriesHitTriggers;
}

namespace {

// Builds the bare shape, leaving out the centre offset and scale, which the callers handle. verts,
// idx and mesh are filled only for a triangle mesh and must outlive the returned shape.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& s, bool convexOnly,
                                            std::vector<btVector3>& verts, std::vector<int>& idx,
                                            std::unique_ptr<btTriangleIndexVertexArray>& mesh) {
    switch (s.type) {
        case ShapeType::Box:
            return std::make_unique<btBoxShape>(s.halfExtents.absolute());
        case ShapeType::Sphere:
            // A zero radius would give a degenerate shape, so it is raised to a millimetre;
            // capsules get the same limit.
            return std::make_unique<btSphereShape>(std::max(0.001f, s.radius));
        case ShapeType::Capsule: {
            float r = std::max(0.001f, s.radius);
            // Bullet takes the length of the straight part, while our height includes both caps:
            // height 2 with radius 0.5 leaves 1. A height below the diameter gives 0, which is a
            // sphere.
            float cyl = std::max(0.0f, s.height - 2 * r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case ShapeType::Mesh: {
            // Without one whole triangle a tiny box is used, so the body still has a valid shape.
            if (s.vertices.empty() || s.indices.size() < 3) {
                return std::make_unique<btBoxShape>(btVector3(0.01f, 0.01f, 0.01f));
            }
            // Bullet's triangle mesh shape is meant for bodies that do not move, so dynamic bodies
            // and probes use the convex hull of the points. Hollows in the mesh are filled by
            // that, and the indices play no part.
            if (convexOnly) {
                auto hull = std::make_unique<btConvexHullShape>();
                // The bounds are not recomputed per point; one recalculation after the loop does
                // it.
                for (const auto& v : s.vertices) hull->addPoint(v, false);
                hull->recalcLocalAabb();
                return hull;
            }
            verts = s.vertices;
            idx.clear();
            const int n = static_cast<int>(verts.size());
            // Takes whole triples only, so 7 indices make two triangles and the last index is
            // dropped.
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                int a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
                // A corrupt index would read outside the vertex array.
                if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
                idx.insert(idx.end(), {a, b, c});
            }
            // Reached when every triangle had a bad index.
            if (idx.empty()) return std::make_unique<btBoxShape>(btVector3(0.01f, 0.01f, 0.01f));
            // The stride is the size of btVector3, which is larger than three floats because of
            // its padding.
            mesh = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(idx.size() / 3), idx.data(), 3 * sizeof(int),
                static_cast<int>(verts.size()), &verts[0][0], sizeof(btVector3));
            return std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        }
    }
    return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

}  // namespace

// Stores the description, builds the Bullet objects and then places them. Ids keep counting up,
// also across Clear, so ascending ids mean order of creation, which the sorted results elsewhere
// rely on.
BodyId PhysicsWorld::Create(const BodyDesc& d) {
    auto b = std::make_unique<Body>();
    b->id = m_NextId++;
    b->kind = d.kind;
    b->trigger = d.trigger;
    // Kept within 0 to 31 because the layer is used as a bit shift in the masks.
    b->layer = std::clamp(d.layer, 0, 31);
    b->user = d.user;
    b->mass = d.mass;
    b->linearDrag = d.linearDrag;
    b->angularDrag = d.angularDrag;
    b->friction = d.friction;
    b->restitution = d.restitution;
    b->useGravity = d.useGravity;
    // Applies to dynamic bodies only; BodyKind::Kinematic is kinematic without this flag.
    b->kinematic = d.kind == BodyKind::Dynamic && d.kinematic;
    b->scale = d.scale;
    b->shapeDesc = d.shape;
    if (d.kind == BodyKind::Character) {
        // Characters are always upright capsules.
        b->shapeDesc.type = ShapeType::Capsule;
        b->shapeDesc.axis = 1;
        // The offset is kept apart instead of going into a compound, because Sweep needs the bare
        // convex capsule. SetTransform adds it and GetTransform takes it away again.
        b->charCenter = d.shape.center;
    }
    btTransform t = d.transform;
    if (d.kind == BodyKind::Character) t.setBasis(btMatrix3x3::getIdentity());
    b->object = nullptr;
    // The reference stays good after the move into the map, since only the owning pointer moves
    // and not the Body.
    Body& body = *b;
    m_Bodies.emplace(body.id, std::move(b));
    // A kinematic body is made where it starts: it takes its first move from there.
    Rebuild(body, body.kinematic ? &t : nullptr);
    // Also adds the capsule offset for a character, which Rebuild has so far left at the identity
    // pose.
    SetTransform(body.id, t);
    return body.id;
}

// Recreates shape and object from the stored settings. The pose comes from the argument, else from
// the old object, else it is the identity; the old velocities carry over when the new body is
// dynamic.
void PhysicsWorld::Rebuild(Body& b, const btTransform* at) {
    btTransform t = at         ? *at
                    : b.object ? b.object->getWorldTransform()
                               : btTransform::getIdentity();
    btVector3 linVel(0, 0, 0), angVel(0, 0, 0);
    if (b.rigid) {
        linVel = b.rigid->getLinearVelocity();
        angVel = b.rigid->getAngularVelocity();
    }
    // The order matters: the object leaves the world before it is freed, and it is freed before
    // the shapes it points to, the compound before its child.
    RemoveFromWorld(b);
    b.object.reset();
    b.rigid = nullptr;
    b.compound.reset();
    b.child.reset();
    b.meshData.reset();

    const bool dynamicShape = b.kind == BodyKind::Dynamic;
    b.child = MakeShape(b.shapeDesc, dynamicShape, b.verts, b.idx, b.meshData);
    const btVector3 center =
        b.kind == BodyKind::Character ? btVector3(0, 0, 0) : b.shapeDesc.center;
    // Bullet shapes are centred on the body's origin, so an offset needs a compound with one
    // shifted child. With no offset the plain shape is kept, which lets the exact ray and trigger
    // tests recognise it by type.
    if (!center.fuzzyZero()) {
        b.compound = std::make_unique<btCompoundShape>(false, 1);
        btTransform local = btTransform::getIdentity();
        local.setOrigin(center);
        b.compound->addChildShape(local, b.child.get());
    }
    // Applied to the outer shape, so in a compound the offset scales together with the child.
    if (b.kind != BodyKind::Character) b.Shape()->setLocalScaling(b.scale);

    if (b.kind == BodyKind::Dynamic || b.kind == BodyKind::Kinematic) {
        const bool kin = b.kind == BodyKind::Kinematic || b.kinematic;
        // Bullet treats mass 0 as not movable by the solver, which is right for a kinematic body;
        // a dynamic one is kept just above 0 so it never turns static.
        const float mass = kin ? 0.0f : std::max(0.0001f, b.mass);
        btVector3 inertia(0, 0, 0);
        if (!kin) b.Shape()->calculateLocalInertia(mass, inertia);
        // The null is the motion state: poses are read from and written to the object directly.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.Shape(), inertia);
        info.m_friction = b.friction;
        info.m_restitution = b.restitution;
        info.m_startWorldTransform = t;
        auto rb = std::make_unique<btRigidBody>(info);
        b.rigid = rb.get();
        b.object = std::move(rb);
        if (kin) {
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body must stay awake, because it is moved from outside and sleeping
            // bodies may miss that.
            b.rigid->setActivationState(DISABLE_DEACTIVATION);
        } else {
            b.rigid->setLinearVelocity(linVel);
            b.rigid->setAngularVelocity(angVel);
            // Small fast bodies (grenades, missiles) must not tunnel through walls.
            btVector3 mn, mx;
            // Measured at the identity pose so rotation does not inflate the box. A sphere of
            // radius 0.1 has sides of 0.2: continuous detection starts when it moves more than 0.1
            // in a step and sweeps a sphere of radius 0.08.
            b.Shape()->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 size = mx - mn;
            const float smallest = std::min({size.x(), size.y(), size.z()});
            b.rigid->setCcdMotionThreshold(smallest * 0.5f);
            b.rigid->setCcdSweptSphereRadius(smallest * 0.4f);
        }
        // Bullet keeps (1 - damping)^dt of the velocity, while drag here removes drag * 0.02 in
        // each 0.02 s step. Drag 1 keeps 0.98 per step; raised to the 50 steps in a second that is
        // about 0.364, so the damping is about 0.636. Drag of 50 or more gives damping 1, a full
        // stop.
        auto damp = [](float drag) {
            if (drag <= 0) return 0.0f;
            const float perStep = std::clamp(1.0f - drag * kDragStep, 0.0f, 1.0f);
            return std::clamp(1.0f - std::pow(perStep, 1.0f / kDragStep), 0.0f, 1.0f);
        };
        b.rigid->setDamping(damp(b.linearDrag), damp(b.angularDrag));
    } else {
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.Shape());
        b.object->setWorldTransform(t);
        b.object->setFriction(b.friction);
        b.object->setRestitution(b.restitution);
        if (b.kind == BodyKind::Character) {
            b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
            b.object->setActivationState(DISABLE_DEACTIVATION);
        }
    }
    // The way back from a Bullet object to its Body, used by the filters, queries and contact
    // code. The Body lives on the heap, so the pointer stays valid until it is erased.
    b.object->setUserPointer(&b);
    if (b.trigger) {
        b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    // A disabled body is fully built but stays outside the world until SetEnabled adds it.
    if (b.enabled) AddToWorld(b);
}

void PhysicsWorld::AddToWorld(Body& b) {
    if (b.inWorld || !b.object) return;
    if (b.rigid) {
        // The flag must be set before adding: addRigidBody gives the world's gravity to dynamic
        // bodies that do not carry it.
        if (!b.useGravity) {
            b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        } else {
            b.rigid->setFlags(b.rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        }
        m_World->addRigidBody(b.rigid);
        b.rigid->setGravity(b.useGravity ? m_Gravity : btVector3(0, 0, 0));
    } else {
        const bool isStatic = b.kind == BodyKind::Static;
        // The two filter groups do not decide contact pairs, since the overlap callback set in the
        // constructor replaces Bullet's group test.
        m_World->addCollisionObject(
            b.object.get(),
            isStatic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::KinematicFilter,
            btBroadphaseProxy::AllFilter);
    }
    b.inWorld = true;
}

void PhysicsWorld::RemoveFromWorld(Body& b) {
    if (!b.inWorld || !b.object) return;
    if (b.rigid) {
        m_World->removeRigidBody(b.rigid);
    } else {
        m_World->removeCollisionObject(b.object.get());
    }
    b.inWorld = false;
}

// Forgets the stored touches of a body without raising exit events. If it is still touching at the
// next Step, that counts as a new contact and raises an enter event again.
void PhysicsWorld::DropContacts(BodyId id) {
    for (auto* set : {&m_TriggerPairs, &m_CollisionPairs}) {
        for (auto it = set->begin(); it != set->end();) {
            if (it->first == id || it->second == id) {
                it = set->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void PhysicsWorld::Destroy(BodyId id) {
    Body* b = Find(id);
    if (!b) return;
    RemoveFromWorld(*b);
    // Without this the next Step would report a trigger exit for an id that no longer exists.
    DropContacts(id);
    m_Bodies.erase(id);
}

// Removes bodies, remembered pairs and pending events. Gravity, layer rules and the trigger
// setting stay, and so does the id counter.
void PhysicsWorld::Clear() {
    for (auto& [id, b] : m_Bodies) RemoveFromWorld(*b);
    m_Bodies.clear();
    m_TriggerPairs.clear();
    m_CollisionPairs.clear();
    m_Events.clear();
}

// A disabled body keeps its settings and pose but leaves Bullet's world, so queries and contacts
// no longer see it. Its open trigger pairs end without an exit event.
void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Body* b = Find(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        AddToWorld(*b);
        // Wakes the body, which may have been asleep when it was disabled.
        if (b->rigid) b->rigid->activate(true);
    } else {
        RemoveFromWorld(*b);
        DropContacts(id);
    }
}

bool PhysicsWorld::Enabled(BodyId id) const {
    const Body* b = Find(id);
    return b && b->enabled;
}

// Places a body by its own origin. Unknown ids and non-finite poses change nothing, and a
// character takes only the position, since its capsule stays upright.
void PhysicsWorld::SetTransform(BodyId id, const btTransform& t) {
    Body* b = Find(id);
    if (!b || !Finite(t)) return;
    btTransform w = t;
    if (b->kind == BodyKind::Character) {
        w.setBasis(btMatrix3x3::getIdentity());
        w.setOrigin(t.getOrigin() + b->charCenter);
    }
    b->object->setWorldTransform(w);
    if (b->IsDynamic()) {
        // A teleport: no interpolation from the old place.
        b->rigid->setInterpolationWorldTransform(w);
        b->rigid->activate(true);
    }
    // Refreshes the bounding box at once, so queries made before the next Step find the body in
    // its new place.
    if (b->inWorld) m_World->updateSingleAabb(b->object.get());
}

// The inverse of SetTransform: for a character the capsule offset is removed, so a position set is
// the position read back. An unknown id gives the identity.
btTransform PhysicsWorld::GetTransform(BodyId id) const {
    const Body* b = Find(id);
    if (!b) return btTransform::getIdentity();
    btTransform t = b->object->getWorldTransform();
    if (b->kind == BodyKind::Character) t.setOrigin(t.getOrigin() - b->charCenter);
    return t;
}

// Characters keep the size from their description. An equal scale returns early, which makes
// repeated calls cheap, as rescaling a shape can be costly.
void PhysicsWorld::SetScale(BodyId id, const btVector3& scale) {
    Body* b = Find(id);
    if (!b || b->kind == BodyKind::Character || b->scale == scale || !Finite(scale)) return;
    b->scale = scale;
    b->Shape()->setLocalScaling(scale);
    // The inertia depends on the size, so it is computed again from the same mass.
    if (b->IsDynamic()) {
        btVector3 inertia;
        b->Shape()->calculateLocalInertia(b->mass, inertia);
        b->rigid->setMassProps(b->mass, inertia);
    }
    if (b->inWorld) m_World->updateSingleAabb(b->object.get());
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    Body* b = Find(id);
    if (!b || b->layer == layer) return;
    // Clamped as in Create, so shifting by the layer stays defined.
    b->layer = std::clamp(layer, 0, 31);
    if (b->inWorld) {
        // Re-adding refreshes the broadphase pairs under the new layer.
        RemoveFromWorld(*b);
        AddToWorld(*b);
    }
}

int PhysicsWorld::Layer(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->layer : 0;
}

// Switching either way drops the body's contacts, so touches that continue are reported again, now
// as events of the other type.
void PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
    Body* b = Find(id);
    if (!b || b->trigger == trigger) return;
    b->trigger = trigger;
    DropContacts(id);
    int f = b->object->getCollisionFlags();
    if (trigger) {
        f |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
        f &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    b->object->setCollisionFlags(f);
    if (b->inWorld) {
        // The pair filter refuses triggers but is consulted when pairs form, so re-adding the body
        // makes Bullet decide its pairs anew.
        RemoveFromWorld(*b);
        AddToWorld(*b);
    }
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* b = Find(id);
    return b && b->trigger;
}

void PhysicsWorld::SetUser(BodyId id, void* user) {
    if (Body* b = Find(id)) b->user = user;
}

void* PhysicsWorld::User(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->user : nullptr;
}

BodyKind PhysicsWorld::Kind(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->kind : BodyKind::Static;
}

// Kept in the Body as well as in the object, because Rebuild reads the stored values.
void PhysicsWorld::SetMaterial(BodyId id, float friction, float restitution) {
    Body* b = Find(id);
    if (!b) return;
    b->friction = friction;
    b->restitution = restitution;
    b->object->setFriction(friction);
    b->object->setRestitution(restitution);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Body* b = Find(id);
    if (!b || !b->rigid || b->kind != BodyKind::Dynamic || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    DropContacts(id);
    // Mass, flags and activation all differ between the two modes, so the object is made again at
    // its present pose.
    Rebuild(*b);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = Find(id);
    if (!b) return;
    // Stored even when the body is not dynamic now; a later Rebuild uses it.
    b->mass = std::max(0.0001f, mass);
    if (b->IsDynamic()) {
        btVector3 inertia;
        b->Shape()->calculateLocalInertia(b->mass, inertia);
        b->rigid->setMassProps(b->mass, inertia);
        // The world-space inertia is derived from the local one and would otherwise be out of date
        // until the body next moves.
        b->rigid->updateInertiaTensor();
    }
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    Body* b = Find(id);
    if (!b || b->useGravity == on) return;
    b->useGravity = on;
    if (b->rigid) {
        if (on) {
            b->rigid->setFlags(b->rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        } else {
            b->rigid->setFlags(b->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        }
        b->rigid->setGravity(on ? m_Gravity : btVector3(0, 0, 0));
        // A sleeping body would otherwise hang where it is after gravity is switched on.
        b->rigid->activate(true);
    }
}

void PhysicsWorld::SetDrag(BodyId id, float linear, float angular) {
    Body* b = Find(id);
    if (!b) return;
    b->linearDrag = linear;
    b->angularDrag = angular;
    if (b->rigid) {
        // The same conversion as in Rebuild; the two must agree, or a rebuild would change how the
        // body slows down.
        auto damp = [](float drag) {
            if (drag <= 0) return 0.0f;
            const float perStep = std::clamp(1.0f - drag * kDragStep, 0.0f, 1.0f);
            return std::clamp(1.0f - std::pow(perStep, 1.0f / kDragStep), 0.0f, 1.0f);
        };
        b->rigid->setDamping(damp(linear), damp(angular));
    }
}

// Works on bodies the solver moves, and wakes them, because a sleeping body would not act on its
// new velocity. Other kinds and non-finite values are ignored.
void PhysicsWorld::SetVelocity(BodyId id, const btVector3& v) {
    Body* b = Find(id);
    if (!b || !b->IsDynamic() || !Finite(v)) return;
    b->rigid->setLinearVelocity(v);
    b->rigid->activate(true);
}

btVector3 PhysicsWorld::Velocity(BodyId id) const {
    const Body* b = Find(id);
    return b && b->rigid ? b->rigid->getLinearVelocity() : btVector3(0, 0, 0);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const btVector3& v) {
    Body* b = Find(id);
    if (!b || !b->IsDynamic() || !Finite(v)) return;
    b->rigid->setAngularVelocity(v);
    b->rigid->activate(true);
}

btVector3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Body* b = Find(id);
    return b && b->rigid ? b->rigid->getAngularVelocity() : btVector3(0, 0, 0);
}

// Force and Acceleration take effect over the next step, while Impulse and VelocityChange alter
// the velocity at once. Acceleration and VelocityChange do not depend on the mass.
void PhysicsWorld::AddForce(BodyId id, const btVector3& f, ForceMode mode) {
    Body* b = Find(id);
    if (!b || !b->IsDynamic() || !Finite(f)) return;
    b->rigid->activate(true);
    switch (mode) {
        case ForceMode::Force:
            b->rigid->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass later: an acceleration of 3 on mass 2 is applied as a
            // force of 6 and comes out as 3 again.
            b->rigid->applyCentralForce(f * b->mass);
            break;
        case ForceMode::Impulse:
            b->rigid->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->rigid->setLinearVelocity(b->rigid->getLinearVelocity() + f);
            break;
    }
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Body* b = Find(id);
    // Bodies the solver does not move are reported as awake.
    if (!b || !b->IsDynamic()) return false;
    return !b->rigid->isActive();
}

void PhysicsWorld::SetGravity(const btVector3& g) {
    m_Gravity = g;
    m_World->setGravity(g);
    // Bodies hold their own copy of gravity, and the world call above does not reach sleeping or
    // disabled ones, so each is updated here. Bodies with gravity switched off keep zero.
    for (auto& [id, b] : m_Bodies) {
        if (b->rigid && b->useGravity) b->rigid->setGravity(g);
        if (b->IsDynamic()) b->rigid->activate(true);
    }
}

// ---------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Raycast(const btVector3& origin, const btVector3& direction, float maxDistance,
                           RayHit* hit, uint32_t layerMask, TriggerQuery triggers) const {
    // Gathers all hits and takes the first, so it follows the same rules as RaycastAll, ties
    // included.
    auto all = RaycastAll(origin, direction, maxDistance, layerMask, triggers);
    if (all.empty()) return false;
    if (hit) *hit = all.front();
    return true;
}

// Returns at most one hit per body, nearest first. The broadphase tree proposes candidates, the
// walk tests them, and both the exact tests and Bullet's callback report through Add.
std::vector<RayHit> PhysicsWorld::RaycastAll(const btVector3& origin, const btVector3& direction,
                                             float maxDistance, uint32_t layerMask,
                                             TriggerQuery triggers) const {
    std::vector<RayHit> out;
    const float len = direction.length();
    // Zero or non-finite directions give no hits. The distance test is written negated so that NaN
    // is refused too.
    if (!Finite(origin) || !std::isfinite(len) || len < 1e-8f || !(maxDistance > 0)) return out;
    const btVector3 dir = direction / len;
    // Infinite rays are clipped to something Bullet's traversal copes with.
    const float dist = std::min(maxDistance, 1.0e5f);
    const btVector3 to = origin + dir * dist;
    const bool wantTriggers = WantsTriggers(triggers);

    // Filters candidates by layer, trigger and enabled state and collects the hits. It leaves
    // m_closestHitFraction alone, so Bullet does not shorten the ray after a hit and farther
    // bodies are still found.
    struct Cb : btCollisionWorld::RayResultCallback {
        uint32_t mask;
        bool triggers;
        btVector3 dir, from, to;
        std::vector<RayHit>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* b = static_cast<const Body*>(o->getUserPointer());
            if (!b || !b->enabled) return false;
            if ((mask & (1u << b->layer)) == 0) return false;
            if (b->trigger && !triggers) return false;
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                 bool normalInWorldSpace) override {
            const btCollisionObject* o = r.m_collisionObject;
            // Some shapes report the normal in their own space; it is turned into world space
            // before being compared with the ray.
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // A ray that starts inside a solid, or leaves one, reports nothing.
            if (r.m_hitFraction <= 0 || n.dot(dir) >= 0) return m_closestHitFraction;
            const btVector3 p = from.lerp(to, r.m_hitFraction);
            Add(static_cast<const Body*>(o->getUserPointer()), p, n.normalized(),
                (p - from).length());
            return m_closestHitFraction;
        }
        // Keeps the nearest hit of each body. A mesh struck by the ray at 5 and at 3 ends up with
        // the single hit at 3.
        void Add(const Body* b, const btVector3& p, const btVector3& n, float d) {
            for (auto& h : *out) {
                if (h.body == b->id) {
                    if (d < h.distance) h = RayHit{b->id, p, n, d, b->user};
                    return;
                }
            }
            out->push_back(RayHit{b->id, p, n, d, b->user});
        }
    } cb;
    cb.mask = layerMask;
    cb.triggers = wantTriggers;
    cb.dir = dir;
    cb.from = origin;
    cb.to = to;
    cb.out = &out;
    cb.m_flags = btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest;

    // Our own walk of the tree: boxes and spheres (nearly all map geometry) are tested
    // exactly and cheaply; other shapes go through Bullet's convex cast.
    struct Walk : btBroadphaseRayCallback {
        Cb* cb = nullptr;
        btVector3 from, to, dir;
        float dist = 0;
        // Tests one candidate. Returning true continues the walk, so it is also what a miss
        // returns.
        bool process(const btBroadphaseProxy* proxy) override {
            auto* p = const_cast<btBroadphaseProxy*>(proxy);
            if (!cb->needsCollision(p)) return true;
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            auto* b = static_cast<const Body*>(o->getUserPointer());
            const btCollisionShape* shape = o->getCollisionShape();
            const btTransform& t = o->getWorldTransform();
            if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                const btVector3 half =
                    static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
                // Moves the ray into the box's own frame, where the faces lie at plus and minus
                // half on each axis. The transposed basis is the inverse rotation.
                const btVector3 lo = t.invXform(from);
                const btVector3 ld = t.getBasis().transpose() * dir;
                // Slab test: tmin is the latest entry and tmax the earliest exit over the three
                // axes, and the ray hits only while tmin does not exceed tmax.
                float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT, sign = 0;
                int axis = -1;
                for (int i = 0; i < 3; ++i) {
                    // A ray parallel to this pair of faces would divide by zero. It misses when it
                    // runs outside them, and otherwise the axis sets no limit.
                    if (std::fabs(ld[i]) < 1e-12f) {
                        if (lo[i] < -half[i] || lo[i] > half[i]) return true;
                        continue;
                    }
                    // From (-5,0,0) along +x against half size 1, t1 is 4 and t2 is 6: the ray
                    // enters at 4 through the -x face, so the normal is (-1,0,0).
                    float t1 = (-half[i] - lo[i]) / ld[i], t2 = (half[i] - lo[i]) / ld[i];
                    float enter = -1;
                    // Travelling towards negative, the ray meets the positive face first, so the
                    // two are swapped and the normal's sign turns.
                    if (t1 > t2) {
                        std::swap(t1, t2);
                        enter = 1;
                    }
                    // The axis with the latest entry is the face really struck, and it supplies
                    // the normal.
                    if (t1 > tmin) {
                        tmin = t1;
                        axis = i;
                        sign = enter;
                    }
                    tmax = std::min(tmax, t2);
                    if (tmin > tmax) return true;
                }
                // An entry at or behind the origin means the ray starts inside or past the box,
                // which reports nothing, as with the other shapes.
                if (axis < 0 || tmin <= 0 || tmin > dist) return true;
                btVector3 nl(0, 0, 0);
                nl[axis] = sign;
                cb->Add(b, from + dir * tmin, t.getBasis() * nl, tmin);
                return true;
            }
            if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
                const float r = static_cast<const btSphereShape*>(shape)->getRadius();
                const btVector3 oc = from - t.getOrigin();
                // Solves for the nearer crossing with a unit direction. Starting 5 from the centre
                // and aimed at it, with radius 1: bq is -5, cq is 24, disc is 1, and the hit lies
                // at 5 - 1 = 4.
                const float bq = oc.dot(dir), cq = oc.length2() - r * r;
                const float disc = bq * bq - cq;
                if (cq <= 0 || disc < 0) return true;  // inside, or a miss
                const float th = -bq - std::sqrt(disc);
                if (th <= 0 || th > dist) return true;
                const btVector3 hitPoint = from + dir * th;
                cb->Add(b, hitPoint, (hitPoint - t.getOrigin()).normalized(), th);
                return true;
            }
            // Capsules, meshes and offset compounds go here, and their hits come back through
            // addSingleResult.
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), o, shape,
                                            t, *cb);
            return true;
        }
    } walk;
    walk.cb = &cb;
    walk.from = origin;
    walk.to = to;
    walk.dir = dir;
    walk.dist = dist;
    for (int i = 0; i < 3; ++i) {
        // The tree walk needs the inverse direction; a zero component becomes a very large number
        // instead of a division by zero.
        walk.m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
    }
    // The direction has unit length, so this limit is a plain distance.
    walk.m_lambda_max = dist;
    m_Broadphase->rayTest(origin, to, walk);
    // Tree order is arbitrary. Equal distances are settled by id, so the same scene gives the same
    // list.
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.body < b.body;
    });
    return out;
}

namespace {

// Collects the distinct objects that touch a probe. accept must be set before use, since the
// filter calls it for each candidate except the probe itself.
struct ShapeContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::function<bool(const btCollisionObject*)> accept;
    std::vector<const btCollisionObject*> found;
    float maxDistance = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return o != self && accept(o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may also report points that are still apart; with the default limit of 0 only
        // touching or overlapping ones count.
        if (cp.getDistance() > maxDistance) return 0;
        const btCollisionObject* other =
            w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
        // One object may give several contact points but is listed once.
        if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
        return 0;
    }
};

}  // namespace

namespace {

// Whether a sphere touches a box or a sphere, exactly; nullopt for shapes left to Bullet.
std::optional<bool> SphereTouches(const btCollisionShape* shape, const btTransform& t,
                                  const btVector3& center, float radius) {
    // A compound with one child is an offset shape: the offset is folded into the transform and
    // the child is tested. With more children the answer is left to Bullet.
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() != 1) return std::nullopt;
        return SphereTouches(compound->getChildShape(0), t * compound->getChildTransform(0), center,
                             radius);
    }
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        // Finds the point of the box nearest to the sphere's centre by clamping in the box's
        // frame. With half size 1, a centre at (2,0,0) has its nearest point at (1,0,0), so a
        // radius of 1 just touches.
        const btVector3 local = t.invXform(center);
        btVector3 nearest = local;
        for (int i = 0; i < 3; ++i) nearest[i] = std::clamp(local[i], -half[i], half[i]);
        // Squared lengths are compared, which avoids a square root.
        return (local - nearest).length2() <= radius * radius;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const float reach = radius + static_cast<const btSphereShape*>(shape)->getRadius();
        return (center - t.getOrigin()).length2() <= reach * reach;
    }
    return std::nullopt;
}

}  // namespace

// Takes candidates from the broadphase by the sphere's bounding box, then settles each one exactly
// or through Bullet. A body that contains the whole sphere counts as well. A radius that is NaN or
// not above 0 finds nothing.
std::vector<BodyId> PhysicsWorld::OverlapSphere(const btVector3& center, float radius,
                                                uint32_t layerMask, TriggerQuery triggers) const {
    std::vector<BodyId> ids;
    if (!(radius > 0) || !Finite(center)) return ids;
    btSphereShape sphere(radius);
    // The probe is never added to the world; it only lends its shape and pose to the contact test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform t = btTransform::getIdentity();
    t.setOrigin(center);
    probe.setWorldTransform(t);
    const bool wantTriggers = WantsTriggers(triggers);
    ShapeContacts cb;
    cb.self = &probe;
    cb.accept = [&](const btCollisionObject* o) {
        auto* b = static_cast<const Body*>(o->getUserPointer());
        if (!b || !b->enabled) return false;
        if ((layerMask & (1u << b->layer)) == 0) return false;
        return wantTriggers || !b->trigger;
    };
    // Explosions ask this many times a frame: boxes and spheres (hit boxes, map blocks) are
    // tested exactly here, only other shapes go through Bullet's contact test.
    struct Candidates : btBroadphaseAabbCallback {
        ShapeContacts* cb = nullptr;
        const btCollisionWorld* world = nullptr;
        btCollisionObject* probe = nullptr;
        btVector3 center;
        float radius = 0;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* p = const_cast<btBroadphaseProxy*>(proxy);
            // The filter runs here because the exact tests below do not pass through Bullet's own
            // callbacks.
            if (!cb->needsCollision(p)) return true;
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            const auto touches =
                SphereTouches(o->getCollisionShape(), o->getWorldTransform(), center, radius);
            if (!touches)
                const_cast<btCollisionWorld*>(world)->contactPairTest(probe, o, *cb);
            else if (*touches &&
                     std::find(cb->found.begin(), cb->found.end(), o) == cb->found.end())
                cb->found.push_back(o);
            return true;
        }
    } candidates;
    candidates.cb = &cb;
    candidates.world = m_World.get();
    candidates.probe = &probe;
    candidates.center = center;
    candidates.radius = radius;
    const btVector3 reach(radius, radius, radius);
    m_Broadphase->aabbTest(center - reach, center + reach, candidates);
    for (auto* o : cb.found) ids.push_back(static_cast<const Body*>(o->getUserPointer())->id);
    // The search order depends on the tree, so ids are sorted to give a stable order, that of
    // creation.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Tells whether a solid, enabled body on the given layers touches the shape at that pose. Triggers
// do not count, whatever the world's setting for queries.
bool PhysicsWorld::CheckShape(const ShapeDesc& shape, const btTransform& at,
                              uint32_t layerMask) const {
    std::vector<btVector3> verts;
    std::vector<int> idx;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    // Asks for the convex form, so a mesh is tested as its solid hull.
    auto s = MakeShape(shape, true, verts, idx, mesh);
    btCollisionObject probe;
    probe.setCollisionShape(s.get());
    btTransform t = at;
    // MakeShape leaves out the centre offset, so it is rotated and added to the probe's position.
    t.setOrigin(at.getOrigin() + at.getBasis() * shape.center);
    probe.setWorldTransform(t);
    ShapeContacts cb;
    cb.self = &probe;
    cb.accept = [&](const btCollisionObject* o) {
        auto* b = static_cast<const Body*>(o->getUserPointer());
        return b && b->enabled && !b->trigger && (layerMask & (1u << b->layer)) != 0;
    };
    m_World->contactTest(&probe, cb);
    return !cb.found.empty();
}

// ---------------------------------------------------------------------------------------
// Character controller

namespace {

// Finds the first surface that stops a moving capsule. self, accept and dir must be set before the
// sweep.
struct SweepCb : btCollisionWorld::ClosestConvexResultCallback {
    SweepCb(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    const btCollisionObject* self = nullptr;
    std::function<bool(const btCollisionObject*)> accept;
    btVector3 dir{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return o != self && accept(o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // Surfaces we are moving away from (or along) do not stop the sweep.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        // The base class records this hit and shortens the sweep to it, so the nearest blocking
        // surface is what remains.
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

// Sweeps the character's capsule from a given origin and returns the share of delta it can travel,
// 1 when the way is free. normal and point are written only on a hit. It moves nothing, so callers
// can try a path before taking it.
float PhysicsWorld::Sweep(Body& c, const btVector3& from, const btVector3& delta, btVector3* normal,
                          bool* hit, btVector3* point) const {
    *hit = false;
    const float len = delta.length();
    // Too short to have a direction to normalise.
    if (len < 1e-7f) return 1;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    // Positions are those of the body's origin, while the capsule is centred at the offset.
    a.setOrigin(from + c.charCenter);
    b.setOrigin(from + c.charCenter + delta);
    SweepCb cb(a.getOrigin(), b.getOrigin());
    cb.self = c.object.get();
    cb.dir = delta / len;
    cb.accept = [&](const btCollisionObject* o) {
        auto* other = static_cast<const Body*>(o->getUserPointer());
        // Triggers never block movement, and layer pairs set to be ignored are passed through.
        return other && other->enabled && !other->trigger && PairAllowed(c, *other);
    };
    m_World->convexSweepTest(static_cast<btConvexShape*>(c.child.get()), a, b, cb, 0);
    if (!cb.hasHit()) return 1;
    *hit = true;
    *normal = cb.m_hitNormalWorld.normalized();
    if (point) *point = cb.m_hitPointWorld;
    return cb.m_closestHitFraction;
}

// Pushes a character out of solids it overlaps, since sweeps from inside a surface give no useful
// answer. Each pass resolves the deepest contact and then tests again, because one push can lead
// into another surface; it gives up after four.
void PhysicsWorld::RecoverFromPenetration(Body& c) {
    for (int iter = 0; iter < 4; ++iter) {
        struct Cb : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* self = nullptr;
            std::function<bool(const btCollisionObject*)> accept;
            // Overlaps shallower than a tenth of a millimetre are left alone, which keeps a
            // resting character from jittering.
            float deepest = -1e-4f;
            btVector3 push{0, 0, 0};
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                return o != self && accept(o);
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                     int, const btCollisionObjectWrapper*, int, int) override {
                const float d = cp.getDistance();
                if (d < deepest) {
                    deepest = d;
                    const bool selfIsA = w0->getCollisionObject() == self;
                    // Bullet's normal points from B to A, so it is flipped when the character is
                    // B. An overlap of 0.05 gives a push of 0.06: out of the surface plus the skin
                    // gap.
                    push = (selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * (-d + kSkin);
                }
                return 0;
            }
        } cb;
        cb.self = c.object.get();
        cb.accept = [&](const btCollisionObject* o) {
            auto* other = static_cast<const Body*>(o->getUserPointer());
            return other && other->enabled && !other->trigger && PairAllowed(c, *other);
        };
        m_World->contactTest(c.object.get(), cb);
        // No push was recorded, so the character is free.
        if (cb.push.fuzzyZero()) return;
        btTransform t = c.object->getWorldTransform();
        t.setOrigin(t.getOrigin() + cb.push);
        c.object->setWorldTransform(t);
        if (c.inWorld) m_World->updateSingleAabb(c.object.get());
    }
}

// Moves as far as possible along delta and turns what is left along the surface it meets, up to
// four times so that corners work. Returns the new position without moving the body. In horizontal
// mode it adds Sides to flags at walls and steep slopes.
btVector3 PhysicsWorld::SlideMove(Body& c, btVector3 pos, btVector3 delta, bool horizontal,
                                  int* flags, float minWalkNormalY) {
    const btVector3 original = delta;
    for (int iter = 0; iter < 4 && delta.length2() > 1e-12f; ++iter) {
        btVector3 n;
        bool hit;
        const float len = delta.length();
        const float f = Sweep(c, pos, delta, &n, &hit);
        if (!hit) {
            pos += delta;
            break;
        }
        // Stops one skin short of the surface: a move of 0.5 that meets a wall at fraction 0.4
        // travels 0.19, and the remaining 0.62 of it is left for sliding.
        const float travel = std::max(0.0f, len * f - kSkin);
        pos += delta / len * travel;
        btVector3 rest = delta * (1.0f - travel / len);
        if (horizontal) {
            if (n.y() < minWalkNormalY) {
                // Walls and slopes too steep to climb block only sideways.
                *flags |= Sides;
                // The wall's normal is flattened first, so pushing against a slope too steep to
                // walk cannot lift the character. A surface with no sideways part, such as a flat
                // ceiling, ends the move instead.
                btVector3 nh = Horizontal(n);
                if (nh.length2() > 1e-8f) {
                    nh.normalize();
                    rest -= nh * rest.dot(nh);
                } else {
                    rest.setZero();
                }
                rest.setY(0);
            } else {
                // On walkable ground the remainder follows the surface and may gain height, which
                // is how slopes are climbed.
                rest -= n * rest.dot(n);
            }
        } else {
            rest -= n * rest.dot(n);
        }
        // Never slide back against the intended motion.
        if (rest.dot(original) <= 0) break;
        // What is left becomes the next move, tested again from the new position.
        delta = rest;
    }
    return pos;
}

// Moves the character by motion: up, then sideways, then down. It first tries with a step up, if
// that is allowed, and repeats without it when the step would climb something it may not. Returns
// the sides touched, or 0 when the id is no enabled character or the motion is not finite.
int PhysicsWorld::MoveCharacter(BodyId id, const btVector3& motion) {
    Body* c = Find(id);
    if (!c || c->kind != BodyKind::Character || !c->enabled || !Finite(motion)) return 0;
    RecoverFromPenetration(*c);
    const btVector3 start = c->object->getWorldTransform().getOrigin() - c->charCenter;
    // A surface is walkable when its normal's y is at least this: a limit of 45 degrees gives
    // about 0.707.
    const float minWalkY = std::cos(c->settings.slopeLimit * SIMD_RADS_PER_DEG);
    const btVector3 horiz = Horizontal(motion);
    const float vert = motion.y();
    // Stepping needs sideways motion and ground contact in the previous move, so a character in
    // the air cannot climb ledges.
    const bool canStep = horiz.length2() > 1e-12f && (c->lastFlags & Below) != 0;

    // The lowest point of the capsule, relative to the body's origin.
    const float bottom = c->charCenter.y() - c->shapeDesc.height * 0.5f;

    btVector3 groundNormal(0, 1, 0);
    // One complete trial from the start position. It clears its outputs and leaves the body where
    // it is, so it can be run twice and the second result replaces the first.
    auto attempt = [&](bool stepping, int* flags, btVector3* groundPoint,
                       bool* grounded) -> btVector3 {
        *flags = 0;
        *grounded = false;
        btVector3 p = start;
        btVector3 n;
        bool hit;
        const float rise = std::max(vert, 0.0f);
        const float up = rise + (stepping ? c->settings.stepOffset : 0.0f);
        float raised = 0;
        if (up > 0) {
            const float f = Sweep(*c, p, btVector3(0, up, 0), &n, &hit);
            // Under a low ceiling the lift is cut short, and later only the height really gained
            // is taken back.
            raised = hit ? std::max(0.0f, up * f - kSkin) : up;
            p.setY(p.y() + raised);
            // Above is reported only when the requested upward motion was blocked, not when just
            // the extra lift for a step was.
            if (hit && rise > 0 && raised < rise) *flags |= Above;
        }
        p = SlideMove(*c, p, horiz, true, flags, minWalkY);
        // The part of the lift that served the step. It is added to the downward move, so a step
        // that meets nothing ends at its old height.
        const float stepRaise = std::max(0.0f, raised - rise);
        const float down = std::max(-vert, 0.0f) + stepRaise;
        // Walking on the ground keeps to it: down slopes and steps within the offset.
        const float snap = stepping && vert <= 0 ? c->settings.stepOffset : 0.0f;
        if (down + snap > 0) {
            // Probes two skins further than it may move, so ground just beyond the gap is still
            // seen. With motion y of -0.1 and an offset of 0.3, down is 0.4, snap is 0.3 and the
            // probe is 0.72.
            const float probe = down + snap + 2 * kSkin;
            btVector3 at;
            const float f = Sweep(*c, p, btVector3(0, -probe, 0), &n, &hit, &at);
            if (hit) {
                // Leaves the skin gap above the ground. In that example, starting 0.01 above a
                // floor and lifted by 0.3, the floor is hit after 0.31, so the capsule drops 0.3
                // and is back where it started.
                const float moved = std::min(down + snap, std::max(0.0f, probe * f - kSkin));
                p.setY(p.y() - moved);
                *flags |= Below;
                *grounded = true;
                *groundPoint = at;
                groundNormal = n;
            } else {
                // With no ground in reach only the requested fall and the step lift are applied;
                // the snap is left out, so walking off a ledge does not pull the character down.
                p.setY(p.y() - down);
            }
        }
        return p;
    };

    int flags = 0;
    btVector3 groundPoint(0, 0, 0);
    bool grounded = false;
    btVector3 end = attempt(canStep, &flags, &groundPoint, &grounded);
    // A step may only put the feet on something no higher than the step offset above
    // where they were; an edge touched by the rounded bottom does not count.
    if (canStep && grounded &&
        groundPoint.y() > start.y() + bottom + c->settings.stepOffset + kSkin) {
        // The step is given up: the move runs again at ground level, where the obstacle blocks as
        // a wall.
        end = attempt(false, &flags, &groundPoint, &grounded);
    } else if (canStep && grounded && groundNormal.y() < minWalkY) {
        // Steep ground under the feet after a step is a slope too steep to walk onto.
        bool steep = false;
        // Long enough to reach from the capsule's centre past its feet by the step offset and a
        // little more.
        const float reach = c->shapeDesc.height * 0.5f + c->settings.stepOffset + 0.1f;
        // The rounded bottom resting on a step's edge also gives a tilted normal, so the ray asks
        // for the slope of the surface directly under the centre.
        for (const auto& h : RaycastAll(end + c->charCenter, btVector3(0, -1, 0), reach, kAllLayers,
                                        TriggerQuery::Ignore)) {
            const Body* other = Find(h.body);
            if (h.body == c->id || !other || !PairAllowed(*c, *other)) continue;
            // Only the nearest body that can block the character decides, and only if the move
            // also gained height; walking down or along steep ground is not undone.
            steep = h.normal.y() < minWalkY && end.y() > start.y() + kSkin;
            break;
        }
        if (steep) end = attempt(false, &flags, &groundPoint, &grounded);
    }
    btTransform t = btTransform::getIdentity();
    t.setOrigin(end + c->charCenter);
    c->object->setWorldTransform(t);
    if (c->inWorld) m_World->updateSingleAabb(c->object.get());
    // Remembered for the next move's stepping check and for LastCharacterFlags.
    c->lastFlags = flags;
    return flags;
}

void PhysicsWorld::SetCharacterSettings(BodyId id, const CharacterSettings& s) {
    if (Body* b = Find(id)) b->settings = s;
}

CharacterSettings PhysicsWorld::GetCharacterSettings(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->settings : CharacterSettings{};
}

// Tells whether solid ground lies within distance below the feet, without moving the character or
// changing its flags. The slope of that ground is not considered.
bool PhysicsWorld::ProbeGround(BodyId id, float distance) {
    Body* c = Find(id);
    if (!c || c->kind != BodyKind::Character || !c->enabled) return false;
    btVector3 n;
    bool hit;
    const btVector3 at = c->object->getWorldTransform().getOrigin() - c->charCenter;
    // A standing character hovers a skin above the floor, so two skins are added; otherwise a
    // distance of 0 would miss the floor it stands on.
    Sweep(*c, at, btVector3(0, -(distance + 2 * kSkin), 0), &n, &hit);
    return hit;
}

int PhysicsWorld::LastCharacterFlags(BodyId id) const {
    const Body* b = Find(id);
    return b ? b->lastFlags : 0;
}

// ---------------------------------------------------------------------------------------
// Stepping and contacts

namespace {

// Large trigger spheres (the battle-royale zone) settle most pairs from the other body's
// bounding box alone: -1 undecided, 0 apart, 1 touching.
int SphereAgainstBox(const btCollisionObject& sphereObj, const btSphereShape& sphere,
                     const btCollisionObject& other) {
    const float r = sphere.getRadius();
    const btVector3 c = sphereObj.getWorldTransform().getOrigin();
    btVector3 mn, mx;
    // The bounding box encloses the other shape, so results drawn from it hold for the shape too,
    // except in the range where neither test below decides.
    other.getCollisionShape()->getAabb(other.getWorldTransform(), mn, mx);
    btVector3 farthest, nearest;
    for (int i = 0; i < 3; ++i) {
        // For each axis, the distance to the farther side of the box and to the nearest point of
        // it. For a sphere of radius 10 at the origin and a box from (2,0,0) to (3,1,1), farthest
        // is (3,1,1), squared 11, which is below 100, so it lies inside.
        farthest[i] = std::max(std::fabs(mn[i] - c[i]), std::fabs(mx[i] - c[i]));
        nearest[i] = std::clamp(c[i], mn[i], mx[i]) - c[i];
    }
    // If even the farthest corner is inside the sphere, the whole shape is; if the nearest point
    // is outside, no part can touch.
    if (farthest.length2() <= r * r) return 1;
    if (nearest.length2() > r * r) return 0;
    return -1;
}

}  // namespace

// Exact touch test for two bodies. When no contact point or normal is wanted, a plain sphere on
// either side is first tried against the other's bounding box, which often saves the contact test.
bool PhysicsWorld::Touching(Body& a, Body& b, btVector3* point, btVector3* normal) const {
    if (!point && !normal) {
        for (auto [s, o] : {std::pair<Body*, Body*>{&a, &b}, {&b, &a}}) {
            // A sphere with an offset centre sits inside a compound, so its centre is not the
            // object's origin and the shortcut does not apply.
            if (s->shapeDesc.type != ShapeType::Sphere || s->compound) continue;
            const int quick = SphereAgainstBox(
                *s->object, *static_cast<const btSphereShape*>(s->child.get()), *o->object);
            if (quick >= 0) return quick == 1;
        }
    }
    struct Cb : btCollisionWorld::ContactResultCallback {
        bool touching = false;
        btVector3 point{0, 0, 0}, normal{0, 0, 0};
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Keeps the first point that really touches; Bullet also reports points with a gap
            // left between the surfaces.
            if (cp.getDistance() <= 0 && !touching) {
                touching = true;
                point = cp.getPositionWorldOnB();
                normal = cp.m_normalWorldOnB;
            }
            return 0;
        }
    } cb;
    m_World->contactPairTest(a.object.get(), b.object.get(), cb);
    if (cb.touching) {
        if (point) *point = cb.point;
        if (normal) *normal = cb.normal;
    }
    return cb.touching;
}

// Advances the world and replaces the event list with what began or ended. The order is fixed: new
// collisions, trigger exits, then trigger entries. With dt of 0 or less nothing moves, but
// contacts are still compared, so a body placed into a trigger is noticed.
void PhysicsWorld::Step(float dt) {
    m_Events.clear();
    // Velocities before the solver resolves this step's impacts.
    std::unordered_map<BodyId, btVector3> before;
    for (auto& [id, b] : m_Bodies)
        if (b->inWorld && b->IsDynamic()) before.emplace(id, b->rigid->getLinearVelocity());
    // Zero substeps makes Bullet advance once by exactly dt, instead of saving up time for steps
    // of its own.
    if (dt > 0) m_World->stepSimulation(dt, 0, dt);
    auto velocityBefore = [&](BodyId id) {
        auto it = before.find(id);
        // Bodies that were not dynamic have no entry and count as standing still.
        return it == before.end() ? btVector3(0, 0, 0) : it->second;
    };

    // Solid contacts that began this step.
    std::set<std::pair<BodyId, BodyId>> collisions;
    // Holds new contacts until they are sorted, since the order of Bullet's manifolds is not
    // something to build events on.
    struct Pending {
        BodyId a, b;
        btVector3 p, n;
    };
    std::vector<Pending> began;
    // Fast bodies meet walls in Bullet's predictive contacts, which the solver resolves
    // within the step: an impulse there is a touch too.
    std::vector<btPersistentManifold*> all;
    for (int i = 0; i < m_Dispatcher->getNumManifolds(); ++i)
        all.push_back(m_Dispatcher->getManifoldByIndexInternal(i));
    const auto& predictive = static_cast<GameDynamicsWorld&>(*m_World).Predictive();
    for (int i = 0; i < predictive.size(); ++i) all.push_back(predictive[i]);
    for (btPersistentManifold* m : all) {
        auto* b0 = static_cast<const Body*>(m->getBody0()->getUserPointer());
        auto* b1 = static_cast<const Body*>(m->getBody1()->getUserPointer());
        if (!b0 || !b1 || b0->trigger || b1->trigger) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            // A point counts when the gap is at most kTouch or the solver pushed there. A gap of
            // 0.02 is skipped without an impulse and counted with one.
            if (cp.getDistance() > kTouch && cp.getAppliedImpulse() <= 0) continue;
            auto key = std::minmax(b0->id, b1->id);
            // The smaller id goes first in the key, so a pair is the same whichever way round
            // Bullet stores it. The event keeps Bullet's order, because the normal points from its
            // second body to its first.
            if (collisions.insert(key).second && !m_CollisionPairs.count(key)) {
                began.push_back({b0->id, b1->id, cp.getPositionWorldOnB(), cp.m_normalWorldOnB});
            }
            // One touching point is enough for the pair.
            break;
        }
    }
    std::sort(began.begin(), began.end(), [](const Pending& x, const Pending& y) {
        return std::minmax(x.a, x.b) < std::minmax(y.a, y.b);
    });
    for (auto& p : began) {
        m_Events.push_back({ContactEvent::Kind::CollisionEnter, p.a, p.b, p.p, p.n,
                            velocityBefore(p.a) - velocityBefore(p.b)});
    }
    // Becomes the comparison for the next step. Pairs that ended simply disappear, as there is no
    // event for the end of a collision.
    m_CollisionPairs = std::move(collisions);

    // Trigger volumes against everything that moves.
    std::vector<Body*> movers;
    for (auto& [id, b] : m_Bodies) {
        if (b->inWorld && b->IsMover()) movers.push_back(b.get());
    }
    // The body table has no useful order, so movers are sorted by id to make the order of entry
    // events repeatable.
    std::sort(movers.begin(), movers.end(), [](Body* x, Body* y) { return x->id < y->id; });
    std::set<std::pair<BodyId, BodyId>> triggers;
    std::vector<std::pair<BodyId, BodyId>> entered;
    struct Collect : btBroadphaseAabbCallback {
        std::vector<Body*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (auto* b = static_cast<Body*>(o->getUserPointer())) found.push_back(b);
            return true;
        }
    };
    for (Body* m : movers) {
        btVector3 mn, mx;
        // The bounds are computed from the present pose, and the tree then returns the bodies
        // whose boxes overlap them.
        m->object->getCollisionShape()->getAabb(m->object->getWorldTransform(), mn, mx);
        Collect col;
        m_Broadphase->aabbTest(mn, mx, col);
        std::sort(col.found.begin(), col.found.end(),
                  [](Body* x, Body* y) { return x->id < y->id; });
        for (Body* o : col.found) {
            // At least one side must be a trigger; contacts between solids were handled above.
            if (o == m || !o->inWorld || !(m->trigger || o->trigger)) continue;
            if (!PairAllowed(*m, *o)) continue;
            // The trigger goes first; two triggers in id order.
            std::pair<BodyId, BodyId> key;
            if (m->trigger && o->trigger) {
                key = std::minmax(m->id, o->id);
            } else {
                key = m->trigger ? std::make_pair(m->id, o->id) : std::make_pair(o->id, m->id);
            }
            // Two movers find each other from both sides, so the second visit is skipped before
            // the costly touch test.
            if (triggers.count(key)) continue;
            if (!Touching(*m, *o, nullptr, nullptr)) continue;
            triggers.insert(key);
            // A pair already known from the last step is a continued touch and raises nothing.
            if (!m_TriggerPairs.count(key)) entered.push_back(key);
        }
    }
    // Pairs from the last step that are missing now have ended. Destroyed or disabled bodies were
    // taken out of this set earlier, so they raise no exit here.
    for (const auto& key : m_TriggerPairs) {
        if (!triggers.count(key)) {
            m_Events.push_back({ContactEvent::Kind::TriggerExit, key.first, key.second});
        }
    }
    for (const auto& key : entered) {
        m_Events.push_back({ContactEvent::Kind::TriggerEnter, key.first, key.second});
    }
    m_TriggerPairs = std::move(triggers);
}

}  // namespace physics
