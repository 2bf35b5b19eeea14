#include "rewards/WheelOfFortunePanel.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/UiLayout.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/colliders.h"
#include "rewards/WheelOfFortuneController.h"

namespace rewards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using namespace uilayout;

constexpr const char* kTexture = "WheelTexture";
constexpr float kRadius = 0.32f;
// Prize colours, from 1 gem to 10 gems.
const Color kWedge[WheelOfFortuneController::kPrizeCount] = {{0.22f, 0.47f, 0.90f, 1},
                                                             {0.25f, 0.70f, 0.35f, 1},
                                                             {0.95f, 0.62f, 0.12f, 1},
                                                             {0.62f, 0.30f, 0.85f, 1},
                                                             {0.86f, 0.25f, 0.22f, 1}};

GameObject* Child(GameObject* parent, const std::string& name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(at);
    return go;
}

engine::Renderer* Shape(GameObject* go, engine::MeshShape shape, Vector3 size, Color c) {
    auto* r = go->AddComponent<engine::Renderer>();
    r->shape = shape;
    r->size = size;
    r->material().color = c;
    return r;
}

// A flat slice of the disc facing +z, centred on `middle` degrees; both faces drawn.
void Wedge(GameObject* disc, int prize) {
    constexpr int kSteps = 10;
    const float span = 360.0f / WheelOfFortuneController::kPrizeCount;
    // Prize k sits at the top once the disc has turned k slices clockwise.
    const float middle = 90.0f + static_cast<float>(prize) * span;
    auto* r = Shape(Child(disc, "Prize" + std::to_string(prize)), engine::MeshShape::Mesh,
                    {1, 1, 1}, kWedge[prize]);
    r->vertices.push_back({0, 0, 0});
    r->normals.push_back({0, 0, 1});
    for (int i = 0; i <= kSteps; ++i) {
        const float a = (middle - span / 2 + span * static_cast<float>(i) / kSteps - 1.0f) *
                        std::numbers::pi_v<float> / 180.0f;
        r->vertices.push_back({kRadius * std::cos(a), kRadius * std::sin(a), 0});
        r->normals.push_back({0, 0, 1});
    }
    for (unsigned i = 1; i <= kSteps; ++i) {
        r->indices.insert(r->indices.end(), {0u, i, i + 1});
        r->indices.insert(r->indices.end(), {0u, i + 1, i});
    }
}

}  // namespace

WheelOfFortuneController* BuildWheelOfFortune(GameObject* camera, GameObject* canvas,
                                              GameObject* modalCanvas) {
    // Left of the figure, low on the screen, facing the menu camera.
    GameObject* root =
        Child(camera, WheelOfFortuneController::kColliderName, {-0.58f, -0.76f, 2.6f});
    root->transform().SetLocalEulerAngles({0, 180, 0});
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->SetSize({2 * kRadius, 2 * kRadius, 0.06f});
    auto* animator = root->AddComponent<anim::Animator>();
    for (const char* s : {"Idle", "WheelEnabled", "0", "1", "2", "3", "4"})
        animator->AddState(s, WheelOfFortuneController::kSpinSeconds);
    root->AddComponent<audio::AudioSource>()->playOnAwake = false;
    auto* wheel = root->AddComponent<WheelOfFortuneController>();
    wheel->m_WheelAnimator = animator;
    wheel->m_RotateSound = audio::AudioClips::Get("WheelSpin");

    Shape(Child(root, "Rim", {0, 0, -0.02f}), engine::MeshShape::Cylinder,
          {2 * kRadius + 0.06f, 0.03f, 2 * kRadius + 0.06f}, {0.12f, 0.10f, 0.09f, 1})
        ->gameObject()
        .transform()
        .SetLocalEulerAngles({90, 0, 0});
    GameObject* disc = Child(root, "Disc", {0, 0, 0.005f});
    for (int i = 0; i < WheelOfFortuneController::kPrizeCount; ++i) Wedge(disc, i);
    Shape(Child(disc, "Hub", {0, 0, 0.01f}), engine::MeshShape::Cylinder, {0.08f, 0.03f, 0.08f},
          {0.94f, 0.94f, 0.94f, 1})
        ->gameObject()
        .transform()
        .SetLocalEulerAngles({90, 0, 0});
    wheel->m_Disc = disc;
    // The pointer over the top, which the prize stops under.
    GameObject* pointer = Child(root, "Pointer", {0, kRadius + 0.02f, 0.03f});
    pointer->transform().SetLocalEulerAngles({0, 0, 45});
    Shape(pointer, engine::MeshShape::Box, {0.07f, 0.07f, 0.02f}, {0.96f, 0.96f, 0.96f, 1});

    // The render camera: a close-up of the wheel for the claim panel, on during a spin.
    GameObject* rttObject = Child(root, "WheelCamera", {0, 0, 1.05f});
    rttObject->transform().SetLocalEulerAngles({0, 180, 0});
    auto* rtt = rttObject->AddComponent<engine::Camera>();
    rtt->targetTexture = kTexture;
    rtt->clearColor = {0.10f, 0.12f, 0.16f, 1};
    rtt->fieldOfView = 44;
    // Only the wheel: the figure behind it is past the far plane.
    rtt->farClip = 1.3f;
    rtt->SetEnabled(false);
    wheel->m_RTTCamera = rtt;

    Ref<WheelOfFortuneController> ref(wheel);
    ui::Button* spin = MakeButton("SpinWheel", canvas, "SPIN", {-140, 30}, {220, 56},
                                  [ref] {
                                      if (WheelOfFortuneController* w = ref.Get()) w->SpinWheel();
                                  },
                                  kAccent, {0.5f, 0});
    spin->SetInteractable(false);
    wheel->m_SpinButton = spin;
    wheel->m_SpinText = spin->transform().GetChild(0)->gameObject().GetComponent<ui::Text>();
    wheel->m_SpinText->text = "";

    // The claim panel: the wheel close up, the prize once it stops, the claim. It has no
    // shade under it, so it is opaque and sits over the wheel and the figure, between the
    // profile column and the spin button, where its edges cut no text of the menu.
    GameObject* panel = Box("WheelClaimPanel", modalCanvas, {-24, -20}, {400, 500});
    panel->AddComponent<ui::Image>()->color = {kWindow.r, kWindow.g, kWindow.b, 1};
    Label("Title", panel, "WHEEL OF FORTUNE", 28, {0, 222}, {380, 40}, kAccent);
    auto* view = Box("Wheel", panel, {0, 36}, {320, 320})->AddComponent<ui::RawImage>();
    view->texture = kTexture;
    // A camera's picture comes bottom row first.
    view->uvRect = {0, 1, 1, -1};
    view->raycastTarget = false;
    wheel->m_PrizeText = Label("Prize", panel, "", 34, {0, -150}, {380, 44}, kAccent);
    ui::Button* claim = MakeButton("ClaimPrize", panel, "CLAIM", {0, -208}, {220, 60}, [ref] {
        if (WheelOfFortuneController* w = ref.Get()) w->ClaimPrize();
    });
    claim->SetInteractable(false);
    wheel->m_ClaimButton = claim;
    panel->SetActive(false);
    return wheel;
}

}  // namespace rewards
