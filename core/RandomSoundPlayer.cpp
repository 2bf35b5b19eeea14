/*
 * Plays a random clip again and again in a coroutine that begins only if effects are on and a
 * source and clips are set.
 */
#include "core/RandomSoundPlayer.h"

#include "core/InventoryController.h"

namespace {
bool IsSFXOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
}
}  // namespace

void RandomSoundPlayer::Start() {
    if (!InventoryController::m_PlayerData || !m_Sound.m_AudioSource ||
        m_Sound.m_ClipsToPlay.empty() || !IsSFXOn()) {
        return;
    }
    StartCoroutine(PlayRandomSounds());
}

engine::Routine RandomSoundPlayer::PlayRandomSounds() {
    // Keeps cycling with effects turned off later, silently, so turning them on again
    // brings the sound back without a restart.
    for (;;) {
        const int count = static_cast<int>(m_Sound.m_ClipsToPlay.size());
        audio::AudioClip* clip = m_Sound.m_ClipsToPlay[engine::Random::Range(0, count)];
        const float length = clip ? clip->length() : 0.0f;
        // The wait comes before the sound: a 3 s clip with a pause range of 1 to 2 is heard 4 to 5
        // s after it is picked.
        co_await engine::Seconds{
            length + engine::Random::Range(m_Sound.m_RandomTiming.x, m_Sound.m_RandomTiming.y)};
        // Looked up after the wait, not before, since the source may be gone by then.
        audio::AudioSource* source = m_Sound.m_AudioSource.Get();
        if (IsSFXOn() && source && clip) {
            source->pitch = engine::Random::Range(m_Sound.m_Pitch.x, m_Sound.m_Pitch.y);
            source->volume = engine::Random::Range(m_Sound.m_Volume.x, m_Sound.m_Volume.y);
            source->PlayOneShot(clip);
        }
    }
}
