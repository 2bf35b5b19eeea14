/*
 * Accepts or rejects the current context, and can swap the renderer's GL calls for stubs. libepoxy
 * exposes each gl function as a global function pointer, so overwriting those pointers reaches
 * every caller without a change on their side. One macro list drives both the saved pointers and
 * the swap, which keeps the two in step. The swap does nothing until Init has succeeded.
 */
#include "platform/render/gl_api.h"

namespace render::gl {

namespace {
// Set by the first successful Init and not cleared afterwards.
bool g_Ready = false;
bool g_Null = false;

// Every entry point the renderer calls: the do-nothing driver replaces exactly these.
#define GAME_GL_USED(X)        \
    X(Viewport)                \
    X(ClearColor)              \
    X(Clear)                   \
    X(Enable)                  \
    X(Disable)                 \
    X(BlendFunc)               \
    X(DepthFunc)               \
    X(DepthMask)               \
    X(Scissor)                 \
    X(GetError)                \
    X(GetString)               \
    X(GetIntegerv)             \
    X(ReadPixels)              \
    X(PixelStorei)             \
    X(ReadBuffer)              \
    X(Finish)                  \
    X(GenTextures)             \
    X(DeleteTextures)          \
    X(BindTexture)             \
    X(TexImage2D)              \
    X(TexParameteri)           \
    X(GenerateMipmap)          \
    X(ActiveTexture)           \
    X(GenBuffers)              \
    X(DeleteBuffers)           \
    X(BindBuffer)              \
    X(BufferData)              \
    X(BufferSubData)           \
    X(GenVertexArrays)         \
    X(DeleteVertexArrays)      \
    X(BindVertexArray)         \
    X(EnableVertexAttribArray) \
    X(VertexAttribPointer)     \
    X(DrawArrays)              \
    X(DrawElements)            \
    X(CreateShader)            \
    X(ShaderSource)            \
    X(CompileShader)           \
    X(GetShaderiv)             \
    X(GetShaderInfoLog)        \
    X(DeleteShader)            \
    X(CreateProgram)           \
    X(AttachShader)            \
    X(BindAttribLocation)      \
    X(LinkProgram)             \
    X(GetProgramiv)            \
    X(GetProgramInfoLog)       \
    X(DeleteProgram)           \
    X(UseProgram)              \
    X(GetUniformLocation)      \
    X(Uniform1i)               \
    X(Uniform1f)               \
    X(Uniform2f)               \
    X(Uniform3f)               \
    X(Uniform4f)               \
    X(Uniform3fv)              \
    X(Uniform4fv)              \
    X(UniformMatrix3fv)        \
    X(UniformMatrix4fv)        \
    X(GenFramebuffers)         \
    X(DeleteFramebuffers)      \
    X(BindFramebuffer)         \
    X(FramebufferTexture2D)    \
    X(GenRenderbuffers)        \
    X(DeleteRenderbuffers)     \
    X(BindRenderbuffer)        \
    X(RenderbufferStorage)     \
    X(FramebufferRenderbuffer) \
    X(CheckFramebufferStatus)

template <class F>
struct Null;
// Takes the pointer type apart to give the stub the same signature and calling convention as the
// function it replaces.
template <class R, class... A>
struct Null<R(EPOXY_CALLSPEC*)(A...)> {
    // Returns a zero value: glGetError reports no error and glGetString gives null. Output
    // parameters stay untouched, so glGenTextures writes no id and shader status checks read as
    // failed; create GL objects before switching to the stubs.
    static R EPOXY_CALLSPEC Call(A...) { return R(); }
};

struct Saved {
#define GAME_GL_SAVED(name) decltype(epoxy_gl##name) name = nullptr;
    GAME_GL_USED(GAME_GL_SAVED)
#undef GAME_GL_SAVED
};
// Filled on each switch to the stubs; the pointers are null before the first.
Saved g_Real;
}  // namespace

bool Init(std::string* error) {
    // epoxy gives the version as ten times the major number plus the minor, so 3.2 arrives as 32
    // and is refused.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        if (error) {
            const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            *error = std::string("OpenGL 3.3 is needed, the context has ") +
                     (version ? version : "no version");
        }
        return false;
    }
    g_Ready = true;
    return true;
}

bool Ready() {
    return g_Ready;
}

void UseNullDriver(bool on) {
    // A repeated request must stop here: a second switch on would save the stubs as the real
    // functions, and switching off first would install null pointers.
    if (!g_Ready || on == g_Null) return;
    g_Null = on;
#define GAME_GL_SWAP(name)                                      \
    if (on) {                                                   \
        g_Real.name = epoxy_gl##name;                           \
        epoxy_gl##name = &Null<decltype(epoxy_gl##name)>::Call; \
    } else {                                                    \
        epoxy_gl##name = g_Real.name;                           \
    }
    GAME_GL_USED(GAME_GL_SWAP)
#undef GAME_GL_SWAP
}

}  // namespace render::gl
