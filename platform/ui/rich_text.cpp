/*
 * Splits tagged text into runs of one style each. ParseRichText gathers characters in a buffer
 * and, when a recognised tag changes the style, first turns the buffer into a run under the old
 * style. Colours and sizes are stacks, bold and italic are counters, so tags nest and a closing
 * tag restores what was there before. StripRichText runs the same parser and joins the texts of
 * the runs.
 */
#include "platform/ui/rich_text.h"

#include <cctype>
#include <cstdlib>

namespace ui {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    const char* name;
    uint32_t rgb;
};
// Names must be lower case, since ParseColor lowers only the input.
constexpr Named kNames[] = {
    {"black", 0x000000},   {"blue", 0x0000ff},     {"brown", 0xa52a2a},     {"cyan", 0x00ffff},
    {"aqua", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

bool ParseColor(std::string_view text, engine::Color& out) {
    text = Unquote(text);
    if (!text.empty() && text[0] == '#') {
        std::string_view h = text.substr(1);
        int digits[8];
        if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
        for (size_t i = 0; i < h.size(); ++i)
            if ((digits[i] = Hex(h[i])) < 0) return false;
        float ch[4] = {1, 1, 1, 1};
        if (h.size() <= 4) {
            // A single digit is doubled, which equals multiplying by 17: 8 becomes 0x88 = 136, and
            // f becomes 255. A fourth digit is alpha; without one it stays 1.
            for (size_t i = 0; i < h.size(); ++i) ch[i] = digits[i] * 17 / 255.0f;
        } else {
            for (size_t i = 0; i < h.size() / 2; ++i)
                ch[i] = (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    for (auto& n : kNames) {
        std::string_view name(n.name);
        if (name.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[i])) == name[i];
        if (same) {
            out = engine::Color::FromHex(n.rgb);
            return true;
        }
    }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view text, engine::Color baseColor, int baseSize,
                                   bool baseBold, bool baseItalic) {
    std::vector<TextRun> runs;
    std::vector<engine::Color> colors{baseColor};
    std::vector<int> sizes{baseSize};
    int bold = 0, italic = 0;
    std::string current;
    auto style = [&] {
        TextRun r;
        r.color = colors.back();
        r.size = sizes.back();
        r.bold = baseBold || bold > 0;
        r.italic = baseItalic || italic > 0;
        return r;
    };
    auto flush = [&] {
        if (current.empty()) return;
        TextRun r = style();
        r.text = std::move(current);
        current.clear();
        // Text in the same style as the previous run joins it, so an empty pair of bold tags
        // between two letters still leaves one run.
        if (!runs.empty() && runs.back().color == r.color && runs.back().size == r.size &&
            runs.back().bold == r.bold && runs.back().italic == r.italic)
            runs.back().text += r.text;
        else
            runs.push_back(std::move(r));
    };
    // Applies a tag; false when it is not one we know (it is then shown as text).
    auto apply = [&](std::string_view tag) {
        if (tag == "b") {
            flush();
            ++bold;
            return true;
        }
        if (tag == "i") {
            flush();
            ++italic;
            return true;
        }
        // A closing tag with nothing open falls through to the end and is shown as text. Tags of
        // different kinds may close in any order, as each kind has its own count or stack.
        if (tag == "/b" && bold > 0) {
            flush();
            --bold;
            return true;
        }
        if (tag == "/i" && italic > 0) {
            flush();
            --italic;
            return true;
        }
        // The base colour at the bottom is never popped, so back() always has a value.
        if (tag == "/color" && colors.size() > 1) {
            flush();
            colors.pop_back();
            return true;
        }
        if (tag == "/size" && sizes.size() > 1) {
            flush();
            sizes.pop_back();
            return true;
        }
        if (tag.starts_with("color=")) {
            engine::Color c;
            // Parsed before the flush, so a bad colour leaves the runs and stacks as they were.
            if (!ParseColor(tag.substr(6), c)) return false;
            flush();
            colors.push_back(c);
            return true;
        }
        if (tag.starts_with("size=")) {
            // strtol needs a terminated string, which a view does not promise, hence the copy. It
            // must consume the whole value, so 12px is refused, as is anything outside 1 to 1000.
            std::string v(Unquote(tag.substr(5)));
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n <= 0 || n > 1000) return false;
            flush();
            sizes.push_back(static_cast<int>(n));
            return true;
        }
        return false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos && apply(text.substr(i + 1, close - i - 1))) {
                i = close;
                continue;
            }
        }
        // Only this one character is taken as text, so a valid tag that starts inside a refused
        // one is still found.
        current += text[i];
    }
    flush();
    return runs;
}

// The colour and size passed here do not affect the result; refused tags stay in it.
std::string StripRichText(std::string_view text) {
    std::string out;
    for (auto& r : ParseRichText(text, engine::Color::white(), 14)) out += r.text;
    return out;
}

}  // namespace ui
