/*
 * Assembles the offline lesson in code: a first-person player, a play canvas and a mock shop.
 * Register prepares the templates and hands Build to the scene manager. When the scene loads,
 * Build creates the player first, because the canvas and shop builders store their objects in the
 * controller that sits on it. Buttons work the other way round and reach that controller through a
 * Ref resolved at each press. Screens for later moments are built at once and switched off, so the
 * lesson has only to toggle them. Several child orders are contracts with the controller and must
 * not change.
 */
#include "player/TutorialScene.h"

#include <string>

#include "core/SceneName.h"
#include "core/UiLayout.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/map_loader.h"
#include "platform/render/figure_builder.h"
#include "platform/ui/event_system.h"
#include "player/HitEffects.h"
#include "player/Joystick.h"
#include "player/MouseLook.h"
#include "player/PlayerRig.h"
#include "player/ProjectileTemplates.h"
#include "player/TutorialController.h"
#include "player/WP_Grenade.h"
#include "player/WeaponBase.h"
#include "player/WeaponModels.h"
#include "player/WeaponRig.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using namespace uilayout;

using Tutorial = TutorialController;

const Color kNote{0.08f, 0.09f, 0.12f, 0.78f};
const Color kTouch{1, 1, 1, 0.22f};
// Alpha 0 keeps a glow invisible until its animator runs; the clips in AddHighlight drive the
// alpha and leave the colour as set here.
const Color kGlow{1, 0.85f, 0.2f, 0};
const Color kShopBackdrop{0.10f, 0.12f, 0.17f, 1};
const Color kGreen{0.25f, 0.70f, 0.35f, 1};
const Vector2 kTopLeft{0, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kBottomRight{1, 0};

// The shop figure stands away from the map, so its camera sees only it.
const Vector3 kShopStand{0, 0, -60};

// Lesson values per weapon (rifle, pistol): reload time, fire animation speed, shot gap.
const std::vector<float> kReloadSpeed{1.6f, 1.2f};
// Entry i of each of these lists belongs to entry i of m_Weapons, so a weapon added to the lesson
// needs a value in all three.
const std::vector<float> kFireSpeed{1.0f, 1.4f};
const std::vector<float> kFireDelay{0.1f, 0.25f};

// Turns an action on the controller into a click handler. The Ref is copied into the closure, and
// once the controller is gone Get yields null and the click does nothing, where a raw pointer
// would dangle.
template <class F>
std::function<void()> Call(Ref<Tutorial> target, F action) {
    return [target, action] {
        if (Tutorial* t = target.Get()) action(*t);
    };
}

// The position is in the parent's space, so the eye, arms and weapon holder move with whatever
// they hang on.
GameObject* Child(Transform& parent, const char* name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    go->transform().SetLocalPosition(at);
    return go;
}

// Pointer hits are off by default, so a decorative graphic does not swallow a press meant for the
// control around or beneath it. Pass true for a surface that has to receive touches itself.
ui::Image* Fill(GameObject* go, Color c, bool hits = false) {
    auto* img = go->AddComponent<ui::Image>();
    img->color = c;
    img->raycastTarget = hits;
    return img;
}

// A lesson note: child 0 the keyboard text, child 1 the touch text, both hidden.
GameObject* Note(const std::string& name, GameObject* notes, const std::string& keyboard,
                 const std::string& touch) {
    GameObject* note = Panel(name, notes, {0, 0, 0, 0});
    // The order of this list makes the keyboard text child 0 and the touch text child 1, the index
    // by which the controller picks one. The note itself stays active, so showing a lesson takes
    // one switch on the chosen child.
    for (const auto& [child, text] : {std::pair{"Keyboard", keyboard}, std::pair{"Touch", touch}}) {
        GameObject* box = Panel(child, note, kNote);
        box->GetComponent<ui::Image>()->raycastTarget = false;
        Label("Text", box, text, 28, {0, 0}, {880, 96});
        box->SetActive(false);
    }
    return note;
}

// A highlight the lesson switches with the bool "Highlight": a glow over the control that
// pulses while it is on.
void AddHighlight(GameObject* control, Vector2 size) {
    // The glow is 16 larger than the control in both directions: a 96 by 96 button gets 112 by
    // 112, which leaves a rim of 8 on each side.
    GameObject* glow = Box("Glow", control, {0, 0}, size + Vector2{16, 16});
    Fill(glow, kGlow);
    // Under the caption and the knob.
    glow->transform().SetAsFirstSibling();
    anim::AnimationClip idle;
    // A flat curve at 0 rather than an empty clip: on the way back to Idle it pulls the alpha
    // down, where the last pulse value could otherwise stay visible.
    idle.SetCurve("Glow", anim::AnimatedProperty::ColorA, anim::AnimationCurve::Linear(0, 0, 1, 0));
    anim::AnimationClip pulse;
    // The alpha rises from 0.15 to 0.55 at half time and falls back to 0.15; equal ends let the
    // loop repeat without a jump.
    pulse.SetCurve("Glow", anim::AnimatedProperty::ColorA,
                   anim::AnimationCurve({{0, 0.15f}, {0.5f, 0.55f}, {1, 0.15f}}));
    auto* a = control->AddComponent<anim::Animator>();
    a->AddState("Idle", idle, true);
    a->AddState("Highlight", pulse, true);
    a->defaultState = "Idle";
    a->SetBool("Highlight", false);
    // One bool drives both directions, so the controller just sets it and never has to name a
    // state.
    a->AddTransition("Idle", "Highlight", {{"Highlight", anim::AnimatorCondition::Mode::If}});
    a->AddTransition("Highlight", "Idle", {{"Highlight", anim::AnimatorCondition::Mode::IfNot}});
}

// Builds the body with the capsule and controller, the eye as its child, and the arms and weapons
// below the eye, so whatever is held follows the view. The controller is returned through out for
// the later builders.
void BuildPlayer(Transform* spawn, Tutorial*& out) {
    GameObject* root = GameObject::Create(TutorialScene::kPlayerObject);
    root->SetLayer(engine::Layers::CharController);
    // Without a spawn point the player stays at the default position of a new object; Build has
    // logged the warning by then.
    if (spawn) root->transform().SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    auto* capsule = root->AddComponent<engine::CharacterController>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.35f);
    // Half of the height 1.8 is 0.9, so the capsule's lower end lies at the root's origin and the
    // spawn point marks the feet.
    capsule->SetCenter({0, 0.9f, 0});
    auto* tutorial = root->AddComponent<Tutorial>();
    root->AddComponent<MouseLook>()->m_TutorialController = tutorial;
    auto* steps = root->AddComponent<audio::AudioSource>();
    steps->playOnAwake = false;
    // Blend 0 plays the steps as flat sound, without distance or direction, as they are the
    // player's own.
    steps->spatialBlend = 0;
    tutorial->m_FootStepSource = steps;
    for (int i = 0; i < 4; ++i)
        tutorial->m_FootSteps.push_back(audio::AudioClips::Get("FootStep_" + std::to_string(i)));

    GameObject* eye = Child(root->transform(), "Camera", {0, PlayerRig::kEyeHeight, 0});
    eye->SetTag("MainCamera");
    auto* cam = eye->AddComponent<engine::Camera>();
    // The sleeve below is 0.4 long and centred 0.25 ahead of the eye, so it begins at 0.25 - 0.2 =
    // 0.05. A larger near distance would cut into it.
    cam->nearClip = 0.05f;
    if (const physics::MapData* map = engine::MapLoader::Current())
        cam->clearColor = {map->sky.x, map->sky.y, map->sky.z, 1};
    eye->AddComponent<audio::AudioListener>();
    auto* pitch = eye->AddComponent<MouseLook>();
    // This second look component handles vertical movement on the eye alone, so it tilts the view
    // and not the body with its capsule.
    pitch->axes = RotationAxes::MouseY;
    pitch->m_TutorialController = tutorial;

    GameObject* fps = Child(eye->transform(), "FPSAnimator");
    auto* arms = fps->AddComponent<anim::Animator>();
    for (const char* p : {"Speed", "PlaySpeed"}) arms->SetFloat(p, 0);
    for (const char* p : {"IsReloading", "IsFiring"}) arms->SetBool(p, false);
    arms->SetInteger("WeaponType", 0);
    tutorial->m_FirstPersonAnim = arms;
    GameObject* sleeve = Child(fps->transform(), "Arms", {0.2f, -0.28f, 0.25f});
    auto* r = sleeve->AddComponent<engine::Renderer>();
    r->shape = engine::MeshShape::Box;
    r->size = {0.09f, 0.09f, 0.4f};
    r->material().name = "Arms";
    r->material().color = {0.75f, 0.16f, 0.12f, 1};

    GameObject* holder =
        Child(eye->transform(), WeaponRig::kFirstPersonHolder, {0.22f, -0.18f, 0.38f});
    // The controller addresses weapons by their position in this list, not by weapon id. Here ids
    // 0 and 1 happen to equal the positions, and the touch buttons pass 0 and 1 as well.
    for (int id : TutorialScene::kWeaponIds)
        tutorial->m_Weapons.push_back(WeaponRig::AddFirstPersonWeapon(holder->transform(), id));
    // The grenade stays out of m_Weapons, which keeps that list in step with the value lists
    // below. The cast gives null if the created weapon is of another class.
    tutorial->m_WPGrenade = dynamic_cast<WP_Grenade*>(
        WeaponRig::AddFirstPersonWeapon(holder->transform(), TutorialScene::kGrenadeId));
    tutorial->m_ReloadSpeed = kReloadSpeed;
    tutorial->m_FireSpeed = kFireSpeed;
    tutorial->m_FireDelay = kFireDelay;
    tutorial->m_HitDecal = HitEffects::kHitDecal;
    // The rifle is in hand from the start.
    if (!tutorial->m_Weapons.empty() && tutorial->m_Weapons[0])
        tutorial->m_Weapons[0]->gameObject().SetActive(true);
    out = tutorial;
}

// A touch button with a caption sized for the thumb, not for a menu.
ui::Button* TouchButton(const std::string& name, GameObject* parent, const std::string& caption,
                        Vector2 offset, Vector2 size, std::function<void()> onClick, Color color,
                        int fontSize = 20) {
    ui::Button* b =
        MakeButton(name, parent, caption, offset, size, std::move(onClick), color, kBottomRight);
    // The caption is still child 0 here. AddHighlight later puts its glow in front of it in the
    // child order, so the font size has to be set before a highlight is added.
    if (auto* t = b->transform().GetChild(0)->gameObject().GetComponent<ui::Text>())
        t->fontSize = fontSize;
    return b;
}

// Creation order fixes the child indices by which the controller switches highlights. Add a new
// control after the weapon buttons, or the indices of those behind it shift.
void BuildTouchPanel(GameObject* canvas, Tutorial& t, Ref<Tutorial> ref) {
    GameObject* touch = Panel("TouchPanel", canvas, {0, 0, 0, 0});
    t.m_TouchPanel = touch;

    // 0: the stick.
    GameObject* area = Box("Joystick", touch, {24, 24}, {300, 300}, kBottomLeft);
    // Nearly transparent, yet it takes the touches for the whole area; ring and knob do not, so a
    // press on them still lands on the object that carries the Joystick.
    Fill(area, {1, 1, 1, 0.06f}, true);
    Fill(Box("Ring", area, {0, 0}, {220, 220}), {1, 1, 1, 0.12f});
    GameObject* knob = Box("Knob", area, {0, 0}, {96, 96});
    Fill(knob, {1, 1, 1, 0.45f});
    auto* stick = area->AddComponent<Joystick>();
    stick->m_JoystickButton = &knob->transform();
    stick->joystickZone = 90;
    t.m_MoveJoystick = stick;
    AddHighlight(area, {300, 300});

    // 1: fire while held; 2: jump; 3: reload; 4: the grenade, shown at its lesson.
    ui::Button* fire = TouchButton("Fire", touch, "FIRE", {-40, 150}, {140, 140}, nullptr,
                                   {0.9f, 0.3f, 0.25f, 0.55f}, 28);
    // A click reports one completed tap and cannot express holding, so this button has no click
    // action and passes press and release to the controller separately.
    auto* trigger = fire->gameObject().AddComponent<ui::EventTrigger>();
    trigger->AddListener(ui::EventTriggerType::PointerDown, [ref](ui::PointerEventData&) {
        if (Tutorial* c = ref.Get()) c->Fire(true);
    });
    trigger->AddListener(ui::EventTriggerType::PointerUp, [ref](ui::PointerEventData&) {
        if (Tutorial* c = ref.Get()) c->Fire(false);
    });
    AddHighlight(&fire->gameObject(), {140, 140});
    ui::Button* jump = TouchButton("Jump", touch, "JUMP", {-40, 40}, {96, 96},
                                   Call(ref, [](Tutorial& c) { c.Jump(); }), kTouch);
    AddHighlight(&jump->gameObject(), {96, 96});
    ui::Button* reload = TouchButton("Reload", touch, "RELOAD", {-150, 40}, {96, 96},
                                     Call(ref, [](Tutorial& c) { c.Reload(); }), kTouch);
    AddHighlight(&reload->gameObject(), {96, 96});
    ui::Button* grenade = TouchButton("TakeGranade", touch, "GRENADE", {-260, 40}, {96, 96},
                                      Call(ref, [](Tutorial& c) { c.TakeGranade(); }), kTouch, 16);
    AddHighlight(&grenade->gameObject(), {96, 96});
    // Switched off, the button still counts as child 4, so the index of the weapon buttons behind
    // it does not change.
    grenade->gameObject().SetActive(false);
    t.m_GrenadeButton = &grenade->gameObject();

    // 5: the two weapon buttons; child 0 of each is its selected look, child 1 the other.
    GameObject* weapons = Box("WeaponButtons", touch, {0, 24}, {340, 90}, {0.5f, 0});
    const char* names[2] = {"RIFLE", "PISTOL"};
    for (int b = 0; b < 2; ++b) {
        // The centres lie at -85 and -85 + 170 = 85. At 160 wide, the two buttons leave a gap of
        // 10 and fit in the 340 of the box.
        GameObject* button =
            Box("SwitchWeapon:" + std::to_string(b), weapons, {-85.0f + b * 170, 0}, {160, 84});
        // The almost invisible back takes the presses for both looks, so the button works the same
        // whichever face is shown.
        ui::Image* back = Fill(button, {0, 0, 0, 0.01f}, true);
        auto* click = button->AddComponent<ui::Button>();
        click->SetTargetGraphic(back);
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        click->onClick.AddPersistentListener(Call(ref, [b](Tutorial& c) { c.SwitchWeapon(b); }));
        for (int look = 0; look < 2; ++look) {
            GameObject* face = Panel(look == 0 ? "Selected" : "Normal", button,
                                     look == 0 ? kAccent : Color{0.2f, 0.22f, 0.28f, 0.9f});
            face->GetComponent<ui::Image>()->raycastTarget = false;
            Label("Name", face, names[b], 22, {0, 0}, {150, 40});
            // For the rifle (b = 0) this shows look 0, for the pistol (b = 1) look 1: the rifle
            // starts as selected, in line with the weapon switched on in BuildPlayer.
            face->SetActive((look == 0) == (b == 0));
        }
    }
    weapons->SetActive(false);
    t.m_WeaponButtons = weapons;
    touch->SetActive(false);
}

void BuildPlayCanvas(Tutorial& t, Ref<Tutorial> ref) {
    GameObject* canvas = MakeCanvas("PlayerCanvas");
    t.m_PlayerCanvas = canvas;
    // The sight.
    Fill(Box("CrossH", canvas, {0, 0}, {22, 3}), {1, 1, 1, 0.85f});
    Fill(Box("CrossV", canvas, {0, 0}, {3, 22}), {1, 1, 1, 0.85f});

    // All lesson notes share this strip, so the previous one has to be hidden before the next is
    // shown.
    GameObject* notes = Box("Notes", canvas, {0, -24}, {900, 104}, {0.5f, 1});
    t.m_MoveNote = Note("MoveNote", notes, "Walk with W A S D or the arrow keys",
                        "Walk with the stick on the left");
    t.m_AimNote = Note("AimNote", notes, "Move the mouse to look around",
                       "Drag on the right half of the screen to look around");
    t.m_ShootJump = Note("ShootJumpNote", notes, "Left mouse button shoots, Space jumps, R reloads",
                         "Hold FIRE to shoot, tap JUMP to jump and RELOAD to reload");
    t.m_Grenade = Note("GrenadeNote", notes, "Press G to throw your grenade",
                       "Tap GRENADE to throw your grenade");
    t.m_Switch = Note("SwitchNote", notes, "Keys 1 and 2 or the mouse wheel switch weapons",
                      "Tap RIFLE or PISTOL to switch weapons");
    // Despite its name, m_Shop holds the note that points to the shop; the button and the shop
    // screen have fields of their own.
    t.m_Shop = Note("ShopNote", notes, "Well done! Click SHOP to get a new weapon",
                    "Well done! Tap SHOP to get a new weapon");

    ui::Button* shop = MakeButton("OpenShop", canvas, "SHOP", {0, 0}, {260, 84},
                                  Call(ref, [](Tutorial& c) { c.OpenShop(); }), kGreen);
    shop->gameObject().SetActive(false);
    t.m_ShopButton = &shop->gameObject();
    BuildTouchPanel(canvas, t, ref);
}

void BuildShop(Tutorial& t, Ref<Tutorial> ref) {
    GameObject* camera = GameObject::Create("ShopCamera");
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->clearColor = kShopBackdrop;
    cam->depth = 1;
    // Looking down -z, so the figure at the stand shows left of the offer card.
    camera->transform().SetPosition(kShopStand + Vector3{-1.3f, 1.1f, 3.2f});
    // The camera sits at (-1.3, 1.1, -56.8), 3.2 from the figure along z. Its view drops 0.1 per
    // unit, so at the figure it looks at a height of about 1.1 - 0.32 = 0.78.
    camera->transform().SetForward({0, -0.1f, -1});
    // As a child of the camera, the light goes on and off with it and does not add to the map's
    // lighting during the lesson.
    GameObject* light = Child(camera->transform(), "Light");
    light->AddComponent<engine::Light>();
    light->transform().SetEulerAngles({40, 150, 0});
    camera->SetActive(false);
    t.m_ShopCamera = camera;

    GameObject* stand = GameObject::Create("ShopStand");
    stand->transform().SetPosition(kShopStand);
    GameObject* figure = render::FigureBuilder::Build("ShopPlayer", {}, &stand->transform());
    figure->transform().SetLocalEulerAngles({0, 20, 0});
    if (auto* a = figure->GetComponent<anim::Animator>()) {
        // "1": the figure turns to show the new weapon.
        anim::AnimationClip show;
        // The turn runs from 20 degrees to -25 and back to 20, the resting angle set above, so the
        // figure does not jump at either end.
        show.SetCurve("", anim::AnimatedProperty::RotationY,
                      anim::AnimationCurve({{0, 20}, {0.6f, -25}, {1.2f, 20}}));
        a->AddState("1", show);
    }
    if (Transform* hand = render::FigureBuilder::Find(*figure, render::FigureBuilder::kWeaponPoint))
        BuildWeaponModel(*hand, WeaponGroup::Rifle, "AK47", 0.8f);
    t.m_ShopPlayer = figure;

    GameObject* canvas = MakeCanvas("ShopCanvas", 5);
    t.m_ShopCanvas = canvas;
    Label("Title", canvas, "SHOP", 40, {24, -20}, {240, 56}, kAccent, ui::TextAnchor::MiddleLeft,
          kTopLeft);
    GameObject* balance = Box("Gems", canvas, {-24, -24}, {220, 56}, kTopRight);
    Fill(balance, kNote);
    Label("Caption", balance, "GEMS", 22, {16, 0}, {90, 40}, kLight, ui::TextAnchor::MiddleLeft,
          {0, 0.5f});
    // Balance and price come from the same constant, so the purchase always uses up the balance
    // exactly; changing the constant changes both.
    t.m_GemsText = Label("Value", balance, TutorialScene::kMockGems, 28, {-16, 0}, {110, 40},
                         kAccent, ui::TextAnchor::MiddleRight, {1, 0.5f});

    GameObject* card = Box("Offer", canvas, {-80, 0}, {420, 360}, {1, 0.5f});
    Fill(card, kWindow);
    Label("Name", card, "AK47", 36, {0, 130}, {380, 50});
    Label("Kind", card, "Assault rifle", 22, {0, 86}, {380, 32}, kLight);
    Label("Stats", card, "Damage 24   Fire rate 10/s   Clip 30", 20, {0, 20}, {400, 32});
    Label("Price", card, std::string(TutorialScene::kMockGems) + " gems", 30, {0, -44}, {380, 44},
          kAccent);
    MakeButton("BuyWeapon", card, "BUY", {0, -124}, {240, 72},
               Call(ref, [](Tutorial& c) { c.BuyWeapon(); }), kGreen);

    // Created after the offer card and therefore drawn over it, as is the closing panel further
    // down.
    GameObject* purchase = Panel("PurchasePanel", canvas, {0, 0, 0, 0.6f});
    Label("Text", purchase, "Purchasing...", 36, {0, 0}, {600, 60});
    purchase->SetActive(false);
    t.m_PurchasePanel = purchase;

    GameObject* done = Panel("TutorialDonePanel", canvas, kDim);
    GameObject* window = Box("Window", done, {0, 0}, {620, 340});
    Fill(window, kWindow, true);
    Label("Title", window, "Training complete!", 38, {0, 104}, {560, 56}, kAccent);
    Label("Text", window, "The AK47 is yours to try.\nNow meet real players online.", 24, {0, 20},
          {560, 90});
    MakeButton("TutorialDone", window, "PLAY ONLINE", {0, -100}, {300, 76},
               Call(ref, [](Tutorial& c) { c.TutorialDone(); }), kGreen);
    done->SetActive(false);
    t.m_TutorialDonePanel = done;

    // The two panels above were switched off on their own, so switching the canvas on shows the
    // offer alone.
    canvas->SetActive(false);

    // Over everything, whichever canvas shows.
    GameObject* cover = MakeCanvas("LoadingCanvas", 20);
    GameObject* loading = Panel("LoadingPanel", cover, kShopBackdrop);
    Label("Text", loading, "Loading...", 40, {0, 0}, {600, 60});
    loading->SetActive(false);
    t.m_LoadingPanel = loading;
}

}  // namespace

// Each step checks for its own entry first, so repeated calls do no harm. One known template
// stands for its whole group: if it exists, the group is not registered again.
void TutorialScene::Register() {
    if (!engine::Templates::Has(HitEffects::kHitDecal)) HitEffects::RegisterTemplates();
    if (!engine::Templates::Has(ProjectileTemplates::kGranade)) ProjectileTemplates::Register();
    if (!engine::SceneManager::Has(SceneName::Tutorial))
        engine::SceneManager::Register(SceneName::Tutorial, Build);
}

void TutorialScene::Build() {
    std::vector<GameObject*> roots;
    engine::MapLoader::Load(kMapName, &roots);
    Transform* spawn = nullptr;
    // If the map holds several objects of this name, the last one wins.
    for (GameObject* go : roots)
        if (go->Name() == kSpawnPoint) spawn = &go->transform();
    if (!spawn) engine::Log::Warning(std::string("Map ") + kMapName + " has no " + kSpawnPoint);
    ui::EventSystem::Get();

    // A loaded scene runs its creation steps after this: the controller sees its references.
    Tutorial* tutorial = nullptr;
    // BuildPlayer sets the pointer on every path, which is why it is dereferenced below without a
    // check.
    BuildPlayer(spawn, tutorial);
    Ref<Tutorial> ref(tutorial);
    BuildPlayCanvas(*tutorial, ref);
    BuildShop(*tutorial, ref);
}

// Searches anew at each call, so no pointer is kept here across a scene change.
TutorialController* TutorialScene::Controller() {
    return engine::Object::FindObjectOfType<TutorialController>();
}
