#pragma once

#include <functional>
#include <utility>

#include "platform/engine/runtime.h"

// Process-wide game state put back to the values of a fresh process by every
// Runtime::Reset (a test, a new game in the same process). One per source file, at
// namespace scope:
//   const ProcessReset kReset([] { Foo::m_State = {}; });
class ProcessReset {
public:
    explicit ProcessReset(std::function<void()> reset) { engine::OnReset(std::move(reset)); }
};
