/*
 * Builds the start-up screen in code. Small helpers stack up: UiObject makes a bare node, Panel
 * and Box give it a stretched or centred rectangle, and Label, Window and MakeButton fill it.
 * BuildConnectionScene, which RegisterConnectionScene hands to the scene manager, creates the
 * controller before the panels so that the buttons can refer to it, and gives it the finished
 * panels at the end. Only the loading panel starts active; the controller switches the others on
 * when the chain stops.
 */
#include "core/ConnectionScene.h"

#include <functional>
#include <string>

#include "core/ConnectionController.h"
#include "core/GameServicesController.h"
#include "core/ItemContainer.h"
#include "core/SceneName.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

const Color kBackdrop{0.08f, 0.09f, 0.12f, 1};
// Partly transparent, so what lies behind a notice stays faintly visible, while kBackdrop is
// opaque.
const Color kDim{0, 0, 0, 0.7f};
const Color kWindow{0.16f, 0.18f, 0.24f, 1};
const Color kAccent{0.95f, 0.62f, 0.12f, 1};
const Color kLight{0.94f, 0.94f, 0.94f, 1};

GameObject* UiObject(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name);
    // With false the child does not keep its world position, so its layout is relative to the
    // parent.
    if (parent) go->transform().SetParent(&parent->transform(), false);
    go->AddComponent<ui::RectTransform>();
    return go;
}

// Dereferences without a test, so it may only be given objects made through UiObject, which adds
// the RectTransform.
ui::RectTransform& Rect(GameObject* go) {
    return *go->GetComponent<ui::RectTransform>();
}

GameObject* Panel(const std::string& name, GameObject* parent, Color color) {
    GameObject* go = UiObject(name, parent);
    Rect(go).Stretch();
    go->AddComponent<ui::Image>()->color = color;
    return go;
}

// A centred box of the given size, offset from the parent's centre.
GameObject* Box(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size) {
    GameObject* go = UiObject(name, parent);
    Rect(go).Anchor({0.5f, 0.5f}, offset, size);
    return go;
}

ui::Text* Label(const std::string& name, GameObject* parent, const std::string& text, int size,
                Vector2 offset, Vector2 box, Color color = kLight) {
    GameObject* go = Box(name, parent, offset, box);
    auto* t = go->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = ui::TextAnchor::MiddleCenter;
    t->color = color;
    // Text takes no pointer hits; otherwise a caption could catch the click meant for the button
    // image beneath it.
    t->raycastTarget = false;
    return t;
}

GameObject* Window(GameObject* panel) {
    GameObject* go = Box("Window", panel, {0, 0}, {760, 420});
    go->AddComponent<ui::Image>()->color = kWindow;
    return go;
}

// Buttons are named after the handler their click calls, so a script can press them.
void MakeButton(const std::string& name, GameObject* parent, const std::string& caption,
                Vector2 offset, engine::Ref<ConnectionController> controller,
                void (ConnectionController::*handler)()) {
    // The name is not unique in the scene: both the info and the online panel have a
    // ReconectToGame button, so a lookup must take the panel into account.
    GameObject* go = Box(name, parent, offset, {260, 70});
    auto* image = go->AddComponent<ui::Image>();
    image->color = kAccent;
    auto* button = go->AddComponent<ui::Button>();
    // The image is both the visible face of the button and the graphic it is tied to.
    button->SetTargetGraphic(image);
    button->onClick.AddPersistentListener([controller, handler] {
        // The Ref is resolved at the moment of the click, so a button that outlives the controller
        // does nothing.
        if (ConnectionController* c = controller.Get()) (c->*handler)();
    });
    Label("Text", go, caption, 26, {0, 0}, {260, 70}, kWindow);
}

}  // namespace

void BuildConnectionScene() {
    ui::EventSystem::Get();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>()->clearColor = kBackdrop;

    GameObject* controllerObject = GameObject::Create("ConnectionController");
    auto* controller = controllerObject->AddComponent<ConnectionController>();
    engine::Ref<ConnectionController> ref(controller);

    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    // Sizes and offsets in this scene are in units of a 1280 by 720 layout; 0.5 weighs width and
    // height equally when it is scaled to the screen.
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
    canvasObject->AddComponent<ui::RectTransform>();

    // Loading: shown while the chain runs.
    GameObject* loading = Panel("LoadingPanel", canvasObject, kBackdrop);
    Label("Title", loading, "VASK", 96, {0, 80}, {800, 140}, kAccent);
    Label("Loading", loading, "Loading...", 32, {0, -60}, {800, 60});

    // Info: a message (the fourth child) and a restart.
    GameObject* info = Panel("InfoPanel", canvasObject, kDim);
    // The order of creation matters in this panel: Window, Title and Divider take child indexes 0
    // to 2, and Message gets 3, the index ShowInfoMenu reads. A new child inserted before Message
    // would break that, so add it after.
    Window(info);
    Label("Title", info, "Notice", 40, {0, 150}, {700, 60}, kAccent);
    // The 4 units around 110 lie in the gap between the title, which spans 120 to 180, and the
    // message, which spans -80 to 100.
    Box("Divider", info, {0, 110}, {680, 4})->AddComponent<ui::Image>()->color = kAccent;
    ui::Text* message = Label("Message", info, "", 26, {0, 10}, {700, 180});
    message->richText = false;  // an operator's notice is shown as it stands
    MakeButton("ReconectToGame", info, "Retry", {0, -150}, ref,
               &ConnectionController::ReconectToGame);
    info->SetActive(false);

    // Update: the app is older than the published version.
    GameObject* update = Panel("UpdateMenu", canvasObject, kDim);
    Window(update);
    Label("Title", update, "Update available", 40, {0, 150}, {700, 60}, kAccent);
    Label("Message", update, "A new version of the game is out.\nPlease update to keep playing.",
          26, {0, 20}, {700, 160});
    MakeButton("OpenUpdatePage", update, "Update", {0, -150}, ref,
               &ConnectionController::OpenUpdatePage);
    update->SetActive(false);

    // Online elsewhere: the account is playing on another device.
    GameObject* online = Panel("UserIsOnline", canvasObject, kDim);
    Window(online);
    Label("Title", online, "Account in use", 40, {0, 150}, {700, 60}, kAccent);
    Label("Message", online, "Your account is playing on another device.", 26, {0, 20}, {700, 160});
    // Two buttons 260 wide at -150 and 150 span -280 to -20 and 20 to 280, which leaves 40 between
    // them and fits the 760 wide window.
    MakeButton("LoadMainMenu", online, "Continue", {-150, -150}, ref,
               &ConnectionController::LoadMainMenu);
    MakeButton("ReconectToGame", online, "Retry", {150, -150}, ref,
               &ConnectionController::ReconectToGame);
    online->SetActive(false);

    // From here on the controller can switch the panels; its SetActive skips a null pointer, so a
    // panel left out here would simply not appear.
    controller->m_LoadingPanel = loading;
    controller->m_InfoPanel = info;
    controller->m_UpdateMenu = update;
    controller->m_UserIsOnline = online;
}

void RegisterConnectionScene() {
    // A template that is already registered is kept, so another implementation registered earlier
    // under the same name stays in force.
    if (!engine::Templates::Has(GameServicesController::kTemplateName)) {
        GameServicesController::RegisterTemplate();
    }
    if (!engine::Templates::Has(ItemContainer::kTemplateName)) ItemContainer::RegisterTemplate();
    if (!engine::Templates::Has(UsersController::kTemplateName))
        UsersController::RegisterTemplate();
    engine::SceneManager::Register(SceneName::Connection, BuildConnectionScene);
}
