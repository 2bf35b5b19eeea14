#pragma once
// The HUD's mini-map: one icon per tracked object over the map picture, placed by the
// scene's map object. Icon 0 is the own player, 1 the zone, the rest the team mates.
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "player/MapElement.h"

class ManageMap;

class DrawMap : public engine::Component {
public:
    static constexpr int kPlayerIcon = 0;
    static constexpr int kZoneIcon = 1;
    // Zone icon shrink, in map units a second.
    static constexpr float kZoneShrinkSpeed = 80;

    engine::Ref<ManageMap> mapManager;
    std::vector<engine::Vector2> m_KillerSphereSizes;
    std::vector<engine::GameObject*> m_MapObjects;
    ui::Image* mapImage = nullptr;
    engine::GameObject* mapUI = nullptr;
    std::vector<MapElement> mapElements;

    // Tracks the player and the zone (either may be null: its icon stays hidden).
    void Init(engine::Transform* _Player, engine::Transform* _Sphere, ManageMap* manager);
    // The team mates' icons follow these, in order; icons left over hide.
    void SetMates(const std::vector<engine::Transform*>& mates);
    void ShowMap();
    bool IsShown() const;
    // Starts shrinking the zone icon to the stage's size; an unknown stage does nothing.
    void ResizeZone(int _ID);

    void Update() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::Routine ResizeUiSphere(int _ID);
    void Track(size_t index, engine::Transform* target);
};
