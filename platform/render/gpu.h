#pragma once
// Thin GL object helpers shared by the 3D and UI passes. All need a current GL context.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/render/gl_api.h"
#include "platform/render/mesh_data.h"
#include "platform/render/png.h"

namespace render {

// Compiles and links; 0 with the log in *error on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};
GpuMesh UploadMesh(const MeshData& data);
void FreeMesh(GpuMesh& mesh);

// RGBA, rows top to bottom; linear filtering, clamped.
GLuint UploadTexture(const Image& image, bool nearest = false);

// Textures by name, made on first use (flags, name colours) or registered by the
// client (render targets).
class TextureCache {
public:
    ~TextureCache();
    void Clear();
    GLuint White();
    GLuint Get(const std::string& name);
    // A texture the cache does not own (a camera target); replaces any made one.
    void SetExternal(const std::string& name, GLuint texture);
    size_t Size() const { return m_Textures.size(); }

private:
    struct Entry {
        GLuint id = 0;
        bool owned = true;
    };
    std::unordered_map<std::string, Entry> m_Textures;
    GLuint m_White = 0;
};

}  // namespace render
