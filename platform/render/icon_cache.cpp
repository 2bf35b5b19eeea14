#include "platform/render/icon_cache.h"

#include "platform/engine/log.h"
#include "platform/render/svg_image.h"
#include "platform/ui/sprite_files.h"

namespace render {

namespace {
GLuint UploadMipmapped(const Image& img) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}
}  // namespace

IconCache::~IconCache() {
    if (gl::Ready()) Clear();
}

void IconCache::Clear() {
    for (auto& [path, icon] : m_ByPath)
        if (icon.texture) glDeleteTextures(1, &icon.texture);
    m_ByPath.clear();
    m_BySprite.clear();
}

const IconCache::Icon* IconCache::Get(const std::string& sprite) {
    if (sprite.empty()) return nullptr;
    // A table changed after the first look: look every sprite up again (textures stay).
    if (m_Revision != ui::SpriteFiles::Revision()) {
        m_BySprite.clear();
        m_Revision = ui::SpriteFiles::Revision();
    }
    auto it = m_BySprite.find(sprite);
    if (it != m_BySprite.end()) return it->second;
    const Icon* found = nullptr;
    const std::string path = ui::SpriteFiles::PathOf(sprite);
    if (!path.empty()) {
        auto [at, made] = m_ByPath.try_emplace(path);
        if (made) {
            Image img;
            std::string why;
            if (RasterizeSvg(path, kLongSide, img, &why)) {
                at->second = {UploadMipmapped(img), img.width, img.height};
            } else {
                engine::Log::Warning("Icon " + sprite + " stays a box: " + why);
            }
        }
        if (at->second.texture) found = &at->second;
    }
    m_BySprite.emplace(sprite, found);
    return found;
}

}  // namespace render
