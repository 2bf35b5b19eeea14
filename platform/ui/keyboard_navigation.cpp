#include "platform/ui/keyboard_navigation.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"

namespace ui {

namespace {

using input::Input;
using input::KeyCode;

// The outline this pass added to show the focus and whose focus it shows; removed when
// the focus moves on.
engine::Ref<Outline> s_Frame;
engine::Ref<Selectable> s_Framed;

const bool kResetRegistered = [] {
    engine::OnReset([] {
        s_Frame = nullptr;
        s_Framed = nullptr;
    });
    return true;
}();

bool Reachable(Selectable& s) {
    if (!s.IsInteractable()) return false;
    auto* rt = s.gameObject().GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    if (!canvas || canvas->renderMode == RenderMode::WorldSpace) return false;
    engine::GameObject* hit = EventSystem::Get().Raycast(rt->ScreenCenter());
    return hit && hit->transform().IsChildOf(s.transform());
}

Selectable* Focused() {
    engine::GameObject* go = EventSystem::Get().currentSelectedGameObject();
    return go ? go->GetComponent<Selectable>() : nullptr;
}

void Frame(Selectable* target) {
    if (Outline* old = s_Frame.Get()) engine::Object::Destroy(old);
    s_Frame = nullptr;
    s_Framed = target;
    Graphic* g = target ? target->targetGraphic() : nullptr;
    if (!g || g->gameObject().GetComponent<Outline>()) return;
    auto* frame = g->gameObject().AddComponent<Outline>();
    frame->effectColor = KeyboardNavigation::kFrameColor;
    frame->effectDistance = {4, 4};
    frame->useGraphicAlpha = false;
    s_Frame = frame;
}

void Move(int step) {
    std::vector<Selectable*> order = KeyboardNavigation::Reachable();
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), Focused());
    int index;
    if (at == order.end())
        index = step > 0 ? 0 : static_cast<int>(order.size()) - 1;
    else
        index = (static_cast<int>(at - order.begin()) + step + static_cast<int>(order.size())) %
                static_cast<int>(order.size());
    KeyboardNavigation::Focus(order[index]);
}

void Press(Selectable& s) {
    if (!Reachable(s)) return;
    if (auto* button = dynamic_cast<Button*>(&s)) {
        button->onClick.Invoke();
    } else if (auto* toggle = dynamic_cast<Toggle*>(&s)) {
        toggle->SetIsOn(!toggle->isOn());
    }
}

}  // namespace

std::vector<Selectable*> KeyboardNavigation::Reachable() {
    std::vector<Selectable*> out;
    for (Selectable* s : engine::Object::FindObjectsOfType<Selectable>())
        if (ui::Reachable(*s)) out.push_back(s);
    // Reading order; rows within a few pixels of each other count as one line.
    auto key = [](Selectable* s) {
        engine::Vector2 c = s->gameObject().GetComponent<RectTransform>()->ScreenCenter();
        return std::pair{-std::round(c.y / 8.0f), c.x};
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](Selectable* a, Selectable* b) { return key(a) < key(b); });
    return out;
}

void KeyboardNavigation::Focus(Selectable* target) {
    EventSystem::Get().SetSelectedGameObject(target ? &target->gameObject() : nullptr);
    Frame(target);
}

void KeyboardNavigation::Process() {
    Selectable* focused = Focused();
    // A focus that became unreachable (its panel closed or got covered) is dropped; one the
    // pointer moved is not framed.
    if (focused && !ui::Reachable(*focused)) {
        Focus(nullptr);
        focused = nullptr;
    } else if (s_Framed.Get() != focused) {
        Frame(nullptr);
    }
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    if (Input::GetKeyDown(KeyCode::Tab)) {
        Move(shift ? -1 : 1);
        return;
    }
    auto* field = focused ? dynamic_cast<InputField*>(focused) : nullptr;
    if (field && field->isFocused()) return;
    // Keys act only on a focus Tab gave: the arrows also walk and Space jumps in a match,
    // so neither starts anything on a button the pointer last pressed.
    if (!focused || s_Framed.Get() != focused) return;
    if (Input::GetKeyDown(KeyCode::DownArrow)) Move(1);
    if (Input::GetKeyDown(KeyCode::UpArrow)) Move(-1);
    focused = Focused();
    if (!focused) return;
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))
        Press(*focused);
    if (auto* slider = dynamic_cast<Slider*>(focused)) {
        const float step = (slider->maxValue() - slider->minValue()) / 20.0f;
        if (Input::GetKeyDown(KeyCode::LeftArrow)) slider->SetValue(slider->value() - step);
        if (Input::GetKeyDown(KeyCode::RightArrow)) slider->SetValue(slider->value() + step);
    }
}

}  // namespace ui
