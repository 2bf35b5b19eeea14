#pragma once
// OpenGL through libepoxy, which resolves every entry point on first use from the current
// context. The renderer calls gl* directly; this adds the "is there a usable context" flag
// and the benchmark's do-nothing driver.
#include <epoxy/gl.h>

#include <string>

namespace render::gl {

// Checks the current context is desktop OpenGL 3.3 or later; false with the reason in
// *error. Until it succeeds, Ready() is false and nothing may call GL.
bool Init(std::string* error);
bool Ready();
// Swaps the renderer's entry points for ones that do nothing (and back), so a benchmark
// can time the client's own work apart from the driver's. Only after a successful Init.
void UseNullDriver(bool on);

}  // namespace render::gl
