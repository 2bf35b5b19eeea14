#include "platform/render/figure_poses.h"

#include <vector>

#include "platform/anim/animation_clip.h"

namespace render {

using anim::AnimatedProperty;

namespace {
// Joint paths below the figure's root; every clip sets all of them.
enum Joint {
    kHips,
    kSpine,
    kHead,
    kUpperArmL,
    kForearmL,
    kUpperArmR,
    kForearmR,
    kThighL,
    kShinL,
    kThighR,
    kShinR,
    kJointCount
};
const char* const kPaths[kJointCount] = {
    "Hips",
    "Hips/Spine",
    "Hips/Spine/Head",
    "Hips/Spine/UpperArm_L",
    "Hips/Spine/UpperArm_L/Forearm_L",
    "Hips/Spine/UpperArm_R",
    "Hips/Spine/UpperArm_R/Forearm_R",
    "Hips/Thigh_L",
    "Hips/Thigh_L/Shin_L",
    "Hips/Thigh_R",
    "Hips/Thigh_R/Shin_R",
};
constexpr float kHipsHeight = 0.95f;

// Local Euler angles in degrees. About x, +angle tilts a joint's up towards the front:
// a spine leans forward, a hanging limb swings back. About z, +angle swings a hanging
// limb towards +x (the figure's right).
struct Turn {
    Joint joint;
    float x = 0, y = 0, z = 0;
};

// The rest pose's angles, which a pose key changes only where it says.
engine::Vector3 Rest(Joint j) {
    switch (j) {
        case kUpperArmL:
            return {0, 0, -6};
        case kUpperArmR:
            return {0, 0, 6};
        case kForearmL:
        case kForearmR:
            return {-10, 0, 0};
        default:
            return {};
    }
}

struct Key {
    float time;
    std::vector<Turn> turns;
    float hipsY = kHipsHeight;
};

anim::AnimationClip Clip(const std::vector<Key>& keys) {
    anim::AnimationClip clip;
    const AnimatedProperty axes[3] = {AnimatedProperty::RotationX, AnimatedProperty::RotationY,
                                      AnimatedProperty::RotationZ};
    for (int j = 0; j < kJointCount; ++j)
        for (int a = 0; a < 3; ++a) {
            anim::AnimationCurve curve;
            for (const Key& k : keys) {
                engine::Vector3 e = Rest(static_cast<Joint>(j));
                for (const Turn& t : k.turns)
                    if (t.joint == j) e = {t.x, t.y, t.z};
                curve.AddKey(k.time, a == 0 ? e.x : a == 1 ? e.y : e.z);
            }
            clip.SetCurve(kPaths[j], axes[a], std::move(curve));
        }
    anim::AnimationCurve hips;
    for (const Key& k : keys) hips.AddKey(k.time, k.hipsY);
    clip.SetCurve(kPaths[kHips], AnimatedProperty::PositionY, std::move(hips));
    return clip;
}

// A stride: the left leg forward at 0 and back at half the cycle, the arms swinging against
// the legs. `reach` in degrees, `bend` the knee's largest bend.
std::vector<Key> Stride(float cycle, float reach, float bend, float armSwing, float elbow,
                        float lean, float bob) {
    std::vector<Key> keys;
    const float phases[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    // Thigh angle of a leg through its own cycle.
    const float thigh[5] = {-reach, 0, reach, 0, -reach};
    // Straight through the stance (forward to back), bent most while swinging forward.
    const float knee[5] = {bend * 0.05f, bend * 0.1f, bend * 0.45f, bend, bend * 0.05f};
    for (int i = 0; i < 5; ++i) {
        const int o = (i + 2) % 4;  // the right leg, half a cycle later
        Key k{phases[i] * cycle, {}, kHipsHeight - (i % 2 ? 0 : bob)};
        k.turns = {{kThighL, thigh[i]},
                   {kShinL, knee[i]},
                   {kThighR, thigh[o]},
                   {kShinR, knee[o]},
                   {kUpperArmL, -thigh[i] * armSwing, 0, -7},
                   {kUpperArmR, -thigh[o] * armSwing, 0, 7},
                   {kForearmL, -elbow},
                   {kForearmR, -elbow},
                   {kSpine, lean},
                   {kHead, -lean * 0.7f}};
        keys.push_back(std::move(k));
    }
    return keys;
}

// Both arms up in front at shoulder height, the left one reaching across to the barrel.
std::vector<Turn> Aim(float recoil) {
    return {{kUpperArmR, -84 - recoil, -12, 0},
            {kForearmR, -6 + recoil * 0.5f},
            {kUpperArmL, -72, 32, 0},
            {kForearmL, -38},
            {kSpine, 0, 8, 0},
            {kHead, 0, -8, 0}};
}
}  // namespace

void FigurePoses::AddStates(anim::Animator& a) {
    a.AddState("Idle",
               Clip({{0, {{kSpine, 0}, {kHead, 0}}},
                     {1.2f,
                      {{kSpine, 2},
                       {kHead, -2},
                       {kUpperArmL, 0, 0, -8},
                       {kUpperArmR, 0, 0, 8},
                       {kForearmL, -14},
                       {kForearmR, -14}},
                      kHipsHeight - 0.005f},
                     {2.4f, {{kSpine, 0}, {kHead, 0}}}}),
               true);
    a.AddState("Walk", Clip(Stride(1.0f, 26, 38, 0.8f, 18, 3, 0.02f)), true);
    a.AddState("Run", Clip(Stride(0.62f, 48, 80, 0.9f, 85, 14, 0.04f)), true);
    a.AddState("Jump", Clip({{0, {}},
                             {0.15f,
                              {{kThighL, -30},
                               {kShinL, 50},
                               {kThighR, -18},
                               {kShinR, 36},
                               {kUpperArmL, 20, 0, -20},
                               {kUpperArmR, 20, 0, 20},
                               {kSpine, 12}}},
                             {0.45f,
                              {{kThighL, -50},
                               {kShinL, 75},
                               {kThighR, -32},
                               {kShinR, 60},
                               {kUpperArmL, -70, 0, -30},
                               {kUpperArmR, -70, 0, 30},
                               {kSpine, 5}}}}));
    a.AddState("Fire", Clip({{0, Aim(0)}, {0.06f, Aim(9)}, {0.25f, Aim(0)}}), true);
    auto reload = [](float leftArm, float leftYaw, float leftElbow) {
        std::vector<Turn> t = Aim(0);
        t[0] = {kUpperArmR, -60, -20, 0};
        t[1] = {kForearmR, -30};
        t[2] = {kUpperArmL, leftArm, leftYaw, 0};
        t[3] = {kForearmL, leftElbow};
        t[5] = {kHead, 16, -8, 0};  // looking down at the weapon
        return t;
    };
    a.AddState("Reload", Clip({{0, reload(-60, 30, -40)},
                               {0.45f, reload(-8, 0, -85)},
                               {0.9f, reload(-60, 30, -40)},
                               {1.2f, reload(-60, 30, -40)}}));
    a.AddState("Dead", Clip({{0, {}},
                             {0.3f,
                              {{kHips, -25},
                               {kSpine, -10},
                               {kUpperArmL, 0, 0, -40},
                               {kUpperArmR, 0, 0, 40},
                               {kShinL, 30},
                               {kShinR, 20}},
                              0.7f},
                             {0.8f,
                              {{kHips, -88},
                               {kSpine, -4},
                               {kHead, -6, 20, 0},
                               {kUpperArmL, 10, 0, -75},
                               {kUpperArmR, 5, 0, 70},
                               {kForearmL, -20},
                               {kForearmR, -30},
                               {kThighL, 8, 0, -6},
                               {kThighR, -6, 0, 8},
                               {kShinL, 6},
                               {kShinR, 14}},
                              0.16f}}));
}

}  // namespace render
