#include "menus/MainMenuPlaceholder.h"

#include "core/SceneName.h"
#include "core/TimeBaseItemsController.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "rewards/MissionsController.h"

namespace {

void BuildPlaceholder() {
    engine::Log::Warning("Scene MainMenu is a placeholder: the main menu is not built yet");

    engine::GameObject* camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();

    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    // Layout is worked out against 1280 by 720; the label's 900 by 120 box sits on its centre,
    // anchor (0.5, 0.5) with no offset.
    canvasObject->AddComponent<ui::Canvas>()->referenceResolution = {1280, 720};
    canvasObject->AddComponent<ui::RectTransform>();
    engine::GameObject* label = engine::GameObject::Create("Placeholder");
    label->transform().SetParent(&canvasObject->transform(), false);
    label->AddComponent<ui::RectTransform>()->Anchor({0.5f, 0.5f}, {0, 0}, {900, 120});
    auto* text = label->AddComponent<ui::Text>();
    text->text = "Main menu (placeholder)";
    text->fontSize = 40;
    text->alignment = ui::TextAnchor::MiddleCenter;
    text->color = engine::Color::white();

    // The main menu restarts the server-time and status polls each time it opens.
    TimeBaseItemsController::Instance()->Init();
    // Empty mission slots are filled at every main-menu start.
    MissionsController::Instance()->Init();
}

}  // namespace

void RegisterMainMenuPlaceholder() {
    // Leaves an already registered scene of this name in place, so a repeated call changes
    // nothing.
    if (engine::SceneManager::Has(SceneName::MainMenu)) return;
    engine::SceneManager::Register(SceneName::MainMenu, BuildPlaceholder);
}
