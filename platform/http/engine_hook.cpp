// Hooks web requests into the engine: completed once a frame in the input phase (the network
// phase only runs while the multiplayer message queue does), and reset with the world.
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"

namespace http {

void EnsureEngineHook() {
    static const bool hooked = [] {
        engine::Runtime::Get().AddSystem(engine::Phase::Input, [] { Poll(); });
        engine::OnReset([] { Reset(); });
        return true;
    }();
    (void)hooked;
}

}  // namespace http
