/*
 * Builds the networked player object in code and registers it as a template, along with the HUD,
 * effect and projectile templates. Build creates the root with its network, movement and sound
 * components, then hangs on the first-person view, the third-person body and the kill camera,
 * whose parts are stored in PlayerController's fields. The weapon holders come last, because they
 * move under the camera and the hand made by the earlier steps. Both views and the kill camera
 * start switched off, so code that spawns a player has to turn on the one it needs.
 */
#include "player/PlayerRig.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/net/network_transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/figure_builder.h"
#include "platform/ui/graphic.h"
#include "player/HitCollider.h"
#include "player/HitEffects.h"
#include "player/MouseLook.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"
#include "player/ProjectileTemplates.h"
#include "player/WeaponRig.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// The position is set after parenting, so it is relative to the parent and not to the world.
GameObject* Child(Transform& parent, const char* name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    go->transform().SetLocalPosition(at);
    return go;
}

audio::AudioSource* Source(GameObject& go) {
    auto* s = go.AddComponent<audio::AudioSource>();
    s->playOnAwake = false;
    // Heard from where the player stands; the owner's copy makes them flat.
    s->spatialBlend = 1.0f;
    return s;
}

// Clips are looked up by stem and index: "Jump_" with 2 asks for Jump_0 and Jump_1.
std::vector<audio::AudioClip*> Clips(const char* stem, int n) {
    std::vector<audio::AudioClip*> out;
    for (int i = 0; i < n; ++i) out.push_back(audio::AudioClips::Get(stem + std::to_string(i)));
    return out;
}

// The pieces are named "0", "1" and so on, so the name of a piece equals its child index. They
// start hidden, which means no gear is worn until one is switched on.
GameObject* GearParent(Transform* at, const char* name) {
    GameObject* parent = Child(*at, name);
    for (int i = 0; i < PlayerRig::kGearPieces; ++i) {
        GameObject* piece = Child(parent->transform(), "Gear");
        piece->SetName(std::to_string(i));
        piece->SetActive(false);
    }
    return parent;
}

void FirstPerson(GameObject& root, PlayerController& pc) {
    GameObject* rig = Child(root.transform(), "FirstPerson");
    GameObject* eye = Child(rig->transform(), "Camera", {0, PlayerRig::kEyeHeight, 0});
    eye->SetTag("MainCamera");
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->fieldOfView = pc.m_ZoomFOV.x;
    // The arms and the weapon sit a few tenths of a unit from the eye, so a larger near distance
    // would cut them away.
    cam->nearClip = 0.05f;
    eye->AddComponent<audio::AudioListener>();
    // This MouseLook is limited to the vertical axis, so looking up or down tilts the camera and
    // not the whole player. Build puts another one on the root.
    auto* pitch = eye->AddComponent<MouseLook>();
    pitch->axes = RotationAxes::MouseY;
    pitch->PC = &pc;
    pc.m_Camera = cam;
    // The arms: the animator's first child, whose skinned sleeve takes the profile's skin.
    GameObject* fps = Child(eye->transform(), "FPSAnimator");
    auto* anim = fps->AddComponent<anim::Animator>();
    // The parameters get their resting values here, so the animator has them before any input
    // arrives; ThirdPerson does the same and adds AimAngle.
    for (const char* p : {"Speed", "PlaySpeed"}) anim->SetFloat(p, 0);
    for (const char* p : {"IsReloading", "IsFiring"}) anim->SetBool(p, false);
    anim->SetInteger("WeaponType", 0);
    pc.m_FirstPersonAnim = anim;
    GameObject* arms = Child(fps->transform(), "Arms", {0.2f, -0.28f, 0.25f});
    auto* sleeve = arms->AddComponent<engine::Renderer>();
    sleeve->shape = engine::MeshShape::Box;
    sleeve->size = {0.09f, 0.09f, 0.4f};
    sleeve->skinned = true;
    sleeve->material().name = "Arms";
    rig->SetActive(false);
}

// Behind and above the body, looking down at it; off until this player kills the own one.
void KillCamera(GameObject& root, PlayerController& pc) {
    // At 3.2 behind and tilted 24 degrees, the view line drops about 1.4 by the time it reaches
    // the body, so it meets it near height 1.2, around the chest.
    GameObject* eye = Child(root.transform(), "KillCamera", {0, 2.6f, -3.2f});
    eye->transform().SetLocalEulerAngles({24, 0, 0});
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->nearClip = 0.05f;
    cam->depth = 1;  // over the own view, which the death screen switches off anyway
    eye->SetActive(false);
    pc.m_KillCamera = eye;
}

void ThirdPerson(GameObject& root, PlayerController& pc) {
    GameObject* body = Child(root.transform(), "ThirdPerson");
    GameObject* figure = render::FigureBuilder::Build("Body", {}, &body->transform());
    auto* anim = figure->GetComponent<anim::Animator>();
    for (const char* p : {"Speed", "AimAngle", "PlaySpeed"}) anim->SetFloat(p, 0);
    for (const char* p : {"IsReloading", "IsFiring"}) anim->SetBool(p, false);
    anim->SetInteger("WeaponType", 0);
    pc.m_ThirdPersonAnim = anim;
    // The hit boxes get the controller, which lets DoTrace go from a struck collider to PC and on
    // to the victim's NetPlayer.
    HitCollider::AddHitBoxes(*figure, pc);

    // The plate: second child of the figure's parent, above the head.
    Transform* platePoint =
        render::FigureBuilder::Find(*figure, render::FigureBuilder::kNamePlatePoint);
    // The plate must be created after the figure to keep its place as second child. If the figure
    // has no plate point, it hangs at 2.15.
    GameObject* plate = Child(body->transform(), "NamePlate",
                              platePoint ? platePoint->LocalPosition() : Vector3(0, 2.15f, 0));
    auto* back = plate->AddComponent<engine::Renderer>();
    back->shape = engine::MeshShape::Box;
    back->size = {0.5f, 0.06f, 0.02f};
    back->material().name = "Plate";
    back->material().color = {0.9f, 0.9f, 0.9f, 1};
    GameObject* label = Child(plate->transform(), "Name", {0, 0.06f, 0});
    auto* text = label->AddComponent<ui::TextMesh>();
    text->anchor = ui::TextAnchor::LowerCenter;
    text->alignment = ui::TextAlignment::Center;
    text->characterSize = 0.12f;
    // Player names are outside text, so markup in them is shown as typed and not interpreted.
    text->richText = false;

    // The flag hangs on the back from a holder that tall head gear lifts.
    if (Transform* at = render::FigureBuilder::Find(*figure, render::FigureBuilder::kFlagPoint)) {
        // Pole and cloth share the holder, so moving that one object lifts both. A figure without
        // a flag point gets no flag, and m_Flag stays null.
        GameObject* holder = Child(*at, "FlagHolder");
        GameObject* pole = Child(holder->transform(), "Pole", {0.1f, 0.25f, 0.02f});
        auto* stick = pole->AddComponent<engine::Renderer>();
        stick->shape = engine::MeshShape::Cylinder;
        stick->size = {0.015f, 0.7f, 0.015f};
        stick->material().color = {0.35f, 0.3f, 0.25f, 1};
        GameObject* cloth = Child(holder->transform(), "Flag", {-0.06f, 0.45f, 0.03f});
        auto* flag = cloth->AddComponent<engine::Renderer>();
        flag->shape = engine::MeshShape::Box;
        flag->size = {0.3f, 0.2f, 0.01f};
        flag->material().name = "Flag";
        pc.m_Flag = flag;
    }
    using render::FigureBuilder;
    // A missing joint falls back to the figure's root, so the gear parents exist for a figure that
    // lacks one, though their gear would then sit at its origin.
    auto at = [&](const char* joint) {
        Transform* t = FigureBuilder::Find(*figure, joint);
        return t ? t : &figure->transform();
    };
    pc.m_HeadGearParent = GearParent(at(FigureBuilder::kHeadGearPoint), "HeadGear");
    pc.m_BodyGearParent = GearParent(at("Spine"), "BodyGear");
    pc.m_FootLGearParent = GearParent(at("Foot_L"), "FootLGear");
    pc.m_FootRGearParent = GearParent(at("Foot_R"), "FootRGear");
    body->SetActive(false);
}

}  // namespace

void PlayerRig::RegisterTemplates() {
    // Registering stores just the function; a player is built when the template is used.
    engine::Templates::Register(kTemplateName, [] { return Build(); });
    PlayerCanvasController::RegisterTemplate();
    HitEffects::RegisterTemplates();
    ProjectileTemplates::Register();
}

GameObject* PlayerRig::Build() {
    GameObject* root = GameObject::Create(kTemplateName);
    root->SetTag(kTag);
    // Shots pass the capsule and meet the hit boxes; the capsule walks through them.
    root->SetLayer(engine::Layers::CharController);
    // The capsule and the hit boxes need separate layers: kShotMask leaves out the first and can
    // still hit the second, and ignoring the pair stops the body's own boxes from blocking its
    // movement.
    engine::Physics::IgnoreLayerCollision(engine::Layers::CharController, engine::Layers::Char);
    auto* view = root->AddComponent<net::NetworkView>();
    auto* capsule = root->AddComponent<engine::CharacterController>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.35f);
    // A centre at half the height makes the capsule span 0 to 1.8, which puts the root's origin at
    // the feet.
    capsule->SetCenter({0, 0.9f, 0});
    auto* player = root->AddComponent<NetPlayer>();
    auto* pc = root->AddComponent<PlayerController>();
    // The body's yaw comes with the player's stream; the transform carries the position.
    auto* moved = root->AddComponent<net::NetworkTransform>();
    moved->m_SynchronizeRotation = false;
    view->Observe(player);
    view->Observe(moved);
    root->AddComponent<MouseLook>()->PC = pc;
    pc->m_PlayerCanvas = PlayerCanvasController::kTemplateName;
    // Separate sources let a footstep, a jump, a hit and the air-drop sound overlap without one
    // replacing another's clip.
    pc->m_FootStepSource = Source(*root);
    pc->m_JumpSource = Source(*root);
    pc->m_AirDropSource = Source(*root);
    pc->m_HitSource = Source(*root);
    pc->m_FootSteps = Clips("FootStep_", 4);
    pc->m_JumpSound = Clips("Jump_", 2);
    pc->m_HitSounds = Clips("Hit_", 2);
    // These are template names and not objects. SpawnHitDecal checks that its name is registered,
    // which RegisterTemplates takes care of through HitEffects.
    pc->m_HitDecal = HitEffects::kHitDecal;
    pc->m_DeadPlayer = HitEffects::kDeadPlayer;
    pc->m_AirDropSource->clip = audio::AudioClips::Get("AirDrop");
    // The air-drop sound repeats until it is stopped, since the length of the fall is not known in
    // advance.
    pc->m_AirDropSource->loop = true;

    FirstPerson(*root, *pc);
    ThirdPerson(*root, *pc);
    KillCamera(*root, *pc);
    WeaponRig::AddTo(*root);
    // The own weapon moves with the view; another player's sits in its body's hand.
    Transform& first = *root->transform().Find(WeaponRig::kFirstPersonHolder);
    first.SetParent(&pc->m_Camera->transform(), false);
    first.SetLocalPosition({0.22f, -0.18f, 0.38f});
    Transform& third = *root->transform().Find(WeaponRig::kThirdPersonHolder);
    Transform* hand = render::FigureBuilder::Find(pc->m_ThirdPersonAnim->gameObject(),
                                                  render::FigureBuilder::kWeaponPoint);
    // Without a weapon point on the figure, the holder hangs on the figure itself. The zero offset
    // then puts the weapon exactly at whichever parent was chosen.
    third.SetParent(hand ? hand : &pc->m_ThirdPersonAnim->transform(), false);
    third.SetLocalPosition({});
    return root;
}
