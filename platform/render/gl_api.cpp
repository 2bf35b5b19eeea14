#include "platform/render/gl_api.h"

#include <SDL2/SDL.h>

namespace render::gl {

#define GAME_GL_DEFINE(type, name) type name = nullptr;
GAME_GL_FUNCTIONS(GAME_GL_DEFINE)
#undef GAME_GL_DEFINE

namespace {
bool g_Loaded = false;

template <class F>
struct Null;
template <class R, class... A>
struct Null<R(APIENTRY*)(A...)> {
    static R APIENTRY Call(A...) { return R(); }
};

struct Saved {
#define GAME_GL_SAVED(type, name) type name = nullptr;
    GAME_GL_FUNCTIONS(GAME_GL_SAVED)
#undef GAME_GL_SAVED
};
Saved g_Real;
bool g_Null = false;
}  // namespace

bool Load(const char** missing) {
#define GAME_GL_LOAD(type, name)                                      \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    GAME_GL_FUNCTIONS(GAME_GL_LOAD)
#undef GAME_GL_LOAD
    g_Loaded = true;
    return true;
}

bool Loaded() {
    return g_Loaded;
}

void UseNullDriver(bool on) {
    if (!g_Loaded || on == g_Null) return;
    g_Null = on;
#define GAME_GL_SWAP(type, name)  \
    if (on) {                     \
        g_Real.name = name;       \
        name = &Null<type>::Call; \
    } else {                      \
        name = g_Real.name;       \
    }
    GAME_GL_FUNCTIONS(GAME_GL_SWAP)
#undef GAME_GL_SWAP
}

}  // namespace render::gl
