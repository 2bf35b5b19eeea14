#pragma once
// Sound clips by name. Every named clip has a length, because menus use it as a delay:
// from assets/audio/<name>.wav when that file exists and is a readable WAV, else a
// length derived from the name (0.2 to 1.2 s, the same on every run). A windowed
// backend plays the WAV, or synthesizes a sound of that length for a clip without one.
#include <memory>
#include <string>
#include <string_view>

namespace audio {

class AudioClip {
public:
    AudioClip(std::string name, float length, std::string path, int frequency, int channels);

    const std::string& name() const { return m_Name; }
    float length() const { return m_Length; }
    // The WAV file, or "" for a clip without one.
    const std::string& path() const { return m_Path; }
    int frequency() const { return m_Frequency; }
    int channels() const { return m_Channels; }

private:
    std::string m_Name;
    float m_Length;
    std::string m_Path;
    int m_Frequency;
    int m_Channels;
};

struct WavInfo {
    int frequency = 0;
    int channels = 0;
    int bitsPerSample = 0;
    float length = 0;
};

class AudioClips {
public:
    // The clip with this name, made on first use; pointers stay valid for the process.
    // Names that would leave the folder (path separators, a leading dot) get the derived
    // length without touching the disk.
    static AudioClip* Get(std::string_view name);
    // $GAME_SOURCE_DIR/assets/audio, else "assets/audio"; clips already made keep theirs.
    static void SetDirectory(std::string dir);
    static const std::string& Directory();
    // The length a clip without a file gets.
    static float DerivedLength(std::string_view name);
    // Reads the header of a PCM WAV file; false when it is missing or malformed.
    static bool ReadWavInfo(const std::string& path, WavInfo& out);
    // Forgets every clip (tests that write WAV files); live pointers dangle.
    static void ClearForTests();
};

}  // namespace audio
