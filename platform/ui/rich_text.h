#pragma once
// Rich-text tags inside a text: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>, <b>, <i>,
// <size=N>, each closed by its </tag>. The text keeps its tags; a renderer splits it into
// runs. A tag that does not parse is shown as written.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace ui {

struct TextRun {
    std::string text;
    engine::Color color;
    int size = 14;
    bool bold = false;
    bool italic = false;
};

std::vector<TextRun> ParseRichText(std::string_view text, engine::Color baseColor, int baseSize,
                                   bool baseBold = false, bool baseItalic = false);
// The text without its tags.
std::string StripRichText(std::string_view text);
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", "yellow", ...).
bool ParseColor(std::string_view text, engine::Color& out);

}  // namespace ui
