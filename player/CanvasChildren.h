#pragma once
// Small reads and switches on a HUD block's children by position, as the layout places them;
// every one of them takes a missing object or index quietly.
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace hud {

inline engine::GameObject* Child(engine::GameObject* go, int i) {
    if (!go || i < 0 || i >= go->transform().ChildCount()) return nullptr;
    return &go->transform().GetChild(i)->gameObject();
}

inline ui::Text* ChildText(engine::GameObject* go, int i) {
    engine::GameObject* c = Child(go, i);
    return c ? c->GetComponent<ui::Text>() : nullptr;
}

inline void Show(engine::GameObject* go, bool on) {
    if (go && go->ActiveSelf() != on) go->SetActive(on);
}

inline bool Shown(const engine::GameObject* go) {
    return go && go->ActiveSelf();
}

}  // namespace hud
