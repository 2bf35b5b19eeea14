#pragma once
// The "NetPlayer" object template: the network view with the player's stream and the
// smoothed transform, the capsule, the networked player, its controller and weapons, and
// the two looks. Child 0 is the owner's first-person rig (the camera at eye height with
// the arms and the held weapon); child 1 the body the others see (an articulated figure
// with its skin, the flag on its back, one child per gear id on the head, body and feet,
// the held weapon in its right hand, and its name plate as the second child).
#include "platform/engine/engine.h"

class PlayerRig {
public:
    static constexpr const char* kTemplateName = "NetPlayer";
    static constexpr const char* kTag = "NetPlayer";
    static constexpr float kEyeHeight = 1.6f;
    static constexpr int kGearPieces = 64;

    // Registers "NetPlayer" and the stand-in HUD template it makes.
    static void RegisterTemplates();
    static engine::GameObject* Build();
};
