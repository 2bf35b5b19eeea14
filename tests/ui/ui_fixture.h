#pragma once
// Builds small UI trees for the tests: a screen canvas and widgets under it.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

struct UiTest : ::testing::Test {
    TestWorld world;

    void SetUp() override { engine::Application::SetScreenSize(800, 600); }

    engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<ui::Canvas>()->sortingOrder = order;
        return go;
    }

    // A centred-anchor widget with an Image (so it can be hit) at a canvas position.
    engine::GameObject* MakeBox(engine::GameObject* parent, const std::string& name,
                                engine::Vector2 pos, engine::Vector2 size) {
        auto* go = engine::GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        auto* rt = go->AddComponent<ui::RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        go->AddComponent<ui::Image>();
        return go;
    }

    template <class T>
    T* MakeWidget(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {},
                  engine::Vector2 size = {160, 30}) {
        return MakeBox(parent, name, pos, size)->AddComponent<T>();
    }
};
