#pragma once
// A one-line text entry. Clicking it focuses it; while focused it takes the text typed
// each frame (Input::InputString), Backspace deletes the last character, Return ends the
// edit and Escape restores the text it had when focused. Losing focus (a press elsewhere)
// ends the edit too; every end fires onEndEdit. The caret stays at the end of the text.
#include <string>

#include "platform/ui/selectable.h"

namespace ui {

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin
    };
    InputField() = default;
    // A copy keeps the text but not the focus.
    InputField(const InputField& other)
        : Selectable(other),
          onValueChanged(other.onValueChanged),
          onEndEdit(other.onEndEdit),
          textComponent(other.textComponent),
          placeholder(other.placeholder),
          contentType(other.contentType),
          characterLimit(other.characterLimit),
          m_Text(other.m_Text) {}
    ENGINE_COPYABLE(InputField)
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    // Shows the text (masked with '*' for passwords and pins).
    engine::Ref<Text> textComponent;
    // Shown while the text is empty.
    engine::Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    // In characters; 0 for no limit.
    int characterLimit = 0;

    const std::string& text() const { return m_Text; }
    // Cut to the limit; notifies when it changes.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    bool isFocused() const { return m_Focused; }
    // In characters (code points) from the start.
    int caretPosition() const;

    void ActivateInputField();
    void DeactivateInputField();

    // Internal: the event system hands over this frame's typing while focused.
    void ProcessTyping();

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnDisable() override;
    void Start() override { UpdateLabel(); }
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Set(std::string t, bool notify);
    bool Accepts(char32_t c, const std::string& current) const;
    void UpdateLabel();
    std::string m_Text;
    std::string m_Original;
    bool m_Focused = false;
};

}  // namespace ui
