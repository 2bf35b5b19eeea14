#pragma once
// Text to textures with SDL2_ttf. A laid-out text (rich-text runs, line breaks, word wrap
// and horizontal alignment) becomes one texture, cached by everything that shapes it;
// the least recently used ones go when the cache is full.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/engine/math.h"
#include "platform/render/gl_api.h"

typedef struct _TTF_Font TTF_Font;

namespace render {

enum class HAlign { Left, Center, Right };

struct TextKey {
    std::string text;
    int size = 14;
    uint32_t rgba = 0xffffffff;  // base colour, 8 bits a channel
    int wrapWidth = 0;           // pixels; 0: no wrap
    HAlign align = HAlign::Left;
    bool bold = false;
    bool italic = false;
    bool richText = true;
    bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const;
};

struct TextTexture {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
};

// 8 bits a channel, r in the top byte.
uint32_t PackColor(engine::Color c);

class TextRenderer {
public:
    explicit TextRenderer(size_t capacity = 512) : m_Capacity(capacity) {}
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Opens the fonts (DejaVu Sans, regular and bold); false with a reason.
    bool Init(std::string* error);
    // The texture for this text; an empty texture (0) for an empty text.
    const TextTexture& Get(const TextKey& key);
    // The caret's x (pixels from the left of an unaligned single line) after `bytes` bytes.
    int MeasurePrefix(const std::string& text, size_t bytes, int size);

    size_t CachedCount() const { return m_Entries.size(); }
    uint64_t Misses() const { return m_Misses; }

private:
    TTF_Font* Font(int size, bool bold, bool italic);
    TextTexture Build(const TextKey& key);

    struct Entry {
        TextTexture tex;
        std::list<TextKey>::iterator lru;
    };
    size_t m_Capacity;
    std::unordered_map<TextKey, Entry, TextKeyHash> m_Entries;
    std::list<TextKey> m_Lru;  // most recent first
    std::map<std::tuple<int, bool, bool>, TTF_Font*> m_Fonts;
    std::string m_Regular, m_Bold;
    bool m_Ready = false;
    uint64_t m_Misses = 0;
    TextTexture m_Empty;
};

}  // namespace render
