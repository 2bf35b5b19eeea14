#pragma once
// Icon textures for sprites that have a picture file (ui::SpriteFiles): each file is
// rasterised once, mipmapped so small slots stay smooth, and shared by every sprite that
// names it. Needs a current GL context.
#include <string>
#include <unordered_map>

#include "platform/render/gl_api.h"

namespace render {

class IconCache {
public:
    struct Icon {
        GLuint texture = 0;
        int width = 0, height = 0;
        float Aspect() const { return height > 0 ? static_cast<float>(width) / height : 1; }
    };
    // Pixels on the longer side of a rasterised icon.
    static constexpr int kLongSide = 256;

    ~IconCache();
    // The icon for the sprite; nullptr when it has no file or the file cannot be drawn
    // (the reason is logged once), so the caller keeps its tinted box.
    const Icon* Get(const std::string& sprite);
    void Clear();
    int TextureCount() const { return static_cast<int>(m_ByPath.size()); }

private:
    std::unordered_map<std::string, const Icon*> m_BySprite;  // misses kept as nullptr
    std::unordered_map<std::string, Icon> m_ByPath;           // failed files kept as 0
    int m_Revision = -1;
};

}  // namespace render
