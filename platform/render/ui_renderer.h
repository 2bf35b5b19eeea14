#pragma once
// Draws the UI: every graphic of the canvases' draw list in order (images with sprite
// tint and fill (a sprite with a picture file draws its icon, fitted to its aspect when
// the image preserves it), raw images, texts with the rich-text runs, outlines, the caret of the
// focused input field, clip rects of masks), world-space canvases and 3D text meshes
// projected through the main camera (a text mesh line is characterSize x fontSize / 10
// world units tall, fontSize 0 counting as 13, facing the screen). Widgets (buttons,
// toggles, sliders, scroll views) are made of these graphics, so nothing is drawn per
// screen. Last, on top, the immediate-mode GUI pass's commands in order.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/batch2d.h"
#include "platform/render/gpu.h"
#include "platform/render/icon_cache.h"
#include "platform/render/text_renderer.h"
#include "platform/ui/event_system.h"
#include "platform/ui/gui.h"

namespace render {

// The largest rect of the aspect (width / height) centred in `r`: how an image that
// preserves its aspect places its icon.
engine::Rect FitAspect(const engine::Rect& r, float aspect);

class UiRenderer {
public:
    UiRenderer(TextureCache& textures, TextRenderer& text, Batch2D& batch)
        : m_Textures(textures), m_Text(text), m_Batch(batch) {}

    // `viewProj` maps world points to clip space for world-space canvases and text
    // meshes (nullptr: none are drawn). `time` blinks the caret.
    void Draw(int width, int height, const Mat4* viewProj, float time);
    int LastItemCount() const { return static_cast<int>(m_Items.size()); }
    const IconCache& Icons() const { return m_Icons; }

private:
    bool ToScreen(const ui::DrawItem& item, engine::Vector2 local, engine::Vector2& out) const;
    void DrawImage(const ui::DrawItem& item);
    void DrawRawImage(const ui::DrawItem& item);
    void DrawText(const ui::DrawItem& item, bool caret);
    void DrawTextMeshes();
    void DrawGui();
    void DrawGuiLabel(const ui::GuiCommand& cmd, engine::Rect screen);
    void DrawLocalQuad(const ui::DrawItem& item, GLuint tex, engine::Rect local,
                       engine::Color color, float u0, float v0, float u1, float v1,
                       engine::Vector2 offset = {});
    engine::Color Tint(const std::string& sprite);

    TextureCache& m_Textures;
    IconCache m_Icons;
    TextRenderer& m_Text;
    Batch2D& m_Batch;
    std::vector<ui::DrawItem> m_Items;
    std::unordered_map<std::string, engine::Color> m_Tints;
    TextKey m_Key, m_ShadowKey;
    const Mat4* m_ViewProj = nullptr;
    int m_Width = 1, m_Height = 1;
};

}  // namespace render
