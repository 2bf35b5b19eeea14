#pragma once
// The collision world on Bullet, with plain integer handles. The component layer
// (colliders, rigid bodies, the character controller) sits on top of this; tests and
// benchmarks drive it directly.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace physics {

using BodyId = uint32_t;
inline constexpr BodyId kNoBody = 0;

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    btVector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                      // sphere, capsule
    float height = 2.0f;                      // capsule, end to end
    int axis = 1;                             // capsule direction: 0 x, 1 y, 2 z
    btVector3 center{0, 0, 0};                // offset from the body's origin
    std::vector<btVector3> vertices;          // mesh
    std::vector<int> indices;                 // mesh, three per triangle
};

enum class BodyKind {
    Static,     // placed by SetTransform, never pushed by the solver
    Kinematic,  // moved by SetTransform; pushes dynamic bodies
    Dynamic,    // moved by the solver
    Character,  // a capsule moved by MoveCharacter
};

struct BodyDesc {
    ShapeDesc shape;
    BodyKind kind = BodyKind::Static;
    btTransform transform = btTransform::getIdentity();
    btVector3 scale{1, 1, 1};
    int layer = 0;
    bool trigger = false;
    float mass = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    float friction = 0.6f;
    float restitution = 0.0f;
    bool useGravity = true;
    // A dynamic body that starts moved by hand (made so at once, not rebuilt after).
    bool kinematic = false;
    void* user = nullptr;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Whether a query reports trigger volumes.
enum class TriggerQuery { UseGlobal, Ignore, Collide };

struct RayHit {
    BodyId body = kNoBody;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    float distance = 0;
    void* user = nullptr;
};

// Bit values as game code reads them.
enum CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

struct CharacterSettings {
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.08f;
};

struct ContactEvent {
    enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
    Kind kind;
    BodyId a;  // for triggers: the trigger side when only one is a trigger
    BodyId b;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};            // on b, pointing to a
    btVector3 relativeVelocity{0, 0, 0};  // a's velocity minus b's, before the step
};

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    BodyId Create(const BodyDesc& desc);
    void Destroy(BodyId id);
    bool Exists(BodyId id) const { return m_Bodies.count(id) != 0; }
    size_t BodyCount() const { return m_Bodies.size(); }
    // Removes every body and forgets every contact; settings stay.
    void Clear();

    // A disabled body takes part in nothing; its contacts end without exit events.
    void SetEnabled(BodyId id, bool enabled);
    bool Enabled(BodyId id) const;
    void SetTransform(BodyId id, const btTransform& t);
    btTransform GetTransform(BodyId id) const;
    void SetScale(BodyId id, const btVector3& scale);
    void SetLayer(BodyId id, int layer);
    int Layer(BodyId id) const;
    void SetTrigger(BodyId id, bool trigger);
    bool IsTrigger(BodyId id) const;
    void SetUser(BodyId id, void* user);
    void* User(BodyId id) const;
    BodyKind Kind(BodyId id) const;
    void SetMaterial(BodyId id, float friction, float restitution);

    // Rigid bodies (Dynamic, or Kinematic created as rigid bodies).
    void SetKinematic(BodyId id, bool kinematic);
    void SetMass(BodyId id, float mass);
    void SetUseGravity(BodyId id, bool on);
    void SetDrag(BodyId id, float linear, float angular);
    void SetVelocity(BodyId id, const btVector3& v);
    btVector3 Velocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, const btVector3& v);
    btVector3 AngularVelocity(BodyId id) const;
    void AddForce(BodyId id, const btVector3& f, ForceMode mode = ForceMode::Force);
    bool IsSleeping(BodyId id) const;

    void SetGravity(const btVector3& g);
    btVector3 Gravity() const { return m_Gravity; }

    // Pairs of layers that neither touch, block nor trigger each other.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    void SetQueriesHitTriggers(bool on) { m_QueriesHitTriggers = on; }
    bool QueriesHitTriggers() const { return m_QueriesHitTriggers; }

    // Rays report the first surface they enter: no hit from inside a shape or on a
    // back face. `direction` need not be normalised.
    bool Raycast(const btVector3& origin, const btVector3& direction, float maxDistance,
                 RayHit* hit, uint32_t layerMask = kAllLayers,
                 TriggerQuery triggers = TriggerQuery::UseGlobal) const;
    // Every body the ray enters, nearest first, one hit per body.
    std::vector<RayHit> RaycastAll(const btVector3& origin, const btVector3& direction,
                                   float maxDistance, uint32_t layerMask = kAllLayers,
                                   TriggerQuery triggers = TriggerQuery::UseGlobal) const;
    // Bodies touching the sphere, in creation order.
    std::vector<BodyId> OverlapSphere(const btVector3& center, float radius,
                                      uint32_t layerMask = kAllLayers,
                                      TriggerQuery triggers = TriggerQuery::UseGlobal) const;
    // True when a solid (non-trigger) body in the mask overlaps the given shape.
    bool CheckShape(const ShapeDesc& shape, const btTransform& at,
                    uint32_t layerMask = kAllLayers) const;

    // Sweep-and-slide of a Character body by `motion`; returns CollisionFlags bits.
    int MoveCharacter(BodyId id, const btVector3& motion);
    void SetCharacterSettings(BodyId id, const CharacterSettings& s);
    CharacterSettings GetCharacterSettings(BodyId id) const;
    int LastCharacterFlags(BodyId id) const;
    // Whether solid ground lies within `distance` under the character as it stands.
    bool ProbeGround(BodyId id, float distance);

    // One fixed step: kinematic bodies keep their set transforms, dynamic bodies move,
    // then trigger and collision contacts are compared with the previous step's.
    void Step(float dt);
    const std::vector<ContactEvent>& Events() const { return m_Events; }

    btDiscreteDynamicsWorld& Bullet() { return *m_World; }

private:
    struct Body;
    struct OverlapFilter;
    friend struct OverlapFilter;

    Body* Find(BodyId id);
    const Body* Find(BodyId id) const;
    void AddToWorld(Body& b);
    void RemoveFromWorld(Body& b);
    // Makes the body's Bullet object anew where it stands, or at `at`.
    void Rebuild(Body& b, const btTransform* at = nullptr);
    void DropContacts(BodyId id);
    bool PairAllowed(const Body& a, const Body& b) const;
    bool LayerPairAllowed(int a, int b) const;
    bool WantsTriggers(TriggerQuery q) const;
    bool Touching(Body& a, Body& b, btVector3* point, btVector3* normal) const;
    void RecoverFromPenetration(Body& c);
    // Sweeps the character's shape; returns the free fraction, hit normal in `normal`.
    float Sweep(Body& c, const btVector3& from, const btVector3& delta, btVector3* normal,
                bool* hit, btVector3* point = nullptr) const;
    btVector3 SlideMove(Body& c, btVector3 pos, btVector3 delta, bool horizontal, int* flags,
                        float minWalkNormalY);

    std::unique_ptr<btDefaultCollisionConfiguration> m_Config;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::unique_ptr<OverlapFilter> m_Filter;

    std::unordered_map<BodyId, std::unique_ptr<Body>> m_Bodies;
    BodyId m_NextId = 1;
    btVector3 m_Gravity{0, -9.81f, 0};
    uint32_t m_IgnoreMatrix[32] = {};
    bool m_QueriesHitTriggers = true;

    std::set<std::pair<BodyId, BodyId>> m_TriggerPairs;
    std::set<std::pair<BodyId, BodyId>> m_CollisionPairs;
    std::vector<ContactEvent> m_Events;
};

}  // namespace physics
