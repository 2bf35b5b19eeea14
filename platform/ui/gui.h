#pragma once
// The immediate-mode pass: once a frame (after LateUpdate), every active, enabled
// GuiBehaviour gets OnGUI, whose GUI calls add to this frame's command list. A renderer
// draws GUI::Commands() on top of everything, in order. Rects here are in GUI space:
// pixels from the TOP-left corner, y down (screen y = height - gui y).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/graphic.h"

namespace ui {

struct GUIStyle {
    int fontSize = 0;  // 0: the default size
    engine::Color textColor = engine::Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
};

struct GuiCommand {
    enum class Kind { Texture, Label };
    Kind kind = Kind::Texture;
    engine::Rect rect;
    std::string texture;
    std::string text;
    GUIStyle style;
    engine::Color color = engine::Color::white();  // GUI colour when the call was made
};

class GUI {
public:
    static void DrawTexture(engine::Rect position, std::string_view texture);
    static void Label(engine::Rect position, std::string_view text, const GUIStyle& style = {});
    // Tints what follows in this pass; white again at the start of each pass.
    static engine::Color GetColor();
    static void SetColor(engine::Color c);
    // The last pass's commands.
    static const std::vector<GuiCommand>& Commands();
};

class GuiBehaviour : public engine::Component {
public:
    GuiBehaviour();
    ~GuiBehaviour() override;
    virtual void OnGUI() {}

protected:
    // For the copies of derived classes: a copy draws too.
    GuiBehaviour(const GuiBehaviour& other);
};

}  // namespace ui
