/*
 * Dresses the scene once, in Awake, for the season that the tuning value selects. EnableEvent
 * switches on the meshes, tints the light, shifts the sky texture and may start PlaySound, a
 * coroutine that repeats random clips at random intervals.
 */
#include "menus/HolidayController.h"

#include "core/InventoryController.h"

namespace {

bool EffectsOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
}

}  // namespace

void HolidayController::RemapReferences(const engine::CloneMap& map) {
    for (Holiday* h : {&m_Halloween, &m_NewYear}) {
        map.Remap(h->m_Meshes);
        map.Remap(h->m_Light);
        map.Remap(h->m_CustomSound.m_AudioSource);
        map.Remap(h->m_Sky);
    }
}

void HolidayController::Awake() {
    if (InventoryController::m_Holiday == 0)
        EnableEvent(m_Halloween);
    else if (InventoryController::m_Holiday == 1)
        EnableEvent(m_NewYear);
}

void HolidayController::EnableEvent(const Holiday& m_Event) {
    for (const auto& mesh : m_Event.m_Meshes)
        if (engine::GameObject* go = mesh.Get()) go->SetActive(true);
    if (engine::Light* light = m_Event.m_Light.Get()) light->color = m_Event.m_LightColor;
    if (!InventoryController::m_PlayerData) return;
    const CustomAudio& sound = m_Event.m_CustomSound;
    // The effects setting decides here whether the loop starts at all; turning effects on later
    // does not start it.
    if (sound.m_AudioSource.Get() && !sound.m_ClipsToPlay.empty() && EffectsOn())
        StartCoroutine(PlaySound(sound));
    if (engine::Renderer* sky = m_Event.m_Sky.Get())
        sky->material().mainTextureOffset = {kSkyOffsetX, 0};
}

// The settings come by value because the coroutine outlives the call and must not lean on the
// caller's reference.
engine::Routine HolidayController::PlaySound(CustomAudio m_CustomSound) {
    for (;;) {
        const int count = static_cast<int>(m_CustomSound.m_ClipsToPlay.size());
        if (count == 0) co_return;
        audio::AudioClip* clip = m_CustomSound.m_ClipsToPlay[engine::Random::Range(0, count)];
        const float pause =
            engine::Random::Range(m_CustomSound.m_RandomTiming.x, m_CustomSound.m_RandomTiming.y);
        // The wait comes before the clip, so the first sound is delayed too. A 4 second clip with
        // a pause of 3 waits 7 seconds.
        co_await engine::Seconds{(clip ? clip->length() : 0.0f) + pause};
        audio::AudioSource* source = m_CustomSound.m_AudioSource.Get();
        if (!source) co_return;  // the scene took it away
        // Read again each round, so switching effects off mutes the running loop and switching
        // them on brings it back.
        if (EffectsOn()) {
            source->pitch = engine::Random::Range(m_CustomSound.m_Pitch.x, m_CustomSound.m_Pitch.y);
            source->volume =
                engine::Random::Range(m_CustomSound.m_Volume.x, m_CustomSound.m_Volume.y);
            source->PlayOneShot(clip);
        }
    }
}
