#include "core/SampleButton.h"

void SampleButton::ButtonClicked() {
    engine::Log::Info("Button Clicked");
}

void SampleButton::BindMethods(engine::MethodTable& table) {
    // Bound through the base, so a row's own override answers to the name.
    table.Add("ButtonClicked", &SampleButton::ButtonClicked);
}
