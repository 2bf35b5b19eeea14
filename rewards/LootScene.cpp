/*
 * Builds the loot scene in code: camera and preview figure, three chests, three cards, the done
 * button, the info pages, the store and the video dialog. BuildLootScene creates the
 * LootController first and fills its arrays as the objects are made, with k meaning the rarity for
 * boxes and the slot for cards. Buttons hold a Ref to their component or look it up when tapped.
 * Some children are found by position later, so the order in which labels and buttons are created
 * matters. RegisterLootScene makes the scene loadable by name and hooks the main menu's load.
 */
#include "rewards/LootScene.h"

#include <string>

#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/UiLayout.h"
#include "menus/GearSwitcher.h"
#include "menus/MenuPlayer.h"
#include "menus/MenuWidgets.h"
#include "menus/ShopPreview.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "rewards/FreeCoinButtons.h"
#include "rewards/IAP.h"
#include "rewards/LootAnimations.h"
#include "rewards/LootController.h"
#include "rewards/LootInfo.h"
#include "rewards/VideoRewardDialog.h"

namespace rewards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using namespace uilayout;

const Color kBackdrop{0.06f, 0.07f, 0.10f, 1};
const Color kWindow{0.12f, 0.14f, 0.19f, 0.97f};
const Color kCardBack{0.20f, 0.22f, 0.30f, 1};
const Color kGreen{0.25f, 0.70f, 0.35f, 1};
const char* const kRarity[3] = {"Common", "Epic", "Legendary"};

// Wraps a call on a component for use as a button action. The Ref is resolved at the tap, so a
// target that no longer resolves makes the tap do nothing.
template <class T, class F>
std::function<void()> Call(Ref<T> target, F action) {
    return [target, action] {
        if (T* t = target.Get()) action(*t);
    };
}

GameObject* Window(const std::string& name, GameObject* parent, Vector2 size) {
    GameObject* w = Box(name, parent, {0, 0}, size);
    w->AddComponent<ui::Image>()->color = kWindow;
    return w;
}

GameObject* Child(GameObject* parent, const std::string& name, engine::Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(at);
    return go;
}

// The size goes to the renderer, not into the transform, so positions in the model stay in plain
// units.
GameObject* Solid(GameObject* parent, const std::string& name, engine::Vector3 at,
                  engine::MeshShape shape, engine::Vector3 size, Color color) {
    GameObject* go = Child(parent, name, at);
    auto* r = go->AddComponent<engine::Renderer>();
    r->shape = shape;
    r->size = size;
    r->material().color = color;
    return go;
}

// The alpha is 1 whatever c had; Scaled(rarity, 0.45f) turns the epic red of 0.62 into 0.279.
Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, 1};
}

// spatial is 1 for a sound placed in the world and 0 for a flat one. playOnAwake is off, so a
// source stays silent until it is told to play, even the looped one.
audio::AudioSource* Source(GameObject* owner, const char* clip, float spatial, bool loop = false) {
    auto* s = owner->AddComponent<audio::AudioSource>();
    s->playOnAwake = false;
    s->SetClip(clip);
    s->spatialBlend = spatial;
    s->loop = loop;
    return s;
}

// A chest in the world: 0 the model (animator; base, band, lock, lid on its back edge, the
// light inside), then one child per box sound, heard from where the box stands.
GameObject* BoxModel(const std::string& name, Color rarity, Sounder& sounds) {
    GameObject* root = GameObject::Create(name);
    GameObject* model = Child(root, "Model", {0, 0, 0});
    const Color wood = Scaled(rarity, 0.45f);
    // The base is 0.8 high around y 0.4, so it stands on y 0 and ends at 0.8, where the lid
    // begins.
    Solid(model, "Base", {0, 0.4f, 0}, engine::MeshShape::Box, {1.3f, 0.8f, 0.9f}, wood);
    Solid(model, "Band", {0, 0.5f, 0}, engine::MeshShape::Box, {1.34f, 0.14f, 0.94f}, rarity);
    Solid(model, "Lock", {0, 0.66f, 0.47f}, engine::MeshShape::Box, {0.2f, 0.26f, 0.06f},
          Scaled(rarity, 1.15f));
    // The lid's origin is its hinge: the base is 0.9 deep, so its back edge is at z -0.45. Top and
    // trim sit 0.45 forward of that, back at z 0 of the model, so a turn of Lid swings them about
    // the edge rather than about their middle.
    GameObject* lid = Child(model, "Lid", {0, 0.8f, -0.45f});
    Solid(lid, "Top", {0, 0.13f, 0.45f}, engine::MeshShape::Box, {1.36f, 0.26f, 0.94f},
          Scaled(rarity, 0.6f));
    Solid(lid, "Trim", {0, 0.13f, 0.45f}, engine::MeshShape::Box, {0.16f, 0.28f, 0.96f}, rarity);
    // Each colour channel is lifted by 0.35 and held at 1: the legendary red of 0.96 would
    // otherwise reach 1.31.
    GameObject* glow =
        Solid(model, "Glow", {0, 0.6f, 0}, engine::MeshShape::Sphere, {0.8f, 0.8f, 0.8f},
              {std::min(1.0f, rarity.r + 0.35f), std::min(1.0f, rarity.g + 0.35f),
               std::min(1.0f, rarity.b + 0.35f), 1});
    glow->SetActive(false);
    rewards::AddBoxStates(*model->AddComponent<anim::Animator>());

    // 0 the landing, 1 to 3 the lock, the lid and the burst, 4 the rattle while it waits.
    const struct {
        const char* clip;
        float delay;
        bool loop;
    } kSounds[] = {{"BoxDrop", 0.38f, false},
                   {"BoxUnlock", 0.0f, false},
                   {"BoxOpen", 0.38f, false},
                   {"BoxBurst", 0.45f, false},
                   {"BoxWait", 0.7f, true}};
    // Each pass adds one source and one delay, so index i of both lists is the same sound; an
    // entry put in the middle of kSounds moves the numbers of those after it.
    for (const auto& k : kSounds) {
        GameObject* holder = Child(root, k.clip, {0, 0.5f, 0});
        sounds.m_AudioSource.emplace_back(Source(holder, k.clip, 1, k.loop));
        sounds.m_TimeToStart.push_back(k.delay);
    }
    root->SetActive(false);
    return root;
}

// The camera, its light and the figure that wears what the cards give, left of the cards.
void Stage(LootController& loot) {
    ui::EventSystem::Get();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->clearColor = kBackdrop;
    camera->AddComponent<audio::AudioListener>();
    // Over the 4.6 units to z 0 the view drops 0.2 per unit, from 1.4 to 0.48, so it meets the
    // chest near the middle of its base.
    camera->transform().SetPosition({0, 1.4f, 4.6f});
    camera->transform().SetForward({0, -0.2f, -1});
    GameObject* light = GameObject::Create("Light");
    light->AddComponent<engine::Light>();
    light->transform().SetEulerAngles({40, 150, 0});

    GameObject* stand = GameObject::Create("LootPreview");
    stand->transform().SetPosition({-3.05f, -0.35f, 0.9f});
    stand->transform().SetEulerAngles({0, 25, 0});
    MenuPlayer* figure = menus::BuildPreviewFigure(stand->transform());
    loot.m_PreviewGear = figure->gameObject().GetComponent<GearSwitcher>();
    // Hidden until the cards appear; m_Preview is the stand, so showing it brings the figure
    // along.
    stand->SetActive(false);
    loot.m_Preview = stand;
}

}  // namespace

// Builds the store closed. Just the panel is switched off at the end; the root that carries the
// IAP component keeps its own state.
IAP* BuildStorePanel(GameObject* canvas) {
    GameObject* root = UiObject(IAP::kObjectName, canvas);
    // Exactly the screen: the counter is placed from its top-right corner.
    Rect(root).Stretch();
    auto* iap = root->AddComponent<IAP>();
    Ref<IAP> ref(iap);
    GameObject* panel = Panel("Panel", root, {0, 0, 0, 0.7f});
    GameObject* window = Window("Window", panel, {900, 520});
    Label("Title", window, "STORE", 36, {0, 220}, {400, 60});
    const char* tabNames[2] = {"BOXES", "KEYS"};
    // m_TabButtons and m_IAPTabs are indexed by the page constant itself, not from 0. The x offset
    // works out to -110 for tab 2 and 110 for tab 3.
    for (int tab = IAP::kBoxPage; tab <= IAP::kKeyPage; ++tab) {
        ui::Button* b = MakeButton("ChangeTab:" + std::to_string(tab), window,
                                   tabNames[tab - IAP::kBoxPage], {-110.0f + (tab - 2) * 220, 150},
                                   {200, 56}, Call(ref, [tab](IAP& s) { s.ChangeTab(tab); }));
        iap->m_TabButtons[tab] = &b->gameObject();
        GameObject* page = UiObject(tab == IAP::kBoxPage ? "Boxes" : "Keys", window);
        Rect(page).Stretch();
        for (int k = 0; k < 3; ++k) {
            const bool key = tab == IAP::kKeyPage;
            GameObject* offer = Box(kRarity[k], page, {-270.0f + k * 270, -10}, {240, 200});
            offer->AddComponent<ui::Image>()->color = kCardBack;
            Label("Name", offer, std::string(kRarity[k]) + (key ? " key" : " box"), 26, {0, 60},
                  {230, 40});
            Label("Price", offer, "0", 30, {0, 10}, {230, 40});
            Label("Currency", offer, key ? "gems" : "coins", 20, {0, -22}, {230, 30});
            MakeButton(std::string(key ? "BuyKey:" : "BuyBox:") + std::to_string(k), offer, "BUY",
                       {0, -70}, {160, 48},
                       Call(ref, [k, key](IAP& s) { key ? s.BuyKey(k) : s.BuyBox(k); }));
        }
        iap->m_IAPTabs[tab] = page;
    }
    for (int strip = 0; strip < 2; ++strip) {
        GameObject* info = Box(strip == 0 ? "BoxInfo" : "KeyInfo", window,
                               {-200.0f + strip * 400, -180}, {380, 50});
        Label("Icon", info, strip == 0 ? "BOXES" : "KEYS", 20, {-150, 0}, {80, 40});
        // The two empty children put the count of rarity k at child 3 + k: common 3, epic 4,
        // legendary 5.
        UiObject("Spare1", info);
        UiObject("Spare2", info);
        for (int k = 0; k < 3; ++k)
            Label(kRarity[k], info, "x0", 24, {-60.0f + k * 90, 0}, {80, 40});
        (strip == 0 ? iap->m_BoxInfo : iap->m_KeyInfo) = info;
    }
    MakeButton("CloseIAPMenu", window, "X", {410, 220}, {60, 60},
               Call(ref, [](IAP& s) { s.CloseIAPMenu(); }), kRed);
    BuildIAPFreeCoin(window, {-320, 220}, {0.5f, 0.5f});
    menus::BuildCoinGemInfo(panel, {-24, -20});
    panel->SetActive(false);
    return iap;
}

// Builds the info pages hidden. LootInfo::InfoPanel takes child 0 of the root, so the panel must
// be the first thing created under it.
LootInfo* BuildLootInfo(GameObject* canvas) {
    GameObject* root = UiObject("LootInfo", canvas);
    Rect(root).Stretch();
    auto* info = root->AddComponent<LootInfo>();
    Ref<LootInfo> ref(info);
    GameObject* panel = Panel("InfoPanel", root, {0, 0, 0, 0.6f});
    GameObject* window = Window("Window", panel, {620, 420});
    for (int k = 0; k < 3; ++k) {
        GameObject* page = UiObject(kRarity[k], window);
        Rect(page).Stretch();
        Label("Title", page, std::string(kRarity[k]) + " loot", 34, {0, 160}, {500, 50});
        Label("Boxes", page, "Boxes held / price (coins)", 22, {-110, 80}, {360, 40});
        Label("Keys", page, "Keys held / price (gems)", 22, {-110, 0}, {360, 40});
        // k + 1 repeats the rule of LootCardCount: 1, 2 and 3 cards.
        Label("Cards", page, std::to_string(k + 1) + " card(s)", 22, {0, 120}, {300, 30});
        // OpenLootInfoPanel writes these four by position, as children 4 to 7, so a new label
        // belongs after KeyPrice.
        Label("BoxCount", page, "x0", 26, {120, 80}, {80, 40});
        Label("BoxPrice", page, "x0", 26, {210, 80}, {80, 40});
        Label("KeyCount", page, "x0", 26, {120, 0}, {80, 40});
        Label("KeyPrice", page, "x0", 26, {210, 0}, {80, 40});
        page->SetActive(false);
        info->m_LootsPanel[k] = page;
    }
    MakeButton("BuyLoot:0", window, "BUY BOX", {-150, -90}, {200, 56},
               Call(ref, [](LootInfo& i) { i.BuyLoot(0); }));
    MakeButton("BuyLoot:1", window, "BUY KEY", {150, -90}, {200, 56},
               Call(ref, [](LootInfo& i) { i.BuyLoot(1); }));
    // The other rarities' pages, from wherever the panel was opened.
    for (int k = 0; k < 3; ++k)
        MakeButton("ShowLootPage:" + std::to_string(k), window, kRarity[k],
                   {-200.0f + k * 200, 250}, {190, 50},
                   Call(ref, [k](LootInfo& i) { i.OpenLootInfoPanel(k); }), kAccent);
    MakeButton("CloseLootInfoPanel", window, "X", {280, 180}, {50, 50},
               Call(ref, [](LootInfo& i) { i.CloseLootInfoPanel(); }), kRed);
    // The open button is the panel's last child.
    ui::Button* open = MakeButton("OpenLoot", panel, "OPEN", {0, -170}, {240, 64},
                                  Call(ref, [](LootInfo& i) { i.OpenLoot(); }), kBlue);
    // Stays off until OpenLootInfoPanel finds a box and a key for the rarity.
    open->SetInteractable(false);
    panel->SetActive(false);
    return info;
}

void BuildLootScene() {
    // An existing sound manager is reused; a new one is made just when none is found and its
    // template is registered, so two do not run side by side.
    if (!engine::GameObject::Find(SoundManager::kObjectName) &&
        engine::Templates::Has(SoundManager::kTemplateName))
        engine::Object::Instantiate(SoundManager::kTemplateName);
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* controllerObject = UiObject("LootController", canvas);
    // Comes before the stage and the loops, which write into its fields.
    auto* loot = controllerObject->AddComponent<LootController>();
    Ref<LootController> ref(loot);
    Stage(*loot);
    Label("Title", canvas, "LOOT", 40, {0, -40}, {400, 60}, kLight, ui::TextAnchor::MiddleCenter,
          {0.5f, 1});
    menus::BuildCoinGemInfo(canvas, {-24, -20});

    for (int k = 0; k < 3; ++k) {
        // The tap target over the box in the world.
        GameObject* box = Box(kRarity[k], canvas, {0, -40}, {360, 300});
        ui::Button* tap = MakeButton("TapLoot:" + std::to_string(k), box, "", {0, 0}, {360, 300},
                                     Call(ref, [k](LootController& c) { c.TapLoot(k); }));
        // Invisible, yet still the image that receives the tap for the chest behind it.
        tap->gameObject().GetComponent<ui::Image>()->color = {0, 0, 0, 0};
        Label("Hint", box, "TAP TO OPEN", 30, {0, -190}, {360, 44}, loot->m_ItemNameColorByType[k])
            ->raycastTarget = false;
        box->SetActive(false);
        loot->m_Loots[k] = box;
        // The same colour serves the hint and the chest, and the call also fills m_BoxSounds[k].
        loot->m_BoxModels[k] = BoxModel(std::string(kRarity[k]) + "Box",
                                        loot->m_ItemNameColorByType[k], loot->m_BoxSounds[k]);
    }
    loot->m_ShowCardDisolve.m_Clip = {audio::AudioClips::Get("CardShow")};
    loot->m_HideCardDisolve.m_Clip = {audio::AudioClips::Get("CardHide")};
    loot->m_FlipClip = audio::AudioClips::Get("CardFlip");
    loot->m_RevealClips = {audio::AudioClips::Get("RevealCommon"),
                           audio::AudioClips::Get("RevealEpic"),
                           audio::AudioClips::Get("RevealLegendary")};
    for (int k = 0; k < 3; ++k) {
        // 0 name, 1 rarity, 2 back, 3 payout, 4 picture, 5 the tap; then the card's sounds.
        GameObject* card = Box(std::to_string(k), canvas, {0, -20}, {240, 340});
        card->AddComponent<ui::Image>()->color = loot->m_CardBackColor;
        Label("Name", card, "", 26, {0, 120}, {230, 50})->gameObject().SetActive(false);
        Label("Rarity", card, "", 22, {0, -130}, {230, 40})->gameObject().SetActive(false);
        Label("Back", card, "?", 90, {0, 0}, {200, 140});
        Label("Payout", card, "", 24, {0, -90}, {230, 40});
        GameObject* model = Box("Preview", card, {0, 10}, {140, 160});
        model->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
        model->SetActive(false);
        // The card is 340 high, so its lower edge is at -170; the button, 50 high around -200,
        // starts at -175, just beneath it.
        MakeButton("TapCard:" + std::to_string(k), card, "TURN", {0, -200}, {160, 50},
                   Call(ref, [k](LootController& c) { c.TapCard(k); }));
        // Heard flat: the cards are on the screen, not in the world.
        loot->m_ShowCardDisolve.m_AudioSource.emplace_back(
            Source(UiObject("ShowSound", card), "CardShow", 0));
        // Added in slot order, so source k belongs to card k, as in m_ShowCardDisolve.
        loot->m_HideCardDisolve.m_AudioSource.emplace_back(
            Source(UiObject("HideSound", card), "CardHide", 0));
        // A source of its own per card lets one card's reveal ring on while the next is turned.
        loot->m_RevealSounds[k] = Source(UiObject("RevealSound", card), "RevealCommon", 0);
        rewards::AddCardStates(*card->AddComponent<anim::Animator>());
        card->SetActive(false);
        loot->m_Cards[k] = card;
    }
    ui::Button* done = MakeButton("Done", canvas, "DONE", {0, -300}, {240, 64},
                                  Call(ref, [](LootController& c) { c.Done(); }), kBlue);
    done->gameObject().SetActive(false);
    loot->m_DoneButton = &done->gameObject();

    // The menus: hidden on a free visit, so it cannot be left before the box is opened.
    GameObject* menuCanvas = MakeCanvas("MenuCanvas", 10);
    MakeButton("OpenMainMenu", menuCanvas, "BACK", {90, -50}, {140, 56},
               Call(ref, [](LootController& c) { c.OpenMainMenu(); }), kRed, {0, 1});
    BuildLootInfo(menuCanvas);
    for (int k = 0; k < 3; ++k) {
        MakeButton("OpenLootInfoPanel:" + std::to_string(k), menuCanvas, kRarity[k],
                   {-520.0f + k * 140, 60}, {130, 50},
                   [k] {
                       // LootInfo is looked up at the tap and not captured, and the tap does
                       // nothing when none is found.
                       if (auto* i = engine::Object::FindObjectOfType<LootInfo>())
                           i->OpenLootInfoPanel(k);
                   },
                   kAccent, {0.5f, 0});
    }
    MakeButton("ShowStore", menuCanvas, "STORE", {400, 60}, {160, 50},
               [] {
                   if (GameObject* s = GameObject::Find(IAP::kObjectName))
                       if (auto* iap = s->GetComponent<IAP>()) iap->Show(true, IAP::kBoxPage);
               },
               kGreen, {0.5f, 0});
    BuildStorePanel(menuCanvas);
    // Switched off once its content is in place; the info pages and the store are its children and
    // are hidden with it.
    menuCanvas->SetActive(false);
    loot->m_MenuCanvas = menuCanvas;
    // The store's free-coin button offers its videos here too.
    BuildVideoRewardDialog(MakeCanvas("VideoCanvas", 20));
}

// Must run before a load of kLootSceneName, which LootInfo::OpenShopLevel asks for by name. The
// template check leaves a sound manager template that is already registered as it is.
void RegisterLootScene() {
    if (!engine::Templates::Has(SoundManager::kTemplateName)) SoundManager::RegisterTemplate();
    engine::SceneManager::Register(LootInfo::kLootSceneName, BuildLootScene);
    engine::SceneManager::AddSceneLoaded([](const std::string& name, engine::LoadSceneMode) {
        // Cards left pending by a stopped game are credited when the main menu loads; loads of
        // other scenes have no effect here.
        if (name == SceneName::MainMenu) LootController::CreditPendingLoot();
    });
}

}  // namespace rewards
