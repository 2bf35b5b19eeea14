#pragma once
// Video player stand-in: a component that "prepares" a clip for a short simulated time
// (unscaled), then plays it into a named output texture.
#include <string>

#include "platform/engine/component.h"

namespace services {

class VideoPlayer : public engine::Component {
public:
    ENGINE_COPYABLE(VideoPlayer)
    void SetClip(std::string clip) { m_Clip = std::move(clip); }
    const std::string& Clip() const { return m_Clip; }
    void SetPrepareSeconds(double seconds) { m_PrepareSeconds = seconds < 0 ? 0 : seconds; }

    // Logs an error and stays unprepared without a clip.
    void Prepare();
    bool IsPrepared() const { return m_Prepared; }
    // Plays at once when prepared; otherwise prepares first and plays when ready.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    // The texture the video is drawn into: "" until prepared.
    std::string Texture() const;

    void Update() override;

private:
    std::string m_Clip;
    double m_PrepareSeconds = 0.5;
    double m_ReadyAt = 0;
    bool m_Preparing = false;
    bool m_Prepared = false;
    bool m_PlayWhenReady = false;
    bool m_Playing = false;
};

}  // namespace services
