#pragma once
// The minigun hums while it is held: an idle loop that follows its object's active state
// and the sound-effects setting, paused for a reload.
#include "player/TimedWeapon.h"

struct MinigunTiming {
    static constexpr float kFire = 0.267f;
    static constexpr float kReload = 1.667f;
};

class WP_Minigun : public TimedWeapon<MinigunTiming> {
public:
    audio::AudioClip* m_IdleSound = nullptr;
    audio::AudioSource* m_IdleSoundSource = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Reload() override;
    void EndReload() override;
};
