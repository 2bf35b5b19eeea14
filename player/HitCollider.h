#pragma once
// A player's hit box: a box collider tagged "HitCollision" on a joint of the body the other
// clients see, pointing back at that player's controller. The head's box is named
// "Head_jnt". The boxes sit under the third-person body, which the owner's copy never
// shows, so a player's own shots never meet its own boxes.
#include "platform/engine/engine.h"

class PlayerController;

class HitCollider : public engine::Component {
public:
    static constexpr const char* kTag = "HitCollision";
    static constexpr const char* kHeadName = "Head_jnt";

    PlayerController* PC = nullptr;

    // Head, body and limb boxes on the joints of `figure`.
    static void AddHitBoxes(engine::GameObject& figure, PlayerController& pc);
};
