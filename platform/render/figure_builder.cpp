/*
 * Assembles a figure as a tree of joint objects, each placed relative to its parent, with lathed
 * meshes on the joints and simple shapes on child objects. Build works outwards from the hips,
 * then colours the parts and starts the animator once everything they look up exists. Two sets of
 * strings tie this together: joint names form the paths the animation clips address, and material
 * names are what SetLook matches on. Renaming either means changing the other side too.
 */
#include "platform/render/figure_builder.h"

#include "platform/anim/animator.h"
#include "platform/engine/rendering.h"
#include "platform/render/body_mesh.h"
#include "platform/render/figure_poses.h"

namespace render {

using engine::GameObject;
using engine::MeshShape;
using engine::Transform;
using engine::Vector3;

namespace {
// Parents first, without keeping the world placement, so the position and angles set afterwards
// are read in the parent's space.
GameObject* Joint(const char* name, Transform* parent, Vector3 at, Vector3 euler = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(at);
    go->transform().SetLocalEulerAngles(euler);
    return go;
}

// The material name is only a key at this point; the colour comes when SetLook runs.
engine::Renderer* Part(GameObject* go, const char* material) {
    auto* r = go->AddComponent<engine::Renderer>();
    r->material().name = material;
    return r;
}

// A shape part on an object of its own under the joint (heads, hands, feet).
void ShapePart(const char* name, Transform* joint, MeshShape shape, Vector3 at, Vector3 size,
               const char* material, Vector3 euler = {}) {
    engine::Renderer* r = Part(Joint(name, joint, at, euler), material);
    r->shape = shape;
    r->size = size;
}

// Runs down from the joint at y = 0 to just past -length, so neighbouring limbs overlap at the
// elbow or knee. The upper arm (0.28, 0.058, 0.048) spans 0.02 to -0.30 and is 0.053 in half-width
// midway; the forearm hangs at -0.28 and starts 0.02 above that.
void Limb(GameObject* joint, const char* material, float length, float r0, float r1) {
    // Slightly flattened front to back, rounded at both ends.
    const float d0 = r0 * 0.9f, d1 = r1 * 0.9f;
    MakeLathe(*Part(joint, material), {{0.02f, 0, 0},
                                       {0.0f, r0 * 0.8f, d0 * 0.8f},
                                       {-0.03f, r0, d0},
                                       {-length * 0.5f, (r0 + r1) * 0.5f, (d0 + d1) * 0.5f},
                                       {-length + 0.02f, r1, d1},
                                       {-length - 0.01f, r1 * 0.6f, d1 * 0.6f},
                                       {-length - 0.02f, 0, 0}});
}

void Arm(Transform* spine, const char* side, float x, const FigureLook&) {
    const float s = x < 0 ? -1.0f : 1.0f;
    std::string suffix = side;
    // The sign leans either arm 6 degrees outwards. This angle and the forearm's -10 repeat the
    // rest angles in the pose clips, so keep them equal.
    GameObject* upper = Joint(("UpperArm_" + suffix).c_str(), spine, {x, 0.40f, 0}, {0, 0, 6 * s});
    Limb(upper, "Team", 0.28f, 0.058f, 0.048f);
    GameObject* fore =
        Joint(("Forearm_" + suffix).c_str(), &upper->transform(), {0, -0.28f, 0}, {-10, 0, 0});
    Limb(fore, "Team", 0.25f, 0.046f, 0.036f);
    GameObject* hand = Joint(("Hand_" + suffix).c_str(), &fore->transform(), {0, -0.25f, 0});
    ShapePart("Palm", &hand->transform(), MeshShape::Sphere, {0, -0.06f, 0.005f},
              {0.06f, 0.12f, 0.075f}, "Skin");
    // Only the arm at positive x gets the weapon point; 90 degrees about x turns its forward from
    // +z to down along the hand.
    if (s > 0)
        Joint(FigureBuilder::kWeaponPoint, &hand->transform(), {0, -0.07f, 0.02f}, {90, 0, 0});
}

// The offsets add up to the standing height: hips at 0.95, less 0.03, 0.42 and 0.40, leave the
// ankle 0.10 above the root for the boot. A longer leg needs higher hips, both in Build and in the
// pose clips, which key that height themselves.
void Leg(Transform* hips, const char* side, float x) {
    std::string suffix = side;
    GameObject* thigh = Joint(("Thigh_" + suffix).c_str(), hips, {x, -0.03f, 0});
    Limb(thigh, "Trousers", 0.42f, 0.088f, 0.062f);
    GameObject* shin = Joint(("Shin_" + suffix).c_str(), &thigh->transform(), {0, -0.42f, 0});
    Limb(shin, "Trousers", 0.40f, 0.062f, 0.048f);
    GameObject* foot = Joint(("Foot_" + suffix).c_str(), &shin->transform(), {0, -0.40f, 0});
    ShapePart("Boot", &foot->transform(), MeshShape::Box, {0, -0.05f, 0.05f}, {0.11f, 0.09f, 0.26f},
              "Boots");
}
}  // namespace

GameObject* FigureBuilder::Build(std::string name, const FigureLook& look, Transform* parent) {
    GameObject* root = GameObject::Create(std::move(name));
    if (parent) root->transform().SetParent(parent, false);
    Transform* r = &root->transform();

    GameObject* hips = Joint("Hips", r, {0, 0.95f, 0});
    MakeLathe(*Part(hips, "Trousers"), {{-0.13f, 0, 0, 0},
                                        {-0.12f, 0.12f, 0.08f},
                                        {-0.05f, 0.17f, 0.11f},
                                        {0.06f, 0.16f, 0.10f},
                                        {0.10f, 0.15f, 0.095f},
                                        {0.11f, 0, 0}});
    GameObject* spine = Joint("Spine", &hips->transform(), {0, 0.08f, 0});
    // Waist to shoulders: wider and deeper at the chest, the shoulders rounded off.
    engine::Renderer* torso = Part(spine, "Team");
    torso->skinned = true;
    MakeLathe(*torso, {{-0.02f, 0, 0},
                       {0.0f, 0.15f, 0.095f},
                       {0.12f, 0.16f, 0.105f, 0.005f},
                       {0.26f, 0.19f, 0.125f, 0.01f},
                       {0.38f, 0.21f, 0.115f},
                       {0.43f, 0.19f, 0.10f},
                       {0.46f, 0.10f, 0.07f},
                       {0.47f, 0, 0}});
    Joint(kFlagPoint, &spine->transform(), {0, 0.30f, -0.13f}, {0, 180, 0});

    GameObject* head = Joint("Head", &spine->transform(), {0, 0.45f, 0});
    ShapePart("Neck", &head->transform(), MeshShape::Cylinder, {0, 0.04f, 0}, {0.10f, 0.10f, 0.10f},
              "Skin");
    ShapePart("Skull", &head->transform(), MeshShape::Sphere, {0, 0.17f, 0.01f},
              {0.19f, 0.24f, 0.22f}, "Skin");
    // Centred higher and further back than the skull and slightly wider, so it covers the crown
    // and leaves the face showing.
    ShapePart("Hair", &head->transform(), MeshShape::Sphere, {0, 0.205f, -0.012f},
              {0.205f, 0.20f, 0.225f}, "Hair");
    ShapePart("Nose", &head->transform(), MeshShape::Sphere, {0, 0.15f, 0.115f},
              {0.035f, 0.05f, 0.05f}, "Skin");
    for (float x : {-0.04f, 0.04f})
        ShapePart(x < 0 ? "Eye_L" : "Eye_R", &head->transform(), MeshShape::Sphere,
                  {x, 0.185f, 0.105f}, {0.03f, 0.025f, 0.02f}, "Eyes");
    Joint(kHeadGearPoint, &head->transform(), {0, 0.30f, 0});

    Arm(&spine->transform(), "L", -0.215f, look);
    Arm(&spine->transform(), "R", 0.215f, look);
    Leg(&hips->transform(), "L", -0.09f);
    Leg(&hips->transform(), "R", 0.09f);
    Joint(kNamePlatePoint, r, {0, 2.15f, 0});

    // Colours only the renderers that exist now, so it has to follow the last part.
    SetLook(*root, look);
    auto* animator = root->AddComponent<anim::Animator>();
    // The states go in before Play asks for one by name. The animator sits on the root because the
    // clip paths start at its child Hips.
    FigurePoses::AddStates(*animator);
    animator->defaultState = "Idle";
    animator->Play("Idle");
    return root;
}

void FigureBuilder::SetLook(GameObject& figure, const FigureLook& look) {
    // The search takes in the whole tree, so an object hung on an attachment point is recoloured
    // too if its material has one of these names. Other names keep their colour.
    for (auto* r : figure.GetComponentsInChildren<engine::Renderer>(true)) {
        engine::Material& m = r->material();
        if (m.name == "Skin")
            m.color = look.skin;
        else if (m.name == "Team")
            m.color = look.team;
        else if (m.name == "Trousers")
            m.color = look.trousers;
        else if (m.name == "Boots")
            m.color = look.boots;
        else if (m.name == "Hair")
            m.color = look.hair;
        else if (m.name == "Eyes")
            m.color = engine::Color(0.05f, 0.05f, 0.06f, 1);
    }
}

Transform* FigureBuilder::Find(GameObject& figure, std::string_view name) {
    // Depth first: a child's own name is tested before its subtree, and the figure itself is not
    // tested. For a name used twice, such as Palm, the first one met wins.
    for (Transform* c : figure.transform().Children()) {
        if (c->gameObject().Name() == name) return c;
        if (Transform* t = Find(c->gameObject(), name)) return t;
    }
    return nullptr;
}

}  // namespace render
