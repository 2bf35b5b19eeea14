/*
 * Keeps a chosen option index in step with its caption and builds the pop-up list on demand.
 * Opening creates a separate root object with a canvas, a blocker and one button per option; a
 * row's click goes through SetValue and then Hide, which destroys that object. The reference to
 * the list root is the only open or closed state, so it is set when building ends and cleared on
 * closing.
 */
#include "platform/ui/dropdown.h"

#include "platform/engine/clone_map.h"
#include "platform/ui/canvas.h"

namespace ui {

void Dropdown::SetValue(int v) {
    Set(v, true);
}

void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

// Clamps to the last option, so with three options 7 becomes 2; with no options the value is 0.
// The value is stored before the event fires, so listeners already read the new one. The caption
// is redrawn even when the index stays the same, since the option behind it may have changed.
void Dropdown::Set(int v, bool notify) {
    int last = static_cast<int>(options.size()) - 1;
    v = last < 0 ? 0 : engine::Mathf::Clamp(v, 0, last);
    bool changed = v != m_Value;
    m_Value = v;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, ""});
    RefreshShownValue();
}

// Resets the index to 0 without raising onValueChanged, even if another option was chosen.
void Dropdown::ClearOptions() {
    options.clear();
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const OptionData* o =
        m_Value >= 0 && m_Value < static_cast<int>(options.size()) ? &options[m_Value] : nullptr;
    if (Text* t = captionText.Get()) t->text = o ? o->text : "";
    if (Image* i = captionImage.Get()) {
        i->sprite = o ? o->image : "";
        i->SetEnabled(o && !o->image.empty());
    }
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    Canvas* home = rt->RootCanvas();

    engine::GameObject* root = engine::GameObject::Create("Dropdown List");
    root->SetLayer(gameObject().Layer());
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 30000;  // above every other canvas
    if (home) {
        canvas->referenceResolution = home->referenceResolution;
        canvas->matchWidthOrHeight = home->matchWidthOrHeight;
        canvas->scaleFactor = home->scaleFactor;
    }
    // Must follow the copying of the scale settings above, since rows are sized in the same units
    // as the dropdown's own canvas.
    float s = canvas->ScaleFactor();
    engine::Vector2 screen{static_cast<float>(engine::Application::ScreenWidth()),
                           static_cast<float>(engine::Application::ScreenHeight())};
    // Turns screen pixels into canvas units measured from the screen centre: on an 800 by 600
    // screen at scale 2, (800, 600) becomes (200, 150).
    auto toCanvas = [&](engine::Vector2 p) { return (p - screen / 2) / s; };

    // The listeners look the dropdown up at click time instead of holding a raw pointer, because
    // the list is not part of its subtree.
    engine::Ref<Dropdown> self(this);
    // A click anywhere else closes the list.
    auto* blocker = engine::GameObject::Create("Blocker");
    // Being the first child, the blocker is drawn under the rows and hit after them; added later,
    // it would take their clicks.
    blocker->transform().SetParent(&root->transform(), false);
    blocker->AddComponent<RectTransform>()->Stretch();
    blocker->AddComponent<Image>()->color = engine::Color::clear();
    blocker->AddComponent<Button>()->onClick.AddPersistentListener([self] {
        if (Dropdown* d = self.Get()) d->Hide();
    });

    engine::Rect box = rt->ScreenRect();
    engine::Vector2 topLeft = toCanvas({box.x, box.y});  // the list hangs below the box
    float width = box.width / s;
    // At scale 1 on a 600 pixel high screen the bottom is at -300. Five rows of 30 hung from -200
    // would reach -350, so the list is moved to end on the box's top edge instead.
    float total = itemHeight * static_cast<float>(options.size());
    if (topLeft.y - total < -screen.y / s / 2)  // no room below: open upwards
        topLeft = toCanvas({box.x, box.y + box.height}) + engine::Vector2{0, total};
    int fontSize = captionText ? captionText->fontSize : 14;
    for (size_t i = 0; i < options.size(); ++i) {
        auto* item =
            engine::GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text);
        item->transform().SetParent(&root->transform(), false);
        auto* irt = item->AddComponent<RectTransform>();
        irt->pivot = {0, 1};
        irt->sizeDelta = {width, itemHeight};
        irt->SetAnchoredPosition(topLeft - engine::Vector2{0, itemHeight * static_cast<float>(i)});
        item->AddComponent<Image>()->color = static_cast<int>(i) == m_Value
                                                 ? engine::Color(0.85f, 0.85f, 0.85f, 1)
                                                 : engine::Color::white();
        int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddPersistentListener([self, index] {
            if (Dropdown* d = self.Get()) {
                d->SetValue(index);
                d->Hide();
            }
        });
        auto* label = engine::GameObject::Create("Item Label");
        label->transform().SetParent(&item->transform(), false);
        label->AddComponent<RectTransform>()->Stretch(10, 0, 10, 0);
        auto* text = label->AddComponent<Text>();
        text->text = options[i].text;
        text->fontSize = fontSize;
        text->alignment = TextAnchor::MiddleLeft;
        // The label covers its row, so it is left out of hit testing and the row itself receives
        // the pointer.
        text->raycastTarget = false;
    }
    m_List = root;
}

void Dropdown::Hide() {
    if (engine::GameObject* list = m_List.Get()) engine::Object::Destroy(list);
    m_List = {};
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

// The list lives under its own root, so switching the dropdown off would leave it on screen unless
// it is closed here.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

// Only the caption references need remapping, because a copy does not take over the shown list.
void Dropdown::RemapReferences(const engine::CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(captionText);
    map.Remap(captionImage);
}

}  // namespace ui
