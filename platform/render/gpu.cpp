#include "platform/render/gpu.h"

#include <cstddef>

#include "platform/render/procedural.h"

namespace render {

namespace {
GLuint Compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &source, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = log;
        gl::DeleteShader(s);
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
        gl::DeleteShader(v);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::BindAttribLocation(p, 0, "aPos");
    gl::BindAttribLocation(p, 1, "aNormal");
    gl::BindAttribLocation(p, 2, "aUv");
    gl::LinkProgram(p);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

GpuMesh UploadMesh(const MeshData& data) {
    GpuMesh m;
    gl::GenVertexArrays(1, &m.vao);
    gl::BindVertexArray(m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::GenBuffers(1, &m.ebo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(offsetof(Vertex, px)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(offsetof(Vertex, nx)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(offsetof(Vertex, u)));
    gl::BindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    return m;
}

void FreeMesh(GpuMesh& m) {
    if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
    if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
    if (m.ebo) gl::DeleteBuffers(1, &m.ebo);
    m = {};
}

GLuint UploadTexture(const Image& image, bool nearest) {
    GLuint t = 0;
    gl::GenTextures(1, &t);
    gl::BindTexture(GL_TEXTURE_2D, t);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image.rgba.data());
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

TextureCache::~TextureCache() {
    if (gl::Loaded()) Clear();
}

void TextureCache::Clear() {
    for (auto& [name, e] : m_Textures)
        if (e.owned && e.id) gl::DeleteTextures(1, &e.id);
    m_Textures.clear();
    if (m_White) gl::DeleteTextures(1, &m_White);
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

void TextureCache::SetExternal(const std::string& name, GLuint texture) {
    auto it = m_Textures.find(name);
    if (it != m_Textures.end() && it->second.owned && it->second.id)
        gl::DeleteTextures(1, &it->second.id);
    m_Textures[name] = {texture, false};
}

}  // namespace render
