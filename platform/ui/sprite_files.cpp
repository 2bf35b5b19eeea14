/*
 * Keeps one table for the whole process from sprite name to picture file name, plus the icon
 * folder, and joins the two into a path on request. The setters and Clear raise a revision number,
 * which readers can compare with the one they last saw.
 */
#include "platform/ui/sprite_files.h"

#include <cstdlib>
#include <map>

namespace ui {

namespace {
struct Registry {
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> files;
    std::string dir;
    // A flag of its own, so a folder deliberately set to an empty string is not replaced by the
    // default.
    bool dirSet = false;
    int revision = 0;
};

Registry& R() {
    static Registry r;
    return r;
}

// "gun.png" passes; "../gun.png", "a/b.png" and ".gun" do not. An embedded zero is refused because
// C file functions would cut the name there.
bool PlainName(std::string_view file) {
    return !file.empty() && file.front() != '.' &&
           file.find_first_of("/\\") == std::string_view::npos &&
           file.find('\0') == std::string_view::npos;
}
}  // namespace

bool SpriteFiles::Set(std::string_view sprite, std::string_view file) {
    if (sprite.empty() || !PlainName(file)) return false;
    R().files.insert_or_assign(std::string(sprite), std::string(file));
    ++R().revision;
    return true;
}

// The pointer stays good until Clear; setting the same sprite again changes the string it points
// to.
const std::string* SpriteFiles::Find(std::string_view sprite) {
    auto& files = R().files;
    auto it = files.find(sprite);
    return it == files.end() ? nullptr : &it->second;
}

int SpriteFiles::Count() {
    return static_cast<int>(R().files.size());
}

int SpriteFiles::Revision() {
    return R().revision;
}

void SpriteFiles::SetDirectory(std::string dir) {
    R().dir = std::move(dir);
    R().dirSet = true;
    ++R().revision;
}

const std::string& SpriteFiles::Directory() {
    Registry& r = R();
    // The environment is read once, on first use, and an empty variable counts as unset.
    if (!r.dirSet) {
        const char* root = std::getenv("GAME_SOURCE_DIR");
        r.dir = root && *root ? std::string(root) + "/assets/icons" : "assets/icons";
        r.dirSet = true;
    }
    return r.dir;
}

std::string SpriteFiles::PathOf(std::string_view sprite) {
    const std::string* file = Find(sprite);
    return file ? Directory() + "/" + *file : std::string();
}

void SpriteFiles::Clear() {
    R().files.clear();
    ++R().revision;
}

}  // namespace ui
