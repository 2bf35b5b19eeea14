/*
 * Plays the assigned clip at start, or nothing when the clip or audio source is missing.
 */
#include "player/NetworkSoundPlayer.h"

#include "platform/audio/audio_source.h"

void NetworkSoundPlayer::Start() {
    auto* source = gameObject().GetComponent<audio::AudioSource>();
    if (source && m_SoundToPlay) source->PlayOneShot(m_SoundToPlay);
}
