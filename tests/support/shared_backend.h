#pragma once
// One window and GL context shared by the screen tests of a process; null without a display.
#include "platform/render/backend.h"

namespace testsupport {

inline render::Backend* SharedBackend() {
    static render::Backend* backend = [] {
        auto* b = new render::Backend();
        render::RunOptions o;
        o.vsync = false;
        if (b->Init(o)) return b;
        delete b;
        return static_cast<render::Backend*>(nullptr);
    }();
    return backend;
}

}  // namespace testsupport
