/*
 * Builds the three places where free coins are offered and connects each to its box component. The
 * shop and store boxes live on their own buttons, while the main menu's box lives on a chest model
 * under the camera and gets a separate caption button on the canvas. In each case the click calls
 * ButtonClick on the box, and the box receives the button and its caption text, through which
 * FreeCoinController later shows its state. The buttons start disabled.
 */
#include "rewards/FreeCoinButtons.h"

#include <string>

#include "core/UiLayout.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/colliders.h"
#include "rewards/IAPFreeCoin.h"
#include "rewards/MainMenuFreeCoin.h"
#include "rewards/ShopFreeCoin.h"

namespace rewards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using namespace uilayout;

const Color kWood{0.45f, 0.27f, 0.12f, 1};
const Color kGold{0.95f, 0.72f, 0.20f, 1};

// The position is set as a local one after parenting, so a part keeps its place when its parent
// moves or turns.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(at);
    return go;
}

// The size goes to the renderer and not into the transform's scale, so children of a shaped object
// would not be stretched.
void Shape(GameObject* go, Vector3 size, Color c) {
    auto* r = go->AddComponent<engine::Renderer>();
    r->shape = engine::MeshShape::Box;
    r->size = size;
    r->material().color = c;
}

// The box's button with its caption (child 0) as the countdown.
template <class T>
T* FreeCoinButton(const char* name, GameObject* parent, Vector2 offset, Vector2 anchor) {
    // The button is made with an empty handler because the box is a component on the button's own
    // object and cannot exist before it. The real listener is added once there is a Ref to the
    // box.
    ui::Button* button = MakeButton(name, parent, "", offset, {200, 56}, {}, kAccent, anchor);
    auto* box = button->gameObject().AddComponent<T>();
    Ref<T> ref(box);
    button->onClick.AddPersistentListener([ref] {
        if (T* b = ref.Get()) b->ButtonClick();
    });
    // Matches the box's initial m_IsFreeCoinAvailable of false, so no press gets through before
    // the box has decided.
    button->SetInteractable(false);
    box->m_Button = button;
    box->m_CountdownText =
        button->transform().GetChild(0)->gameObject().template GetComponent<ui::Text>();
    return box;
}

}  // namespace

MainMenuFreeCoin* BuildMainMenuChest(GameObject* camera, GameObject* canvas) {
    // Right of the figure, low on the screen, turned a little towards the middle.
    GameObject* chest = Child(camera, MainMenuFreeCoin::kColliderName, {0.375f, -0.90f, 2.6f});
    chest->transform().SetLocalEulerAngles({-12, 200, 0});
    // Encloses the closed chest: body and lid reach from y -0.13 to 0.11 and the lock to z 0.12,
    // within half sizes of 0.15 and 0.12.
    chest->AddComponent<engine::BoxCollider>()->SetSize({0.36f, 0.3f, 0.24f});
    Shape(Child(chest, "Body", {0, -0.04f, 0}), {0.34f, 0.18f, 0.22f}, kWood);
    Shape(Child(chest, "Band", {0, -0.04f, 0.112f}), {0.05f, 0.18f, 0.005f}, kGold);
    // The lid turns about its back edge.
    GameObject* hinge = Child(chest, "Lid", {0, 0.05f, -0.11f});
    // The offset of 0.11 cancels the hinge's -0.11, so the closed lid is centred over the body and
    // still turns about the back edge.
    Shape(Child(hinge, "Top", {0, 0.03f, 0.11f}), {0.35f, 0.06f, 0.23f}, {0.52f, 0.32f, 0.15f, 1});
    Shape(Child(hinge, "Lock", {0, 0.0f, 0.225f}), {0.05f, 0.05f, 0.01f}, kGold);
    auto* animator = chest->AddComponent<anim::Animator>();
    animator->AddState("Close", 0.5f);
    animator->AddState("Open", 0.5f);
    // The events name methods of the box as strings, so a method renamed there must be renamed
    // here too; the compiler does not notice a mismatch.
    animator->AddEvent("Open", 0.0f, "PlayChestOpenSound");
    animator->AddEvent("Close", 0.0f, "PlayChestCloseSound");
    chest->AddComponent<audio::AudioSource>()->playOnAwake = false;

    // The chest's animations call its sounds, so the box lives on the chest; its caption
    // below is the chest's button for keyboard and touch.
    auto* box = chest->AddComponent<MainMenuFreeCoin>();
    ui::Button* caption =
        MakeButton("MainMenuFreeCoin", canvas, "", {90, 30}, {200, 56}, {}, kAccent, {0.5f, 0});
    Ref<MainMenuFreeCoin> ref(box);
    caption->onClick.AddPersistentListener([ref] {
        if (MainMenuFreeCoin* b = ref.Get()) b->ButtonClick();
    });
    caption->SetInteractable(false);
    box->m_Button = caption;
    box->m_CountdownText = caption->transform().GetChild(0)->gameObject().GetComponent<ui::Text>();
    box->m_ChestAnimator = animator;
    box->m_BoxOpenSound = audio::AudioClips::Get("BoxOpen");
    box->m_BoxCloseSound = audio::AudioClips::Get("BoxClose");
    // The hinge is handed over, not the visible top, because turning the top would rotate the lid
    // about its middle.
    box->m_Lid = hinge;
    return box;
}

ShopFreeCoin* BuildShopFreeCoin(GameObject* parent, Vector2 offset, Vector2 anchor) {
    return FreeCoinButton<ShopFreeCoin>("ShopFreeCoin", parent, offset, anchor);
}

IAPFreeCoin* BuildIAPFreeCoin(GameObject* parent, Vector2 offset, Vector2 anchor) {
    return FreeCoinButton<IAPFreeCoin>("IAPFreeCoin", parent, offset, anchor);
}

}  // namespace rewards
