/*
 * Lays out text on the CPU and hands it out as cached GL textures. Get looks the key up and, on a
 * miss, evicts the least recently used entries before Build makes the new texture. Build parses
 * the runs, splits them into pieces, measures and wraps them, blits the glyphs onto one canvas and
 * uploads it. Fonts are opened on first use and kept until destruction. Init has to run first, and
 * a GL context must be current whenever a texture is built or evicted.
 */
#include "platform/render/text_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/engine/log.h"
#include "platform/render/gpu.h"
#include "platform/ui/rich_text.h"

namespace render {

namespace {
// Init appends bare file names, so the trailing slash is needed.
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Rounds to nearest after clamping: 0.5 gives 127.5 + 0.5 = 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The smallest unit of layout, with one style throughout. A line break has newline set and an
// empty text; for the others width is filled in once the splitting is done.
struct Piece {
    std::string text;  // a word or the spaces after it
    SDL_Color color;
    int size;
    bool bold, italic;
    bool newline = false;
    int width = 0;
};
}  // namespace

// Opaque red packs to 0xff0000ff. Each channel is widened to 32 unsigned bits before its shift,
// since a plain byte would be promoted to signed int.
uint32_t PackColor(engine::Color c) {
    return (uint32_t{Byte(c.r)} << 24) | (uint32_t{Byte(c.g)} << 16) | (uint32_t{Byte(c.b)} << 8) |
           Byte(c.a);
}

// Every field that takes part in equality is mixed in. The alignment needs the two lowest bits (0
// to 2), so the flags at 8, 16 and 32 cannot overlap it.
size_t TextKeyHash::operator()(const TextKey& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.size));
    mix(k.rgba);
    mix(static_cast<size_t>(k.wrapWidth));
    mix(static_cast<size_t>(k.align) | (k.bold ? 8u : 0u) | (k.italic ? 16u : 0u) |
        (k.richText ? 32u : 0u));
    return h;
}

// Fonts must be closed before TTF_Quit. Textures are deleted only while GL is still available.
TextRenderer::~TextRenderer() {
    if (gl::Ready())
        for (auto& [k, e] : m_Entries)
            if (e.tex.texture) glDeleteTextures(1, &e.tex.texture);
    for (auto& [k, f] : m_Fonts)
        if (f) TTF_CloseFont(f);
    if (m_Ready) TTF_Quit();
}

bool TextRenderer::Init(std::string* error) {
    // Counted by SDL_ttf: each renderer holds one reference.
    if (TTF_Init() != 0) {
        if (error) *error = std::string("TTF_Init: ") + TTF_GetError();
        return false;
    }
    // Set before the font checks, so that the destructor releases the SDL_ttf reference even when
    // Init fails further on.
    m_Ready = true;
    m_Regular = std::string(kFontDir) + "DejaVuSans.ttf";
    m_Bold = std::string(kFontDir) + "DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(m_Regular)) {
        if (error) *error = "font not found: " + m_Regular;
        return false;
    }
    // Without the bold file, bold text is drawn with the regular face.
    if (!std::filesystem::exists(m_Bold)) m_Bold = m_Regular;
    return Font(14, false, false) != nullptr;
}

// Sizes are clamped before the lookup, so 2 and 4 share one entry. A font that fails to open is
// stored as null, which means one log line and no retry; callers have to check for null. Bold
// selects another file, while italic is a style SDL_ttf applies to the opened font.
TTF_Font* TextRenderer::Font(int size, bool bold, bool italic) {
    size = std::clamp(size, 4, 300);
    auto key = std::make_tuple(size, bold, italic);
    auto it = m_Fonts.find(key);
    if (it != m_Fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? m_Bold : m_Regular).c_str(), size);
    if (!f) {
        engine::Log::Error(std::string("Font not opened: ") + TTF_GetError());
    } else if (italic) {
        TTF_SetFontStyle(f, TTF_STYLE_ITALIC);
    }
    m_Fonts[key] = f;
    return f;
}

// The reference points into the map and stays valid until that entry is evicted, which can happen
// on any later miss with a full cache.
const TextTexture& TextRenderer::Get(const TextKey& key) {
    if (key.text.empty() || !m_Ready) return m_Empty;
    auto it = m_Entries.find(key);
    if (it != m_Entries.end()) {
        // Splicing moves the node without invalidating the iterator stored in the entry.
        m_Lru.splice(m_Lru.begin(), m_Lru, it->second.lru);
        return it->second.tex;
    }
    ++m_Misses;
    // Making room first keeps the count within the capacity. The test for an empty list ends the
    // loop when the capacity is 0.
    while (m_Entries.size() >= m_Capacity && !m_Lru.empty()) {
        auto old = m_Entries.find(m_Lru.back());
        if (old != m_Entries.end()) {
            if (old->second.tex.texture) glDeleteTextures(1, &old->second.tex.texture);
            m_Entries.erase(old);
        }
        m_Lru.pop_back();
    }
    // The list gets its own copy of the key, so callers may reuse theirs. It is pushed before
    // begin() is taken for the entry.
    m_Lru.push_front(key);
    Entry e{Build(key), m_Lru.begin()};
    return m_Entries.emplace(key, e).first->second.tex;
}

// The alpha byte of the key is ignored and the base colour is opaque; callers apply transparency
// when they draw the quad.
TextTexture TextRenderer::Build(const TextKey& key) {
    engine::Color base{static_cast<float>((key.rgba >> 24) & 255) / 255.0f,
                       static_cast<float>((key.rgba >> 16) & 255) / 255.0f,
                       static_cast<float>((key.rgba >> 8) & 255) / 255.0f, 1};
    std::vector<ui::TextRun> runs;
    if (key.richText) {
        runs = ui::ParseRichText(key.text, base, key.size, key.bold, key.italic);
    } else {
        runs.push_back({key.text, base, key.size, key.bold, key.italic});
    }

    // Split runs into words, spaces and line breaks.
    std::vector<Piece> pieces;
    for (const auto& r : runs) {
        SDL_Color col{Byte(r.color.r), Byte(r.color.g), Byte(r.color.b), Byte(r.color.a)};
        std::string cur;
        bool curSpace = false;
        auto flush = [&] {
            if (!cur.empty()) pieces.push_back({cur, col, r.size, r.bold, r.italic});
            cur.clear();
        };
        for (char ch : r.text) {
            if (ch == '\n') {
                flush();
                Piece nl{"", col, r.size, r.bold, r.italic};
                nl.newline = true;
                pieces.push_back(nl);
                continue;
            }
            if (ch == '\r') continue;
            bool space = ch == ' ';
            // A change between spaces and other characters ends a piece: "ab  c" becomes "ab", "
            // " and "c".
            if (!cur.empty() && space != curSpace) flush();
            curSpace = space;
            cur += ch;
        }
        flush();
    }
    for (auto& p : pieces) {
        if (p.newline) continue;
        TTF_Font* f = Font(p.size, p.bold, p.italic);
        int w = 0, h = 0;
        if (f) TTF_SizeUTF8(f, p.text.c_str(), &w, &h);
        p.width = w;
    }

    // Greedy lines.
    struct Line {
        std::vector<const Piece*> pieces;
        int width = 0;
        int height = 0;
    };
    // Starts with one line so that back() is valid from the first piece on.
    std::vector<Line> lines(1);
    const int baseHeight = Font(key.size, key.bold, key.italic)
                               ? TTF_FontLineSkip(Font(key.size, key.bold, key.italic))
                               : key.size;
    // Lines hold pointers into pieces, so that vector must not grow from here on.
    for (const auto& p : pieces) {
        if (p.newline) {
            lines.emplace_back();
            continue;
        }
        Line& line = lines.back();
        bool isSpace = p.text[0] == ' ';
        // With a limit of 100, a 60 wide word, a 5 wide space and a 50 wide word add up to 115, so
        // the last word moves down and the first line shrinks back to 60. A word that starts a
        // line is placed even if it is wider than the limit.
        if (key.wrapWidth > 0 && !line.pieces.empty() && !isSpace &&
            line.width + p.width > key.wrapWidth) {
            // Trailing spaces do not count toward the wrapped line.
            while (!line.pieces.empty() && line.pieces.back()->text[0] == ' ') {
                line.width -= line.pieces.back()->width;
                line.pieces.pop_back();
            }
            // This may move the lines and leave the reference above dangling, hence lines.back()
            // from here on.
            lines.emplace_back();
        }
        if (isSpace && lines.back().pieces.empty() && lines.size() > 1 && key.wrapWidth > 0)
            continue;  // no leading spaces on a wrapped line
        lines.back().pieces.push_back(&p);
        lines.back().width += p.width;
    }
    int width = 0, height = 0;
    for (auto& l : lines) {
        l.height = baseHeight;
        for (auto* p : l.pieces)
            if (TTF_Font* f = Font(p->size, p->bold, p->italic))
                l.height = std::max(l.height, TTF_FontLineSkip(f));
        width = std::max(width, l.width);
        height += l.height;
    }
    TextTexture out;
    out.lineHeight = baseHeight;
    // Text made only of line breaks has a height but no texture.
    if (width <= 0 || height <= 0) {
        out.height = height;
        return out;
    }
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!canvas) return out;
    SDL_FillRect(canvas, nullptr, 0);
    int y = 0;
    for (auto& l : lines) {
        int x = key.align == HAlign::Left     ? 0
                : key.align == HAlign::Center ? (width - l.width) / 2
                                              : width - l.width;
        for (auto* p : l.pieces) {
            TTF_Font* f = Font(p->size, p->bold, p->italic);
            if (!f) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, p->text.c_str(), p->color);
            if (s) {
                // Copies the glyph pixels with their alpha instead of blending them into the
                // transparent canvas.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                // Bottom-aligned within the line, so mixed sizes share a baseline roughly.
                SDL_Rect dst{x, y + l.height - s->h, s->w, s->h};
                SDL_BlitSurface(s, nullptr, canvas, &dst);
                SDL_FreeSurface(s);
            }
            // Advances by the measured width, the same one the wrapping and alignment used.
            x += p->width;
        }
        y += l.height;
    }
    // ABGR8888 on a little-endian machine is R, G, B, A in memory.
    glGenTextures(1, &out.texture);
    glBindTexture(GL_TEXTURE_2D, out.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, canvas->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 canvas->pixels);
    // Unpack state is global to the context, so the row length is reset for later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(canvas);
    out.width = width;
    out.height = height;
    return out;
}

// Measures in the regular face, without wrapping or tags. The count is cut to the text's length
// and should end on a whole UTF-8 character. Without a usable font the result is 0.
int TextRenderer::MeasurePrefix(const std::string& text, size_t bytes, int size) {
    TTF_Font* f = m_Ready ? Font(size, false, false) : nullptr;
    if (!f) return 0;
    std::string prefix = text.substr(0, std::min(bytes, text.size()));
    int w = 0, h = 0;
    TTF_SizeUTF8(f, prefix.c_str(), &w, &h);
    return w;
}

}  // namespace render
