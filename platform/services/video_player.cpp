/*
 * Imitates preparing a clip with a timer: Prepare sets the ready time, and Update marks the clip
 * prepared once it has passed, starting playback if Play was waiting.
 */
#include "platform/services/video_player.h"

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace services {

void VideoPlayer::Prepare() {
    if (m_Prepared || m_Preparing) return;
    if (m_Clip.empty()) {
        engine::Log::Error("Video player: no clip to prepare");
        return;
    }
    m_Preparing = true;
    m_ReadyAt = engine::Runtime::Get().Time().unscaledTime + m_PrepareSeconds;
}

void VideoPlayer::Play() {
    if (m_Prepared) {
        m_Playing = true;
        return;
    }
    // Stays set if there is no clip yet, so a later successful Prepare still starts playback.
    m_PlayWhenReady = true;
    Prepare();
}

// Does not stop a preparation under way; the clip still becomes ready but does not play.
void VideoPlayer::Stop() {
    m_Playing = false;
    m_PlayWhenReady = false;
}

std::string VideoPlayer::Texture() const {
    return m_Prepared ? "VideoTexture:" + m_Clip : "";
}

void VideoPlayer::Update() {
    if (!m_Preparing || engine::Runtime::Get().Time().unscaledTime < m_ReadyAt) return;
    m_Preparing = false;
    m_Prepared = true;
    if (m_PlayWhenReady) m_Playing = true;
}

}  // namespace services
