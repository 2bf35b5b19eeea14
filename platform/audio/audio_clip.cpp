/*
 * Builds a clip the first time a name is asked for and hands out the same pointer afterwards. Get
 * starts from the derived length, then replaces length, path, frequency and channels together when
 * a WAV header under Directory() parses. One registry in the engine's shared state holds both the
 * clips and the folder, which the first Directory() call takes from the environment unless
 * SetDirectory ran before it. A folder must therefore be set before the names it should serve are
 * requested, because a cached clip is not looked up on disk again.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "platform/engine/runtime.h"

namespace audio {
namespace {

struct Registry {
    // The map owns clips through unique_ptr, so inserting another never moves one that callers
    // point to. std::less<> lets Get search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    std::string dir;
    bool dirSet = false;
};

Registry& R() {
    return engine::Runtime::Shared<Registry>();
}

uint32_t Le32(const unsigned char* p) {
    // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 as an int would
    // reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A name stays inside the audio folder: no separators, no leading dot.
bool SafeFileName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, float length, std::string path, int frequency, int channels)
    : m_Name(std::move(name)),
      m_Length(length),
      m_Path(std::move(path)),
      m_Frequency(frequency),
      m_Channels(channels) {}

AudioClip* AudioClips::Get(std::string_view name) {
    Registry& r = R();
    if (auto it = r.clips.find(name); it != r.clips.end()) return it->second.get();
    std::string key(name);
    float length = DerivedLength(name);
    std::string path;
    int frequency = 44100, channels = 1;
    if (SafeFileName(name)) {
        std::string candidate = Directory() + "/" + key + ".wav";
        WavInfo info;
        if (ReadWavInfo(candidate, info)) {
            length = info.length;
            path = candidate;
            frequency = info.frequency;
            channels = info.channels;
        }
    }
    auto clip = std::make_unique<AudioClip>(key, length, path, frequency, channels);
    // Taken before the move below empties `clip`.
    AudioClip* raw = clip.get();
    r.clips.emplace(std::move(key), std::move(clip));
    return raw;
}

void AudioClips::SetDirectory(std::string dir) {
    R().dir = std::move(dir);
    R().dirSet = true;
}

const std::string& AudioClips::Directory() {
    Registry& r = R();
    if (!r.dirSet) {
        const char* root = std::getenv("GAME_SOURCE_DIR");
        r.dir = root && *root ? std::string(root) + "/assets/audio" : "assets/audio";
        r.dirSet = true;
    }
    return r.dir;
}

float AudioClips::DerivedLength(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a: the same on every platform and run
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The remainder is 0 to 1000, so a remainder of 350 gives 0.55 s.
    return 0.2f + static_cast<float>(h % 1001u) / 1000.0f;
}

bool AudioClips::ReadWavInfo(const std::string& path, WavInfo& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12)) return false;
    if (std::string_view(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(header) + 8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    // Walk the chunks; a chunk past the end of the file stops the walk.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return false;
        std::string_view id(reinterpret_cast<char*>(chunk), 4);
        uint32_t size = Le32(chunk + 4);
        if (id == "fmt ") {
            if (size < 16) return false;
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return false;
            format = Le16(fmt);
            channels = Le16(fmt + 2);
            rate = Le32(fmt + 4);
            blockAlign = Le16(fmt + 12);
            bits = Le16(fmt + 14);
            haveFormat = true;
            // 16 bytes of the chunk are already read. This skips the rest plus the pad byte after
            // an odd size: 18 skips 2, and 17 also skips 2.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // PCM (1) or IEEE float (3), or the extensible wrapper (0xFFFE) around them.
            if (!haveFormat || channels == 0 || rate == 0 || blockAlign == 0) return false;
            if (format != 1 && format != 3 && format != 0xFFFE) return false;
            // A truncated file plays what it has.
            auto here = in.tellg();
            in.seekg(0, std::ios::end);
            auto end = in.tellg();
            uint64_t available = end > here ? static_cast<uint64_t>(end - here) : 0;
            uint64_t bytes = std::min<uint64_t>(size, available);
            out.frequency = static_cast<int>(rate);
            out.channels = channels;
            out.bitsPerSample = bits;
            // Integer division drops a trailing partial frame. 88200 bytes at blockAlign 2 and
            // 44100 Hz make 44100 frames, or 1 s. The zero checks above protect both divisors.
            out.length = static_cast<float>(static_cast<double>(bytes / blockAlign) / rate);
            return true;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
        if (!in) return false;
    }
    return false;
}

void AudioClips::ClearForTests() {
    // The folder setting stays, so the next Get reads from the same directory.
    R().clips.clear();
}

}  // namespace audio
