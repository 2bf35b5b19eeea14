/*
 * Turns the referenced player preview by the horizontal part of a drag, scaled by kMouseAxisScale;
 * vertical movement is ignored.
 */
#include "menus/PreviewDrag.h"

#include "menus/MenuPlayer.h"
#include "platform/input/input.h"

void PreviewDrag::OnBeginDrag(ui::PointerEventData&) {}

void PreviewDrag::OnDrag(ui::PointerEventData& e) {
    if (MenuPlayer* player = m_Player.Get()) player->Turn(e.delta.x * input::kMouseAxisScale);
}

void PreviewDrag::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_Player);
}
