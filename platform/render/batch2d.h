#pragma once
// Screen-space quads and triangles in pixels from the bottom-left, batched until the
// texture or the clip rect changes. Needs a current GL 3.3 context.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/gl_api.h"

namespace render {

struct Vertex2D {
    float x, y, u, v, r, g, b, a;
};

class Batch2D {
public:
    Batch2D() = default;
    ~Batch2D();
    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    bool Init(std::string* error);
    void Begin(int width, int height);
    // Corners in order bottom-left, top-left, top-right, bottom-right; uv likewise.
    void Quad(GLuint texture, const engine::Vector2 pos[4], const engine::Vector2 uv[4],
              engine::Color color);
    // An axis-aligned rect with uv (u0, v0) at its bottom-left and (u1, v1) at its top-right.
    void Rect(GLuint texture, engine::Rect r, engine::Color color, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1);
    // A fan of triangles around pos[0] (radial fills).
    void Fan(GLuint texture, const engine::Vector2* pos, const engine::Vector2* uv, int count,
             engine::Color color);
    // Screen-space clip; nullopt for none.
    void SetClip(std::optional<engine::Rect> clip);
    void Flush();
    void End();
    int DrawCalls() const { return m_DrawCalls; }

private:
    void Use(GLuint texture);
    GLuint m_Program = 0, m_Vao = 0, m_Vbo = 0;
    GLint m_uProj = -1, m_uTex = -1;
    GLuint m_Texture = 0;
    std::optional<engine::Rect> m_Clip;
    std::vector<Vertex2D> m_Vertices;
    size_t m_Capacity = 0;
    int m_Width = 1, m_Height = 1;
    int m_DrawCalls = 0;
};

}  // namespace render
