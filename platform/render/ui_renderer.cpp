/*
 * Draws the user interface of one frame into a quad batch. Draw stores the screen size and view
 * matrix that the other methods read, then sends out world text meshes, canvas items and
 * immediate-mode GUI commands in that order, so later ones land on top. Canvas items are laid out
 * in local units and pass through ToScreen, which gives pixels counted from the bottom left. Text
 * is built at its on-screen pixel size and scaled back to local units for placement. The three
 * text paths share one reusable key, so each of them has to set all its fields.
 */
#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/render/procedural.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"

namespace render {

using engine::Color;
using engine::Vector2;

namespace {
// The three left anchors fall to the default.
HAlign HorizontalOf(ui::TextAnchor a) {
    switch (a) {
        case ui::TextAnchor::UpperCenter:
        case ui::TextAnchor::MiddleCenter:
        case ui::TextAnchor::LowerCenter:
            return HAlign::Center;
        case ui::TextAnchor::UpperRight:
        case ui::TextAnchor::MiddleRight:
        case ui::TextAnchor::LowerRight:
            return HAlign::Right;
        default:
            return HAlign::Left;
    }
}
// 0 top, 1 middle, 2 bottom.
int VerticalOf(ui::TextAnchor a) {
    // Relies on the anchors being numbered in rows of three from the top: 4 / 3 gives 1, the
    // middle row.
    return static_cast<int>(a) / 3;
}

// Where a ray from `c` at angle `deg` (0 = +x, counter-clockwise) leaves the rect.
Vector2 RayToRect(Vector2 c, float deg, const engine::Rect& r) {
    // Takes the nearest edge in the ray's direction. From the middle of a 100 by 50 rect at the
    // origin, 0 degrees gives t = 50 and the point (100, 25).
    float rad = deg * engine::Mathf::Deg2Rad;
    float dx = std::cos(rad), dy = std::sin(rad);
    float t = 1e9f;
    // The small threshold matters when `c` lies on an edge. At 90 degrees the cosine is only a
    // rounding error, and dividing a zero distance by it would make t zero and collapse the ray
    // onto its start.
    if (dx > 1e-6f) t = std::min(t, (r.x + r.width - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.y + r.height - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
    if (t > 1e8f) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}
}  // namespace

// The largest rect of the aspect (width / height) centred in `r`.
engine::Rect FitAspect(const engine::Rect& r, float aspect) {
    // An aspect that is zero, negative or NaN, or an empty rect, leaves the rect unchanged.
    if (!(aspect > 0) || r.width <= 0 || r.height <= 0) return r;
    // A 200 by 100 rect with aspect 1 is too wide, so it becomes 100 by 100, moved right by 50.
    // Otherwise the width is kept and the height shrinks.
    if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        return {r.x + (r.width - w) / 2, r.y, w, r.height};
    }
    const float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

// Each sprite's tint is computed once and then served from the map. An empty name means no tint.
Color UiRenderer::Tint(const std::string& sprite) {
    if (sprite.empty()) return Color::white();
    auto it = m_Tints.find(sprite);
    if (it != m_Tints.end()) return it->second;
    return m_Tints.emplace(sprite, SpriteTint(sprite)).first->second;
}

// Maps a point in the item's rect to pixels. Items without a canvas or on a screen canvas use
// their ready transform. World-space ones go through the canvas transform and the camera, and fail
// when there is no camera or the point is not in front of it; `out` is then left unset, so callers
// must drop the shape.
bool UiRenderer::ToScreen(const ui::DrawItem& item, Vector2 local, Vector2& out) const {
    if (!item.canvas || item.canvas->renderMode != ui::RenderMode::WorldSpace) {
        out = item.toScreen.Apply(local);
        return true;
    }
    if (!m_ViewProj) return false;
    Vector2 c = item.toCanvas.Apply(local);
    engine::Vector3 world = item.canvas->transform().TransformPoint({c.x, c.y, 0});
    float w = m_ViewProj->TransformW(world);
    if (w <= 1e-4f) return false;
    engine::Vector3 clip = m_ViewProj->TransformPoint(world);
    // Dividing by w gives -1 to 1, which is mapped to pixels: 0 on an 800 wide screen lands at
    // 400.
    out = {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(m_Width),
           (clip.y / w * 0.5f + 0.5f) * static_cast<float>(m_Height)};
    return true;
}

// Draws a rect that may end up rotated or in perspective. The texture coordinates u0, v0 belong to
// its lower left corner and u1, v1 to the upper right, so a whole picture stored top row first is
// passed as 0, 1, 1, 0. If one corner cannot be projected, nothing is drawn.
void UiRenderer::DrawLocalQuad(const ui::DrawItem& item, GLuint tex, engine::Rect r, Color color,
                               float u0, float v0, float u1, float v1, Vector2 offset) {
    Vector2 local[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Vector2 p[4];
    for (int i = 0; i < 4; ++i) {
        if (!ToScreen(item, local[i], p[i])) return;
        // Added after projection, so the offset is in screen pixels whatever the canvas scale.
        p[i] += offset;
    }
    Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    m_Batch.Quad(tex, p, uv, color);
}

// A flag sprite uses its own texture, a sprite with an icon uses that icon, and the rest become a
// white quad coloured by the sprite's tint. The outline goes first so that the picture covers its
// middle.
void UiRenderer::DrawImage(const ui::DrawItem& item) {
    auto* img = static_cast<ui::Image*>(item.graphic);
    const bool flag = FlagId(img->sprite).has_value();
    const IconCache::Icon* icon = flag ? nullptr : m_Icons.Get(img->sprite);
    GLuint tex = flag ? m_Textures.Get(img->sprite) : icon ? icon->texture : m_Textures.White();
    Color c = item.color;
    // An icon is a light picture, so the colour the game sets tints it as it is.
    if (!flag && !icon) {
        Color t = Tint(img->sprite);
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a};
    }
    engine::Rect r = item.localRect;
    // Only icons are fitted; other sprites fill the whole rect even with preserveAspect set.
    if (icon && img->preserveAspect) r = FitAspect(r, icon->Aspect());
    if (auto* ol = img->gameObject().GetComponent<ui::Outline>();
        ol && ol->Enabled() && img->type != ui::Image::Type::Filled) {
        Color oc = ol->effectColor;
        if (ol->useGraphicAlpha) oc.a *= c.a;
        // An icon's outline follows its shape, as a text's does.
        const GLuint shape = icon ? tex : m_Textures.White();
        // Four copies shifted to the diagonal corners make the outline; a distance of (1, -1)
        // gives all four sign combinations.
        for (Vector2 d :
             {ol->effectDistance, Vector2{-ol->effectDistance.x, ol->effectDistance.y},
              Vector2{ol->effectDistance.x, -ol->effectDistance.y}, -ol->effectDistance})
            DrawLocalQuad(item, shape, r, oc, 0, 1, 1, 0, d);
    }
    if (img->type != ui::Image::Type::Filled || img->fillAmount() >= 1) {
        DrawLocalQuad(item, tex, r, c, 0, 1, 1, 0);
        return;
    }
    const float f = img->fillAmount();
    if (f <= 0) return;
    using FM = ui::Image::FillMethod;
    // The texture coordinates are cut together with the rect, so the picture is cropped and not
    // squeezed. A 200 wide rect filled to 0.25 from origin 1 gets a 50 wide part starting 150 from
    // the left, with u from 0.75 to 1.
    if (img->fillMethod == FM::Horizontal || img->fillMethod == FM::Vertical) {
        engine::Rect part = r;
        float u0 = 0, u1 = 1, v0 = 1, v1 = 0;
        if (img->fillMethod == FM::Horizontal) {
            part.width = r.width * f;
            if (img->fillOrigin == 1) {
                part.x = r.x + r.width - part.width;
                u0 = 1 - f;
            } else {
                u1 = f;
            }
        } else {
            part.height = r.height * f;
            if (img->fillOrigin == 1) {
                part.y = r.y + r.height - part.height;
                // For a fill from the top, a quarter shows v from 0.25 at the lower edge to 0 at
                // the top, which is the picture's top quarter.
                v0 = f;
            } else {
                v1 = 1 - f;
            }
        }
        DrawLocalQuad(item, tex, part, c, u0, v0, u1, v1);
        return;
    }
    // Radial fills: a fan from the centre (360), an edge middle (180) or a corner (90),
    // starting at the origin side and sweeping the filled share.
    Vector2 centre = r.center();
    float start = 0, sweep = 360;
    // Keeps the index inside the four-entry tables below.
    const int o = img->fillOrigin & 3;
    if (img->fillMethod == FM::Radial360) {
        static const float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
        start = kStart[o];
    } else if (img->fillMethod == FM::Radial180) {
        sweep = 180;
        // Pivots are fractions of the rect. Each start angle is set for a clockwise sweep: from
        // the bottom middle it runs from 180 down to 0, across the rect.
        static const Vector2 kPivot[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float kStart[4] = {180, 90, 0, 270};  // bottom, left, top, right
        centre = {r.x + r.width * kPivot[o].x, r.y + r.height * kPivot[o].y};
        start = kStart[o];
    } else {
        sweep = 90;
        static const Vector2 kPivot[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float kStart[4] = {90, 0, 270, 180};
        centre = {r.x + r.width * kPivot[o].x, r.y + r.height * kPivot[o].y};
        start = kStart[o];
    }
    // Angles grow counter-clockwise, so a clockwise sweep counts down.
    const float dir = img->fillClockwise ? -1.0f : 1.0f;
    // A counter-clockwise fill starts at the other end of the same sector. For the lower left
    // corner the start moves from 90 to 0 and the sweep climbs back to 90. A full circle needs no
    // such shift.
    if (img->fillMethod == FM::Radial90 && !img->fillClockwise) start -= 90 * dir;
    if (img->fillMethod == FM::Radial180 && !img->fillClockwise) start -= 180 * dir;
    constexpr int kSteps = 48;
    Vector2 local[kSteps + 2];
    Vector2 screen[kSteps + 2];
    Vector2 uv[kSteps + 2];
    local[0] = centre;
    // The steps follow the filled share: 0.25 gives 12 steps and 14 points, the centre plus 13 on
    // the edge. The share is below 1 here, so at most 48 steps are used and the arrays of 50
    // suffice.
    const int n = std::max(1, static_cast<int>(std::ceil(kSteps * f)));
    for (int i = 0; i <= n; ++i) {
        float a = start + dir * sweep * f * static_cast<float>(i) / static_cast<float>(n);
        local[i + 1] = RayToRect(centre, a, r);
    }
    for (int i = 0; i < n + 2; ++i) {
        if (!ToScreen(item, local[i], screen[i])) return;
        // Coordinates come from each point's place in the rect, so the fan uncovers the picture
        // without distorting it. Empty sides give 0 instead of a division by zero.
        uv[i] = {r.width > 0 ? (local[i].x - r.x) / r.width : 0,
                 r.height > 0 ? 1 - (local[i].y - r.y) / r.height : 0};
    }
    m_Batch.Fan(tex, screen, uv, n + 2, c);
}

void UiRenderer::DrawRawImage(const ui::DrawItem& item) {
    auto* raw = static_cast<ui::RawImage*>(item.graphic);
    GLuint tex = raw->texture.empty() ? m_Textures.White() : m_Textures.Get(raw->texture);
    // The rect counts v from the bottom: the full rect 0, 0, 1, 1 is passed on as v from 1 at the
    // lower edge to 0 at the top.
    const engine::Rect& uv = raw->uvRect;
    // Texture rows run top to bottom, so v flips.
    DrawLocalQuad(item, tex, item.localRect, item.color, uv.x, 1 - uv.y, uv.x + uv.width,
                  1 - (uv.y + uv.height));
}

// Asks the cache for a texture at the final pixel size, then converts its size back to local units
// and aligns it in the rect. The outline, the text and the caret are drawn in that order.
void UiRenderer::DrawText(const ui::DrawItem& item, bool caret) {
    auto* t = static_cast<ui::Text*>(item.graphic);
    const engine::Rect r = item.localRect;
    // Pixels per local unit, so text stays sharp at any canvas scale.
    Vector2 a, b;
    if (!ToScreen(item, {r.x, r.y}, a) || !ToScreen(item, {r.x + 1, r.y}, b)) return;
    // Found by projecting two points one unit apart. At scale 2 a size of 14 is built at 28
    // pixels, a 100 wide rect wraps at 200, and a 180 pixel texture covers 90 units. The lower
    // bound keeps the later divisions by scale away from zero. In a world-space canvas the scale
    // at the lower left corner serves for the whole text.
    float scale = std::max(0.01f, (b - a).Magnitude());

    // Reused keys: assigning the text keeps the capacity, so steady frames do not allocate.
    TextKey& key = m_Key;
    key.text = t->text;
    key.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(t->fontSize) * scale)));
    Color base = item.color;
    // Transparency is applied to the quad instead, so a fading text keeps using one cached
    // texture.
    base.a = 1;
    key.rgba = PackColor(base);
    // At least 1, because a wrap width of 0 means no wrapping.
    key.wrapWidth = t->horizontalOverflow == ui::WrapMode::Wrap
                        ? std::max(1, static_cast<int>(r.width * scale))
                        : 0;
    key.align = HorizontalOf(t->alignment);
    key.bold = t->fontStyle == ui::FontStyle::Bold || t->fontStyle == ui::FontStyle::BoldAndItalic;
    key.italic =
        t->fontStyle == ui::FontStyle::Italic || t->fontStyle == ui::FontStyle::BoldAndItalic;
    key.richText = t->richText;
    const TextTexture& tex = m_Text.Get(key);

    const float w = static_cast<float>(tex.width) / scale;
    const float h = static_cast<float>(tex.height) / scale;
    float x = r.x, y = r.y;
    switch (key.align) {
        case HAlign::Left:
            x = r.x;
            break;
        case HAlign::Center:
            x = r.x + (r.width - w) / 2;
            break;
        case HAlign::Right:
            x = r.x + r.width - w;
            break;
    }
    // Local y grows upwards, so top alignment puts the box against r.y + r.height. Text taller
    // than the rect then runs out at the bottom.
    switch (VerticalOf(t->alignment)) {
        case 0:
            y = r.y + r.height - h;
            break;
        case 1:
            y = r.y + (r.height - h) / 2;
            break;
        default:
            y = r.y;
            break;
    }
    const engine::Rect box{x, y, w, h};
    if (tex.texture) {
        if (auto* ol = t->gameObject().GetComponent<ui::Outline>(); ol && ol->Enabled()) {
            // A second key is used because the size in the first is still needed for the caret.
            TextKey& shadow = m_ShadowKey;
            shadow = key;
            Color oc = ol->effectColor;
            shadow.rgba = PackColor({oc.r, oc.g, oc.b, 1});
            // Tags are removed so that colours inside the text cannot show in the outline. The
            // result is drawn over the same box as the text.
            shadow.text = t->richText ? ui::StripRichText(t->text) : t->text;
            shadow.richText = false;
            const TextTexture& st = m_Text.Get(shadow);
            if (st.texture) {
                float alpha = oc.a * (ol->useGraphicAlpha ? item.color.a : 1);
                Vector2 d = ol->effectDistance;
                for (Vector2 off : {d, Vector2{-d.x, d.y}, Vector2{d.x, -d.y}, -d})
                    DrawLocalQuad(item, st.texture, box, {1, 1, 1, alpha}, 0, 1, 1, 0, off);
            }
        }
        DrawLocalQuad(item, tex.texture, box, {1, 1, 1, item.color.a}, 0, 1, 1, 0);
    }
    if (caret) {
        // A thin bar after the text, at the height of one line.
        float lineH = static_cast<float>(std::max(tex.lineHeight, key.size)) / scale;
        // With no texture, as for an empty field, the box has no usable extent. The caret then
        // starts from the aligned x, and the two lines below place it by its own height: a 40 high
        // rect and a 14 high caret give an offset of 13 for middle alignment.
        float cx = tex.texture ? box.x + box.width : x;
        float cy = tex.texture ? box.y : y;
        if (!tex.texture && VerticalOf(t->alignment) == 1) cy = r.y + (r.height - lineH) / 2;
        if (!tex.texture && VerticalOf(t->alignment) == 0) cy = r.y + r.height - lineH;
        Color cc = item.color;
        // Keeps the caret visible when the text itself is faint.
        cc.a = std::max(cc.a, 0.8f);
        // Dividing by scale makes the bar 2 pixels wide with a 1 pixel gap, whatever the canvas
        // scale.
        DrawLocalQuad(item, m_Textures.White(), {cx + 1 / scale, cy, 2 / scale, lineH}, cc, 0, 1, 1,
                      0);
    }
}

// Draws text placed in the world as upright screen rects: only its position and size are
// projected, so it does not turn with its object. Meshes come out in the order of the object list,
// without sorting by depth.
void UiRenderer::DrawTextMeshes() {
    if (!m_ViewProj) return;
    for (auto& o : engine::Runtime::Get().Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        for (auto& c : o->Components()) {
            auto* tm = dynamic_cast<ui::TextMesh*>(c.get());
            if (!tm || tm->IsDestroyed() || !tm->Enabled() || tm->text.empty()) continue;
            // One line of a text mesh is about a tenth of its font size in world units.
            const float worldLine = tm->characterSize * 0.1f *
                                    static_cast<float>(tm->fontSize > 0 ? tm->fontSize : 13) *
                                    std::fabs(o->transform().LossyScale().y);
            // Projects the position and a point one text line above it; the distance between them
            // in pixels becomes the font size. The height of a line therefore shrinks with
            // distance.
            engine::Vector3 at = o->transform().Position();
            engine::Vector3 up = at + o->transform().Up() * worldLine;
            float w0 = m_ViewProj->TransformW(at), w1 = m_ViewProj->TransformW(up);
            // Either point behind or almost at the camera would make the division by w
            // meaningless.
            if (w0 <= 1e-3f || w1 <= 1e-3f) continue;
            engine::Vector3 c0 = m_ViewProj->TransformPoint(at),
                            c1 = m_ViewProj->TransformPoint(up);
            Vector2 s0{(c0.x / w0 * 0.5f + 0.5f) * static_cast<float>(m_Width),
                       (c0.y / w0 * 0.5f + 0.5f) * static_cast<float>(m_Height)};
            Vector2 s1{(c1.x / w1 * 0.5f + 0.5f) * static_cast<float>(m_Width),
                       (c1.y / w1 * 0.5f + 0.5f) * static_cast<float>(m_Height)};
            int px = static_cast<int>(std::lround((s1 - s0).Magnitude()));
            // Text too small to read or too large to be worth a texture is skipped.
            if (px < 4 || px > 400) continue;
            // For example, a line of 1.3 world units shown at 26 pixels with a wrap width of 10
            // and an x scale of 1 wraps at 26 * 10 / 1.3 = 200 pixels.
            TextKey& key = m_Key;
            // A world width scales to the screen as the line height does.
            key.wrapWidth = tm->wrapWidth > 0 && worldLine > 0
                                ? static_cast<int>(std::lround(
                                      static_cast<float>(px) * tm->wrapWidth *
                                      std::fabs(o->transform().LossyScale().x) / worldLine))
                                : 0;
            key.bold = key.italic = false;
            key.text = tm->text;
            key.size = px;
            Color base = tm->color;
            base.a = 1;
            key.rgba = PackColor(base);
            key.align = tm->alignment == ui::TextAlignment::Center  ? HAlign::Center
                        : tm->alignment == ui::TextAlignment::Right ? HAlign::Right
                                                                    : HAlign::Left;
            key.richText = tm->richText;
            const TextTexture& tex = m_Text.Get(key);
            if (!tex.texture) continue;
            const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
            // The anchor splits into a column (0 left, 1 centre, 2 right) and a row (0 upper, 1
            // middle, 2 lower).
            const int hor = static_cast<int>(tm->anchor) % 3,
                      ver = static_cast<int>(tm->anchor) / 3;
            float x = s0.x - w * (hor == 0 ? 0 : hor == 1 ? 0.5f : 1);
            // The anchor names the part of the text that sits on the projected point, so an upper
            // anchor hangs the text a full height below it.
            float y = s0.y - h * (ver == 0 ? 1 : ver == 1 ? 0.5f : 0);
            m_Batch.Rect(tex.texture, {x, y, w, h}, {1, 1, 1, tm->color.a}, 0, 1, 1, 0);
        }
    }
}

// Draws one label in screen pixels; `r` has already been flipped to count from the bottom. There
// is no wrapping, so only line breaks in the text start new lines, and a style without a font size
// gets 13.
void UiRenderer::DrawGuiLabel(const ui::GuiCommand& cmd, engine::Rect r) {
    if (cmd.text.empty()) return;
    const ui::GUIStyle& st = cmd.style;
    TextKey& key = m_Key;
    key.text = cmd.text;
    key.size = st.fontSize > 0 ? st.fontSize : 13;
    Color base = st.textColor;
    base.a = 1;
    key.rgba = PackColor(base);
    key.wrapWidth = 0;
    key.align = HorizontalOf(st.alignment);
    key.bold = st.fontStyle == ui::FontStyle::Bold || st.fontStyle == ui::FontStyle::BoldAndItalic;
    key.italic =
        st.fontStyle == ui::FontStyle::Italic || st.fontStyle == ui::FontStyle::BoldAndItalic;
    // A plain style shows its text as written, tags included.
    key.richText = false;
    const TextTexture& tex = m_Text.Get(key);
    if (!tex.texture) return;
    const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
    float x = r.x;
    if (key.align == HAlign::Center) x = r.x + (r.width - w) / 2;
    if (key.align == HAlign::Right) x = r.x + r.width - w;
    const int ver = VerticalOf(st.alignment);
    float y = ver == 0 ? r.y + r.height - h : ver == 1 ? r.y + (r.height - h) / 2 : r.y;
    // Whole pixels keep the glyphs sharp. The command's colour tints every run.
    const Color c = cmd.color;
    // The colour of the style is already in the texture, but its alpha is not, so it is multiplied
    // in here.
    m_Batch.Rect(tex.texture, {std::round(x), std::round(y), w, h},
                 {c.r, c.g, c.b, c.a * st.textColor.a}, 0, 1, 1, 0);
}

void UiRenderer::DrawGui() {
    const auto& cmds = ui::GUI::Commands();
    if (cmds.empty()) return;
    // Drops the clip left behind by the last canvas item, which would otherwise cut the GUI.
    m_Batch.SetClip(std::nullopt);
    const float height = static_cast<float>(m_Height);
    // On a 600 high screen, a rect at y 10 with height 20 starts at 600 - 10 - 20 = 570 from the
    // bottom.
    for (const ui::GuiCommand& cmd : cmds) {
        // GUI rects count from the top; the batch from the bottom.
        const engine::Rect r{cmd.rect.x, height - cmd.rect.y - cmd.rect.height, cmd.rect.width,
                             cmd.rect.height};
        if (cmd.kind == ui::GuiCommand::Kind::Texture) {
            GLuint tex = cmd.texture.empty() ? m_Textures.White() : m_Textures.Get(cmd.texture);
            // Texture rows run top to bottom, so v flips.
            m_Batch.Rect(tex, r, cmd.color, 0, 1, 1, 0);
        } else {
            DrawGuiLabel(cmd, r);
        }
    }
}

// The size is raised to at least 1. A null viewProj is allowed: text meshes and world-space
// canvases are then left out, while screen canvases and the GUI still appear. The pointer is
// stored, so the matrix must live until this call returns.
void UiRenderer::Draw(int width, int height, const Mat4* viewProj, float time) {
    m_Width = std::max(1, width);
    m_Height = std::max(1, height);
    m_ViewProj = viewProj;
    m_Batch.Begin(m_Width, m_Height);
    DrawTextMeshes();

    // The caret of the focused input field blinks twice a second.
    const ui::Text* caretText = nullptr;
    // The caret shows in the first half of each second: at time 2.2 the remainder is 0.2 and it is
    // drawn, at 2.7 it is not. Outside that half, or without a focused field, caretText stays null
    // and matches no item.
    if (std::fmod(time, 1.0f) < 0.5f)
        if (auto* sel = ui::EventSystem::Get().currentSelectedGameObject())
            if (auto* field = sel->GetComponent<ui::InputField>(); field && field->isFocused())
                caretText = field->textComponent.Get();

    // Cleared and refilled each frame, so the vector can reuse its storage.
    m_Items.clear();
    ui::CollectDrawables(m_Items);
    for (const auto& item : m_Items) {
        if (!item.graphic || !item.rect) continue;
        // Set for each item, with or without a clip, so that one item's clip does not carry over
        // to the next.
        m_Batch.SetClip(item.clipped ? std::optional<engine::Rect>(item.clip) : std::nullopt);
        // These casts establish the type that the static_cast in each drawing method relies on.
        if (dynamic_cast<ui::Image*>(item.graphic)) {
            DrawImage(item);
        } else if (dynamic_cast<ui::RawImage*>(item.graphic)) {
            DrawRawImage(item);
        } else if (auto* t = dynamic_cast<ui::Text*>(item.graphic)) {
            DrawText(item, t == caretText);
        } else {
            // Any other graphic appears as a plain rect in its own colour.
            DrawLocalQuad(item, m_Textures.White(), item.localRect, item.color, 0, 1, 1, 0);
        }
    }
    DrawGui();
    m_Batch.End();
}

}  // namespace render
