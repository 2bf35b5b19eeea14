#pragma once
// A flag's marker on screen, so players can find it: the icon drawn over the object's
// position (plus an offset), kept kEdge points inside the screen, and not drawn behind the
// camera, nor while the in-match lobby is up (it would lie over the lobby's panel). Off in
// the scene; the flag's enabling call turns it on.
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/gui.h"

class LobbyCanvasController;

class DecalIcon : public ui::GuiBehaviour {
public:
    static constexpr float kEdge = 12;

    std::string Icon;
    // The picture's own size in texture points, one screen point each.
    engine::Vector2 IconSize{32, 32};
    engine::Vector3 Offset;
    engine::Color Color = engine::Color::white();

    // The icon's centre in GUI space (y down), none when it is not drawn.
    std::optional<engine::Vector2> ScreenPoint(const engine::Camera* camera, float width,
                                               float height) const;
    void OnGUI() override;

private:
    // The map's lobby covers the screen before the spawn and between rounds.
    bool LobbyIsUp();
    engine::Ref<LobbyCanvasController> m_Lobby;
};
