#pragma once
// A screen area over the shop's preview: a mouse or touch drag across it turns the
// preview, as the horizontal "Mouse X" movement would.
#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"

class MenuPlayer;

class PreviewDrag : public engine::Component,
                    public ui::IBeginDragHandler,
                    public ui::IDragHandler {
public:
    ENGINE_COPYABLE(PreviewDrag)
    engine::Ref<MenuPlayer> m_Player;

    void OnBeginDrag(ui::PointerEventData& e) override;
    void OnDrag(ui::PointerEventData& e) override;
    void RemapReferences(const engine::CloneMap& map) override;
};
