#pragma once
// Picture files for sprites known by name: the game says which file draws a sprite, the
// windowed client reads it from the icon folder. A sprite without a file keeps its tint.
#include <string>
#include <string_view>

namespace ui {

class SpriteFiles {
public:
    // `file` is a plain name inside the icon folder; false (and nothing kept) for an empty
    // one or one that would leave the folder (a path separator or a leading dot).
    static bool Set(std::string_view sprite, std::string_view file);
    // The file set for the sprite; nullptr when none is.
    static const std::string* Find(std::string_view sprite);
    static int Count();
    // Changes whenever a file is set or the table cleared, so drawers know to look again.
    static int Revision();
    // $GAME_SOURCE_DIR/assets/icons, else "assets/icons".
    static void SetDirectory(std::string dir);
    static const std::string& Directory();
    // The full path of the sprite's file; "" when it has none.
    static std::string PathOf(std::string_view sprite);
    static void Clear();
};

}  // namespace ui
