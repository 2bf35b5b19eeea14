/*
 * Rebuilds a list of draw commands by calling OnGUI on the registered behaviours in each
 * LateUpdate pass. Constructors register a behaviour and the destructor removes it; the first
 * construction also hooks the pass into the runtime. GUI calls append to the shared Pass, stamping
 * each command with the colour current at that moment.
 */
#include "platform/ui/gui.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace ui {
namespace {

struct Pass {
    std::vector<GuiCommand> commands;
    std::vector<GuiBehaviour*> behaviours;  // creation order
    engine::Color color = engine::Color::white();
};

Pass& P() {
    return engine::Runtime::Shared<Pass>();
}

void RunPass() {
    Pass& p = P();
    p.commands.clear();
    p.color = engine::Color::white();
    auto list = p.behaviours;  // OnGUI may create or destroy behaviours
    for (GuiBehaviour* b : list) {
        // An earlier OnGUI may have deleted b, so its pointer is looked up in the live list before
        // it is dereferenced. Behaviours created during the pass are not in the copy and first
        // draw in the next one.
        if (std::find(p.behaviours.begin(), p.behaviours.end(), b) == p.behaviours.end()) continue;
        if (b->IsDestroyed() || !b->IsActiveAndEnabled()) continue;
        try {
            b->OnGUI();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("OnGUI failed: ") + e.what());
        }
    }
}

void Hook() {
    static const bool hooked = [] {
        engine::Runtime::Get().AddSystem(engine::Phase::LateUpdate, RunPass);
        // Behaviours stay listed across a reset; each leaves through its own destructor.
        engine::OnReset([] {
            P().commands.clear();
            P().color = engine::Color::white();
        });
        return true;
    }();
    (void)hooked;
}

}  // namespace

GuiBehaviour::GuiBehaviour() {
    Hook();
    P().behaviours.push_back(this);
}

GuiBehaviour::GuiBehaviour(const GuiBehaviour& other) : Component(other) {
    Hook();
    P().behaviours.push_back(this);
}

GuiBehaviour::~GuiBehaviour() {
    std::erase(P().behaviours, this);
}

void GUI::DrawTexture(engine::Rect position, std::string_view texture) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Texture;
    c.rect = position;
    c.texture = std::string(texture);
    c.color = P().color;
    P().commands.push_back(std::move(c));
}

void GUI::Label(engine::Rect position, std::string_view text, const GUIStyle& style) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Label;
    c.rect = position;
    c.text = std::string(text);
    c.style = style;
    c.color = P().color;
    P().commands.push_back(std::move(c));
}

engine::Color GUI::GetColor() {
    return P().color;
}

void GUI::SetColor(engine::Color c) {
    P().color = c;
}

const std::vector<GuiCommand>& GUI::Commands() {
    return P().commands;
}

}  // namespace ui
