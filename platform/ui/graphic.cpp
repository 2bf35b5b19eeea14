/*
 * Works out the colour and text runs a renderer needs from a graphic, and pairs a new graphic with
 * the selectable on its object. Awake offers the graphic as a target; DrawColor later reads the
 * tint through m_Tinter, which is just read and remapped here.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/clone_map.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace ui {

RectTransform* Graphic::rectTransform() const {
    return gameObject().GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

engine::Color Graphic::DrawColor() const {
    engine::Color c = color;
    // The selectable must still name this graphic as its target, so one that has moved to another
    // graphic stops tinting this one. Alphas multiply: colour 0.5, tint 0.5 and multiplier 0.5
    // give 0.125.
    if (Selectable* s = m_Tinter.Get(); s && s->targetGraphic() == this) {
        engine::Color t = s->CurrentTint();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    c.a *= m_AlphaMultiplier;
    return c;
}

void Graphic::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_Tinter);
}

void Graphic::Awake() {
    EventSystem::Get();
    // A selectable added first targets the graphic added after it.
    if (auto* s = gameObject().GetComponent<Selectable>(); s && !s->targetGraphic())
        s->SetTargetGraphic(this);
}

std::string Text::PlainText() const {
    return richText ? StripRichText(text) : text;
}

std::vector<TextRun> Text::Runs() const {
    bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (richText) return ParseRichText(text, color, fontSize, bold, italic);
    return {TextRun{text, color, fontSize, bold, italic}};
}

}  // namespace ui
