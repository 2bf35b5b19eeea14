#pragma once
// A procedural articulated human figure: separate lit parts under joint objects, posed by
// an Animator on the root. About 1.8 units tall, standing on its root's origin, facing +z.
//
// Joints (object names; each part's mesh hangs from its joint, so a joint's rotation turns
// the limb about it):
//   Hips (pelvis)
//     Spine (torso: the skinned part, whose first material takes a skin texture)
//       Head (neck, head, hair, eyes and nose)
//       UpperArm_L / UpperArm_R
//         Forearm_L / Forearm_R
//           Hand_L / Hand_R
//     Thigh_L / Thigh_R
//       Shin_L / Shin_R
//         Foot_L / Foot_R
//
// Attachment points (empty objects to put things under):
//   "WeaponPoint"   in the right hand; its forward runs along the pointing arm
//   "FlagPoint"     on the upper back, facing back
//   "HeadGearPoint" on top of the head
//   "NamePlatePoint" above the head, on the root (it does not sway with the body)
//
// Animator states: "Idle" (default), "Walk", "Run" and "Fire" loop; "Jump", "Reload" and
// "Dead" play once and hold their last pose. Each state sets every joint, so switching
// never leaves a limb where another state put it.
//
// Materials are named by what they colour: "Skin" (head, neck, hands), "Team" (shirt and
// sleeves), "Trousers", "Boots", "Hair", "Eyes"; SetLook recolours them.
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace render {

struct FigureLook {
    engine::Color skin{0.86f, 0.66f, 0.52f, 1};
    engine::Color team{0.75f, 0.16f, 0.12f, 1};
    engine::Color trousers{0.22f, 0.24f, 0.28f, 1};
    engine::Color boots{0.16f, 0.11f, 0.08f, 1};
    engine::Color hair{0.14f, 0.09f, 0.06f, 1};
};

class FigureBuilder {
public:
    static constexpr const char* kWeaponPoint = "WeaponPoint";
    static constexpr const char* kFlagPoint = "FlagPoint";
    static constexpr const char* kHeadGearPoint = "HeadGearPoint";
    static constexpr const char* kNamePlatePoint = "NamePlatePoint";

    // A new figure with its parts, attachment points and animator.
    static engine::GameObject* Build(std::string name = "Figure", const FigureLook& look = {},
                                     engine::Transform* parent = nullptr);
    // Recolours every part below the figure by its material's name.
    static void SetLook(engine::GameObject& figure, const FigureLook& look);
    // A joint or attachment point anywhere below the figure, by name; nullptr if none.
    static engine::Transform* Find(engine::GameObject& figure, std::string_view name);
};

}  // namespace render
