/*
 * Keeps map icons in step with the world objects they stand for. An icon in m_MapObjects and its
 * entry in mapElements share one index, with the mates placed after the zone icon. Init and
 * SetMates bind targets to icons, and Update moves them while the map is shown. The zone icon's
 * size is changed separately, by a routine.
 */
#include "player/DrawMap.h"

#include "platform/ui/rect_transform.h"
#include "player/ManageMap.h"

void DrawMap::BindMethods(engine::MethodTable& table) {
    table.AddRoutine("ResizeUiSphere", &DrawMap::ResizeUiSphere);
}

void DrawMap::Track(size_t index, engine::Transform* target) {
    if (index >= m_MapObjects.size()) return;
    engine::GameObject* icon = m_MapObjects[index];
    if (mapElements.size() <= index) mapElements.resize(index + 1);
    MapElement& e = mapElements[index];
    e.target = target ? &target->gameObject() : nullptr;
    // Without a target the icon is hidden, and the empty target makes Update skip the entry.
    if (icon) icon->SetActive(target != nullptr);
    if (!target || !icon) return;
    const engine::Rect rect = mapImage
                                  ? mapImage->gameObject().GetComponent<ui::RectTransform>()->rect()
                                  : engine::Rect{};
    const engine::Vector2 at =
        mapManager.Get() ? mapManager.Get()->ConvertToRelativePosition2D(target->Position())
                         : engine::Vector2{};
    e.Create(icon, rect, at);
    e.Activate(at);
}

void DrawMap::Init(engine::Transform* _Player, engine::Transform* _Sphere, ManageMap* manager) {
    SetEnabled(true);
    // Must be set before the Track calls, which use it to place the icons; without it they would
    // start at zero.
    mapManager = manager;
    Track(kPlayerIcon, _Player);
    Track(kZoneIcon, _Sphere);
}

void DrawMap::SetMates(const std::vector<engine::Transform*>& mates) {
    for (size_t i = kZoneIcon + 1; i < m_MapObjects.size(); ++i) {
        const size_t k = i - (kZoneIcon + 1);
        // The first place after the zone icon takes mates[0]; places beyond the end of the list
        // get null, which hides their icons.
        engine::Transform* t = k < mates.size() ? mates[k] : nullptr;
        engine::GameObject* go = t ? &t->gameObject() : nullptr;
        // An unchanged mate is skipped, so its icon is not set up again. A place with no entry yet
        // still goes to Track, even for null, so that its icon gets hidden.
        if (i < mapElements.size() && mapElements[i].target.Get() == go) continue;
        Track(i, t);
    }
}

bool DrawMap::IsShown() const {
    return mapUI && mapUI->ActiveSelf();
}

void DrawMap::ShowMap() {
    if (!mapUI) return;
    mapUI->SetActive(!mapUI->ActiveSelf());
    // Update does nothing while the map is hidden, so the elements are refreshed as it opens.
    if (mapUI->ActiveSelf())
        for (MapElement& e : mapElements) e.Refresh();
}

void DrawMap::Update() {
    if (!IsShown()) return;
    ManageMap* manager = mapManager.Get();
    if (!manager) return;
    for (MapElement& e : mapElements) {
        engine::GameObject* go = e.target.Get();
        if (!go) continue;
        const engine::Transform* t = &go->transform();
        e.UpdatePositionAndRotation(manager->ConvertToRelativePosition2D(t->Position()),
                                    t->EulerAngles());
    }
}

void DrawMap::ResizeZone(int _ID) {
    // The stage comes from the master's call: only the sizes the scene gives are used.
    if (_ID < 0 || static_cast<size_t>(_ID) >= m_KillerSphereSizes.size()) return;
    if (!gameObject().ActiveInHierarchy()) return;
    StartCoroutine("ResizeUiSphere", _ID);
}

// Takes the same step off both axes each frame, but width alone decides the end. Going from 200 to
// 100 in steps of 3, it reaches 98 after 34 steps and the next frame snaps to the exact size. A
// target wider than the icon is taken at once. The index is used unchecked here, so ResizeZone has
// to test it first.
engine::Routine DrawMap::ResizeUiSphere(int _ID) {
    const engine::Vector2 t = m_KillerSphereSizes[static_cast<size_t>(_ID)];
    for (;;) {
        co_await engine::NextFrame{};
        // Looked up again each frame, since the icon may go away between frames; the routine then
        // ends.
        engine::GameObject* zone =
            m_MapObjects.size() > kZoneIcon ? m_MapObjects[kZoneIcon] : nullptr;
        auto* rt = zone ? zone->GetComponent<ui::RectTransform>() : nullptr;
        if (!rt) co_return;
        const engine::Vector2 size = rt->sizeDelta;
        if (size.x - t.x < 0.1f) {
            rt->sizeDelta = t;
            co_return;
        }
        const float step = kZoneShrinkSpeed * engine::Time::DeltaTime();
        rt->sizeDelta = {size.x - step, size.y - step};
    }
}
