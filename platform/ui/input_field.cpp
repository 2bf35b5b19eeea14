/*
 * Turns typed characters into an edited string, filtered by content type and capped by the
 * character limit. While focused, ProcessTyping builds a candidate text and hands it to Set, which
 * stores it, refreshes the label and placeholder, and notifies. Activation saves the text for
 * Escape to restore; deactivation fires onEndEdit. Limit, caret and mask count code points, not
 * bytes.
 */
#include "platform/ui/input_field.h"

#include "platform/engine/clone_map.h"
#include "platform/input/input.h"

namespace ui {
namespace {

// Splits UTF-8 into code points; a malformed byte counts as one code point of its own.
std::vector<std::pair<char32_t, std::string>> CodePoints(std::string_view s) {
    std::vector<std::pair<char32_t, std::string>> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length, and the mask below strips its length bits. For C3 A9, n
        // is 2, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the string falls back to one byte, which keeps the
        // reads below in bounds.
        if (i + n > s.size()) n = 1;
        char32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) {
                n = 1;
                cp = c;
                break;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.emplace_back(cp, std::string(s.substr(i, n)));
        i += n;
    }
    return out;
}

size_t CountCodePoints(std::string_view s) {
    return CodePoints(s).size();
}

void PopCodePoint(std::string& s) {
    auto cps = CodePoints(s);
    if (!cps.empty()) s.resize(s.size() - cps.back().second.size());
}

bool AsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool AsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool InputField::Accepts(char32_t c, const std::string& current) const {
    // Control characters are refused for all content types, so a line break or backspace in the
    // typed string never becomes text.
    if (c < 0x20 || c == 0x7f) return false;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
            return AsciiDigit(c) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return AsciiDigit(c) || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return AsciiDigit(c) || AsciiLetter(c);
        case ContentType::Name:
            return AsciiLetter(c) || c >= 0x80 || c == ' ' || c == '\'';
        case ContentType::EmailAddress:
            return AsciiDigit(c) || AsciiLetter(c) ||
                   std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@").find(c) !=
                       std::u32string_view::npos;
        case ContentType::Pin:
            return AsciiDigit(c);
    }
    return false;
}

void InputField::SetText(std::string t) {
    Set(std::move(t), true);
}

void InputField::SetTextWithoutNotify(std::string t) {
    Set(std::move(t), false);
}

void InputField::Set(std::string t, bool notify) {
    if (characterLimit > 0) {
        // Cutting by code point keeps multi-byte characters whole. It comes before the comparison,
        // so with limit 3 and "abc" held, setting "abcd" changes nothing and notifies nobody.
        auto cps = CodePoints(t);
        if (static_cast<int>(cps.size()) > characterLimit) {
            std::string cut;
            for (int i = 0; i < characterLimit; ++i) cut += cps[i].second;
            t = std::move(cut);
        }
    }
    if (t == m_Text) return;
    m_Text = std::move(t);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(m_Text);
}

int InputField::caretPosition() const {
    return static_cast<int>(CountCodePoints(m_Text));
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            label->text = std::string(CountCodePoints(m_Text), '*');
        else
            label->text = m_Text;
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(m_Text.empty());
}

void InputField::ActivateInputField() {
    if (m_Focused || !IsInteractable()) return;
    // Set before selecting: OnSelect calls this method again, and the flag makes that nested call
    // return at once.
    m_Focused = true;
    m_Original = m_Text;
    if (EventSystem::Get().currentSelectedGameObject() != &gameObject())
        EventSystem::Get().SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    if (!m_Focused) return;
    // Cleared before the listeners run, so a listener that deactivates the field again does not
    // fire onEndEdit twice.
    m_Focused = false;
    onEndEdit.Invoke(m_Text);
}

void InputField::ProcessTyping() {
    using input::Input;
    using input::KeyCode;
    if (!m_Focused) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // Restoring comes first, so onEndEdit receives the original text.
        Set(m_Original, true);
        DeactivateInputField();
        return;
    }
    std::string next = m_Text;
    for (auto& [cp, bytes] : CodePoints(Input::InputString())) {
        // Each character is judged against the text including those accepted earlier this frame:
        // typing "1.2.3" into an empty DecimalNumber field yields "1.23".
        if (!Accepts(cp, next)) continue;
        if (characterLimit > 0 && static_cast<int>(CountCodePoints(next)) >= characterLimit) break;
        next += bytes;
    }
    // Backspace applies after this frame's typing, so "ab" with "c" typed in the same frame stays
    // "ab". The single Set below then raises at most one onValueChanged.
    if (Input::GetKeyDown(KeyCode::Backspace)) PopCodePoint(next);
    Set(std::move(next), true);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))
        DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::RemapReferences(const engine::CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(textComponent);
    map.Remap(placeholder);
}

}  // namespace ui
