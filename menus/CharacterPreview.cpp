#include "menus/CharacterPreview.h"

#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "menus/MainMenuController.h"
#include "platform/render/figure_builder.h"

namespace menus {

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using render::FigureBuilder;

constexpr float kTurnDegreesPerSecond = 12.0f;

// Turns the figure about its up axis, slowly, while the menu shows.
class SlowTurn : public engine::Component {
public:
    ENGINE_COPYABLE(SlowTurn)
    void Update() override {
        transform().Rotate({0, kTurnDegreesPerSecond * engine::Time::DeltaTime(), 0});
    }
};

// Keeps a weapon slot on the joint that carries it (the slots stay children of the menu's
// weapon holder, where the menu finds them by class).
class FollowJoint : public engine::Component {
public:
    ENGINE_COPYABLE(FollowJoint)
    engine::Ref<GameObject> m_Joint;
    Vector3 m_Offset;
    void LateUpdate() override {
        if (GameObject* joint = m_Joint.Get()) {
            Transform& t = joint->transform();
            transform().SetPositionAndRotation(t.TransformPoint(m_Offset), t.Rotation());
        }
    }
};

GameObject* Child(Transform* parent, const std::string& name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(at);
    return go;
}

engine::Renderer* Shape(GameObject* go, engine::MeshShape shape, Vector3 size, engine::Color c) {
    auto* r = go->AddComponent<engine::Renderer>();
    r->shape = shape;
    r->size = size;
    r->material().color = c;
    return r;
}

// Where each weapon class is carried: the primary in the hand, the rest on the body.
struct Carry {
    const char* joint;
    Vector3 at;
    Vector3 size;
    engine::Color color;
};
const Carry kCarry[5] = {
    {FigureBuilder::kWeaponPoint, {0, 0, 0.25f}, {0.07f, 0.12f, 0.7f}, {0.2f, 0.2f, 0.22f, 1}},
    {"Thigh_R", {0.12f, -0.05f, 0}, {0.05f, 0.16f, 0.22f}, {0.25f, 0.25f, 0.28f, 1}},
    {"Thigh_L", {-0.12f, -0.05f, 0}, {0.03f, 0.22f, 0.06f}, {0.65f, 0.65f, 0.7f, 1}},
    {"Spine", {0.1f, 0.12f, -0.16f}, {0.05f, 0.6f, 0.06f}, {0.3f, 0.28f, 0.2f, 1}},
    {"Spine", {-0.1f, 0.12f, -0.16f}, {0.05f, 0.55f, 0.07f}, {0.55f, 0.42f, 0.1f, 1}},
};

}  // namespace

void BuildCharacterPreview(GameObject* camera, MainMenuController& menu) {
    camera->transform().SetPosition({0, 1.25f, 3.6f});
    camera->transform().SetForward({0, -0.12f, -1});
    GameObject* light = GameObject::Create("Light");
    light->AddComponent<engine::Light>();
    light->transform().SetEulerAngles({40, 150, 0});

    GameObject* stand = GameObject::Create("CharacterPreview");
    stand->AddComponent<SlowTurn>();
    GameObject* figure = FigureBuilder::Build("Character", {}, &stand->transform());
    Shape(Child(&stand->transform(), "Floor", {0, -0.02f, 0}), engine::MeshShape::Cylinder,
          {1.4f, 0.04f, 1.4f}, {0.18f, 0.2f, 0.26f, 1});

    // The skin: the skinned torso takes the profile's skin texture.
    const std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (ItemContainer* items = ItemContainer::m_Instance; items && profile) {
        if (Transform* spine = FigureBuilder::Find(*figure, "Spine"))
            for (engine::Renderer* r :
                 spine->gameObject().GetComponentsInChildren<engine::Renderer>())
                if (r->skinned) {
                    r->material().mainTexture =
                        items->GetPlayerSkin(profile->m_PlayerSkinID).mainTexture;
                    r->material().color = engine::Color::white();
                }
    }

    // The flag on its pole on the back; the menu's entry shows the profile's flag on it.
    if (Transform* at = FigureBuilder::Find(*figure, FigureBuilder::kFlagPoint)) {
        Shape(Child(at, "Pole", {0.1f, 0.25f, 0.02f}), engine::MeshShape::Cylinder,
              {0.015f, 0.7f, 0.015f}, {0.35f, 0.3f, 0.25f, 1});
        engine::Renderer* flag =
            Shape(Child(at, "Flag", {-0.06f, 0.45f, 0.03f}), engine::MeshShape::Box,
                  {0.3f, 0.2f, 0.01f}, engine::Color::white());
        flag->material().name = "Flag";
        menu.m_3DFlagRenderer = flag;
    }

    // Head gear: the equipped piece, a cap coloured by its id.
    if (profile && profile->m_CurrentCostums && !profile->m_CurrentCostums->empty() &&
        (*profile->m_CurrentCostums)[0] >= 0) {
        if (Transform* head = FigureBuilder::Find(*figure, FigureBuilder::kHeadGearPoint)) {
            const float tint = 0.3f + 0.1f * ((*profile->m_CurrentCostums)[0] % 6);
            Shape(Child(head, "HeadGear", {0, 0.04f, 0}), engine::MeshShape::Sphere,
                  {0.26f, 0.12f, 0.28f}, {tint, 0.35f, 0.25f, 1});
        }
    }

    // Weapons: one slot per class, each with one model per weapon id.
    GameObject* weapons = Child(&stand->transform(), "CurrentWeapons");
    const int ids = std::max(static_cast<int>(InventoryController::m_Weapons.size()),
                             InventoryController::kWeaponCount);
    for (int c = 0; c < 5; ++c) {
        GameObject* slot = Child(&weapons->transform(), "Class" + std::to_string(c));
        if (Transform* joint = FigureBuilder::Find(*figure, kCarry[c].joint)) {
            auto* follow = slot->AddComponent<FollowJoint>();
            follow->m_Joint = &joint->gameObject();
            follow->m_Offset = kCarry[c].at;
        }
        for (int id = 0; id < ids; ++id) {
            GameObject* model = Child(&slot->transform(), std::to_string(id));
            const float grow = 1.0f + 0.04f * static_cast<float>(id % 5);
            Shape(model, engine::MeshShape::Box,
                  {kCarry[c].size.x, kCarry[c].size.y, kCarry[c].size.z * grow}, kCarry[c].color);
            model->SetActive(false);
        }
    }
    menu.m_CurrentWeapons = weapons;
}

}  // namespace menus
