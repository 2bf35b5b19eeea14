/*
 * Adds one dot per repeating call and empties the label once three are shown, so the text runs 1,
 * 2, 3, 1 dots.
 */
#include "menus/Loading.h"

void Loading::BindMethods(engine::MethodTable& table) {
    table.Add("Animate", &Loading::Animate);
}

void Loading::Start() {
    m_Text = gameObject().GetComponent<ui::Text>();
    InvokeRepeating("Animate", kPeriod, kPeriod);
}

void Loading::Animate() {
    ui::Text* text = m_Text.Get();
    if (!text) return;
    if (m_Count == 3) {
        text->text.clear();
        m_Count = 0;
    }
    ++m_Count;
    text->text += ".";
}
