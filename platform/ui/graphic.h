#pragma once
// Drawable UI elements. A renderer draws each Graphic of the draw list (event_system.h,
// CollectDrawables) in order, with the item's colour (DrawColor × group alpha), inside
// its rect from the item's corners.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/rendering.h"
#include "platform/ui/rich_text.h"

namespace ui {

class Canvas;
class RectTransform;
class Selectable;

class Graphic : public engine::Component {
public:
    engine::Color color = engine::Color::white();
    // Takes part in pointer hit tests.
    bool raycastTarget = true;
    engine::Material material;

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;

    // color × the tint of the selectable that targets this graphic × the alpha multiplier
    // (without canvas-group alpha, which the draw list adds).
    engine::Color DrawColor() const;
    // A fade of its own (toggles fade their check mark this way); does not stop hits.
    void SetAlphaMultiplier(float a) { m_AlphaMultiplier = a; }
    float AlphaMultiplier() const { return m_AlphaMultiplier; }

    // Whether a hit at this local point counts (past the rect test).
    virtual bool HitAt(engine::Vector2 local) const { return true; }

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    friend class Selectable;
    engine::Ref<Selectable> m_Tinter;
    float m_AlphaMultiplier = 1;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class WrapMode { Wrap, Overflow };

class Text : public Graphic {
public:
    ENGINE_COPYABLE(Text)
    Text() { color = engine::Color(0.196f, 0.196f, 0.196f, 1); }
    // Kept as set, tags included.
    std::string text;
    std::string font = "DejaVuSans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1;
    WrapMode horizontalOverflow = WrapMode::Wrap;
    WrapMode verticalOverflow = WrapMode::Wrap;

    // The shown text without tags (with richText on).
    std::string PlainText() const;
    // Runs for drawing: tags parsed when richText is on.
    std::vector<TextRun> Runs() const;
};

class Image : public Graphic {
public:
    ENGINE_COPYABLE(Image)
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    // A sprite is known by name; "" draws a plain rect of the colour.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Kept as data; with no sprite pixels headless, hits test the rect only.
    float alphaHitTestMinimumThreshold = 0;

    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float v) { m_FillAmount = engine::Mathf::Clamp01(v); }

private:
    float m_FillAmount = 1;
};

class RawImage : public Graphic {
public:
    ENGINE_COPYABLE(RawImage)
    // A texture known by name (a flag, a camera's target texture, a video frame).
    std::string texture;
    engine::Rect uvRect{0, 0, 1, 1};
};

// An outline around the graphic on the same object.
class Outline : public engine::Component {
public:
    ENGINE_COPYABLE(Outline)
    engine::Color effectColor{0, 0, 0, 0.5f};
    engine::Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
};

enum class TextAlignment { Left, Center, Right };

// Text placed in the 3D world at its object's transform (name plates, boards, cards).
class TextMesh : public engine::Component {
public:
    ENGINE_COPYABLE(TextMesh)
    std::string text;
    std::string font = "DejaVuSans";
    int fontSize = 0;  // 0: the font's default
    float characterSize = 1;
    float lineSpacing = 1;
    // Lines wrap at this width in world units (at the text's scale); 0: no wrapping.
    float wrapWidth = 0;
    engine::Color color = engine::Color::white();
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    bool richText = true;
};

}  // namespace ui
