#include "platform/render/procedural.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace render {

uint32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

namespace {
engine::Color Hsv(float h, float s, float v) {
    h = std::fmod(h, 360.0f) / 60.0f;
    int i = static_cast<int>(h);
    float f = h - static_cast<float>(i);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

// Colours flags are commonly made of.
constexpr uint32_t kFlagPalette[10] = {0xC8102E, 0xFFFFFF, 0x003893, 0x009A44, 0xFCD116,
                                       0x000000, 0xFF8200, 0x75AADB, 0x7A1F3D, 0x006A4E};

struct Rgb {
    uint8_t r, g, b;
};
Rgb PaletteColor(int i) {
    uint32_t c = kFlagPalette[i % 10];
    return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}
}  // namespace

engine::Color NameColor(std::string_view name) {
    // Spread the hash first: names differing in the last character ("skin_1", "skin_3")
    // would otherwise land on neighbouring hues.
    uint32_t h = NameHash(name);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    float hue = static_cast<float>(h % 360);
    float sat = 0.55f + static_cast<float>((h >> 9) % 31) / 100.0f;
    float val = 0.70f + static_cast<float>((h >> 17) % 26) / 100.0f;
    return Hsv(hue, sat, val);
}

engine::Color SpriteTint(std::string_view name) {
    if (name.empty()) return engine::Color::white();
    engine::Color c = NameColor(name);
    auto lift = [](float v) { return 0.75f + v * 0.25f; };
    return {lift(c.r), lift(c.g), lift(c.b), 1};
}

std::optional<int> FlagId(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("flag", 0) != 0) return std::nullopt;
    size_t i = 4;
    if (i < lower.size() && (lower[i] == '_' || lower[i] == '-' || lower[i] == ' ')) ++i;
    if (i >= lower.size() || lower.size() - i > 6) return std::nullopt;
    int id = 0;
    for (; i < lower.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return std::nullopt;
        id = id * 10 + (lower[i] - '0');
    }
    return id;
}

Image MakeFlag(int id) {
    if (id < 0) id = -id;
    // Seven layouts; the rest of the id picks three distinct colours from the palette
    // (10 * 9 choices of the first two), so ids below 7 * 90 never repeat a picture.
    const int layout = id % 7;
    const int k = id / 7;
    const int c0 = k % 10;
    const int c1 = (c0 + 1 + (k / 10) % 9) % 10;
    int c2 = (c1 + 1 + (k / 90) % 8) % 10;
    if (c2 == c0) c2 = (c2 + 1) % 10;
    const Rgb a = PaletteColor(c0), b = PaletteColor(c1), c = PaletteColor(c2);

    Image img;
    img.width = kFlagWidth;
    img.height = kFlagHeight;
    img.rgba.resize(static_cast<size_t>(kFlagWidth * kFlagHeight * 4));
    const int w = kFlagWidth, h = kFlagHeight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb px = a;
            switch (layout) {
                case 0:  // three horizontal bands
                    px = y < h / 3 ? a : (y < 2 * h / 3 ? b : c);
                    break;
                case 1:  // three vertical bands
                    px = x < w / 3 ? a : (x < 2 * w / 3 ? b : c);
                    break;
                case 2:  // two horizontal bands with a triangle at the hoist
                    px = y < h / 2 ? a : b;
                    if (x < (h / 2 - std::abs(y - h / 2)) * 3 / 2) px = c;
                    break;
                case 3:  // off-centre cross
                    px = a;
                    if (std::abs(x - w / 3) < 4 || std::abs(y - h / 2) < 4) px = b;
                    if (std::abs(x - w / 3) < 2 || std::abs(y - h / 2) < 2) px = c;
                    break;
                case 4:  // centred cross
                    px = a;
                    if (std::abs(x - w / 2) < 5 || std::abs(y - h / 2) < 5) px = b;
                    break;
                case 5:  // canton over two horizontal bands
                    px = y < h / 2 ? a : b;
                    if (x < w * 2 / 5 && y < h / 2) px = c;
                    break;
                default: {  // disc on a field, with a bottom band
                    int dx = x - w / 2, dy = y - h / 2;
                    px = a;
                    if (y >= h * 3 / 4) px = b;
                    if (dx * dx + dy * dy < (h / 4) * (h / 4)) px = c;
                    break;
                }
            }
            uint8_t* p = &img.rgba[static_cast<size_t>((y * w + x) * 4)];
            p[0] = px.r;
            p[1] = px.g;
            p[2] = px.b;
            p[3] = 255;
        }
    }
    return img;
}

bool IsPennant(std::string_view name) {
    constexpr std::string_view kPrefix = "pennant";
    if (name.size() < kPrefix.size()) return false;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
    return true;
}

Image MakePennant() {
    constexpr int n = kPennantSize;
    Image img;
    img.width = img.height = n;
    img.rgba.assign(static_cast<size_t>(n * n * 4), 0);
    auto put = [&](int x, int y, uint8_t v, uint8_t a = 255) {
        if (x < 0 || y < 0 || x >= n || y >= n) return;
        uint8_t* p = &img.rgba[static_cast<size_t>((y * n + x) * 4)];
        p[0] = p[1] = p[2] = v;
        p[3] = a;
    };
    // The cloth: a triangle from the pole out to a point, with a slight wave, white so the
    // colour it is drawn in is the side's; a dark rim keeps it apart from bright ground.
    constexpr float kTop = 3, kBottom = 19, kTip = 30, kPole = 8;
    for (int y = 0; y < n; ++y) {
        for (int x = static_cast<int>(kPole); x < n; ++x) {
            const float wave = 1.2f * std::sin((static_cast<float>(x) - kPole) * 0.35f);
            const float mid =
                (kTop + kBottom) / 2 + wave * (static_cast<float>(x) - kPole) / (kTip - kPole);
            const float half =
                (kBottom - kTop) / 2 * (1 - (static_cast<float>(x) - kPole) / (kTip - kPole));
            const float d = std::abs(static_cast<float>(y) + 0.5f - mid);
            if (half <= 0 || d > half + 1) continue;
            if (d > half - 0.5f) {
                put(x, y, 40);
            } else {
                // A fold in the cloth, lighter at the top.
                put(x, y, y + 0.5f < mid ? 255 : 215);
            }
        }
    }
    // The pole with a knob on top, grey so it reads as a pole in any colour.
    for (int y = 2; y < n; ++y)
        for (int x = 5; x <= 7; ++x) put(x, y, x == 5 ? 60 : (x == 6 ? 150 : 90));
    for (int y = 0; y <= 3; ++y)
        for (int x = 4; x <= 8; ++x)
            if ((x - 6) * (x - 6) + (y - 1.5f) * (y - 1.5f) <= 5) put(x, y, 190);
    return img;
}

Image MakeNamedTexture(std::string_view name) {
    if (auto id = FlagId(name)) return MakeFlag(*id);
    if (IsPennant(name)) return MakePennant();
    engine::Color col = NameColor(name);
    Image img;
    img.width = img.height = 4;
    img.rgba.resize(64);
    for (int i = 0; i < 16; ++i) {
        img.rgba[static_cast<size_t>(i * 4)] = static_cast<uint8_t>(col.r * 255);
        img.rgba[static_cast<size_t>(i * 4 + 1)] = static_cast<uint8_t>(col.g * 255);
        img.rgba[static_cast<size_t>(i * 4 + 2)] = static_cast<uint8_t>(col.b * 255);
        img.rgba[static_cast<size_t>(i * 4 + 3)] = 255;
    }
    return img;
}

}  // namespace render
