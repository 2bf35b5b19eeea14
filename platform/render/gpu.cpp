/*
 * Builds shader programs and moves meshes and images into GL objects, with a cache that hands out
 * textures by name. BuildProgram and UploadMesh share a fixed attribute layout, so any program
 * built here can draw any mesh uploaded here. The cache creates a texture on first request and
 * tracks which ids it must delete itself. Everything here needs a current context, and uploads
 * change its texture and buffer bindings.
 */
#include "platform/render/gpu.h"

#include <cstddef>

#include "platform/render/procedural.h"

namespace render {

namespace {
// Returns 0 on failure, which GL never uses as a shader name, with the compiler's log in error if
// the caller passed one.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Locations take effect only at linking, so they are bound first. They must match attributes
    // 0, 1 and 2 in UploadMesh.
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes away with the program, so this
    // covers both the linked and the failed case.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GpuMesh UploadMesh(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    // The vertex array has to be bound before the rest, as it records the attribute layout and the
    // index buffer binding.
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return m;
}

void FreeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    // Zeroed handles make a second call harmless.
    m = {};
}

GLuint UploadTexture(const Image& image, bool nearest) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    // There is a single mip level, and GL's default minifying filter expects a full chain, so
    // leaving this unset would make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

TextureCache::~TextureCache() {
    // Ready tells only that Init once succeeded, so the cache still has to go before its context
    // does.
    if (gl::Ready()) Clear();
}

void TextureCache::Clear() {
    // External textures are forgotten but not deleted; ids handed out earlier for owned ones
    // become invalid.
    for (auto& [name, e] : m_Textures)
        if (e.owned && e.id) glDeleteTextures(1, &e.id);
    m_Textures.clear();
    if (m_White) glDeleteTextures(1, &m_White);
    m_White = 0;
}

GLuint TextureCache::White() {
    if (!m_White) {
        Image w;
        w.width = w.height = 1;
        w.rgba = {255, 255, 255, 255};
        m_White = UploadTexture(w, true);
    }
    return m_White;
}

// A first request uploads and so rebinds GL_TEXTURE_2D on the active unit, while a cached one
// leaves it alone. Fetch the id before binding textures for a draw.
GLuint TextureCache::Get(const std::string& name) {
    if (name.empty()) return White();
    auto it = m_Textures.find(name);
    if (it != m_Textures.end()) return it->second.id;
    Image img = MakeNamedTexture(name);
    // Flags keep their crisp stripes.
    GLuint id = UploadTexture(img, FlagId(name).has_value());
    m_Textures[name] = {id, true};
    return id;
}

// Replacing a texture the cache made deletes it, while an earlier external one is left to its
// owner. The caller must keep the new texture alive as long as Get can return it.
void TextureCache::SetExternal(const std::string& name, GLuint texture) {
    auto it = m_Textures.find(name);
    if (it != m_Textures.end() && it->second.owned && it->second.id)
        glDeleteTextures(1, &it->second.id);
    m_Textures[name] = {texture, false};
}

}  // namespace render
