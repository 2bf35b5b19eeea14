/*
 * Draws the marker in each GUI pass in two steps: ScreenPoint turns the object's world position
 * into a clamped screen point or none, and OnGUI centres the icon there unless the lobby is up.
 */
#include "match/DecalIcon.h"

#include <algorithm>

#include "match/LobbyCanvasController.h"

std::optional<engine::Vector2> DecalIcon::ScreenPoint(const engine::Camera* camera, float width,
                                                      float height) const {
    if (!camera || Icon.empty()) return std::nullopt;
    const engine::Vector3 p = transform().Position() + Offset;
    const engine::Transform& eye = camera->transform();
    if (engine::Vector3::Dot(p - eye.Position(), eye.Forward()) < 0) return std::nullopt;
    const engine::Vector3 v = camera->WorldToViewportPoint(p);
    // The inner max keeps the upper bound from falling below kEdge, which std::clamp requires: a
    // width of 1920 allows 12 to 1908, a width of 20 only 12.
    const float x = std::clamp(v.x * width, kEdge, std::max(kEdge, width - kEdge));
    const float y = std::clamp((1 - v.y) * height, kEdge, std::max(kEdge, height - kEdge));
    return engine::Vector2(x, y);
}

bool DecalIcon::LobbyIsUp() {
    // Looked up again on each call until a lobby is found, then kept.
    if (!m_Lobby) {
        engine::GameObject* canvas = engine::GameObject::FindWithTag(LobbyCanvasController::kTag);
        m_Lobby = canvas ? canvas->GetComponent<LobbyCanvasController>() : nullptr;
    }
    const LobbyCanvasController* lobby = m_Lobby.Get();
    return lobby && lobby->IsUp();
}

void DecalIcon::OnGUI() {
    if (LobbyIsUp()) return;
    const auto at = ScreenPoint(engine::Camera::main(), float(engine::Application::ScreenWidth()),
                                float(engine::Application::ScreenHeight()));
    if (!at) return;
    const engine::Color before = ui::GUI::GetColor();
    ui::GUI::SetColor(Color);
    ui::GUI::DrawTexture(
        engine::Rect{at->x - IconSize.x / 2, at->y - IconSize.y / 2, IconSize.x, IconSize.y}, Icon);
    ui::GUI::SetColor(before);
}
