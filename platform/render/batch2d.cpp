/*
 * Collects textured, coloured triangles on the CPU and draws them in as few calls as their order
 * allows. Begin sets the GL state for a frame, the shape methods append vertices, and End draws
 * what is left. The pending vertices share one texture and one clip, so changing either sends them
 * out first through Flush. Shapes therefore appear in the order they were added, later ones
 * blended over earlier ones.
 */
#include "platform/render/batch2d.h"

#include <cmath>
#include <cstddef>

#include "platform/render/gpu.h"

namespace render {

namespace {
// The attribute locations 0, 1 and 2 must match the pointers set in Init.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
// The vertex colour multiplies the texel, so a white texture gives the plain colour.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";
}  // namespace

// Needs the GL context to be alive still. Handles that Init never created are 0 and are skipped.
Batch2D::~Batch2D() {
    if (!gl::Ready()) return;
    if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
    if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
    if (m_Program) glDeleteProgram(m_Program);
}

bool Batch2D::Init(std::string* error) {
    m_Program = BuildProgram(kVertex, kFragment, error);
    if (!m_Program) return false;
    m_uProj = glGetUniformLocation(m_Program, "uProj");
    m_uTex = glGetUniformLocation(m_Program, "uTex");
    glGenVertexArrays(1, &m_Vao);
    // The vertex array records the attribute layout together with the buffer bound at the time, so
    // Flush need not repeat the layout. The buffer gets its storage at the first Flush.
    glBindVertexArray(m_Vao);
    glGenBuffers(1, &m_Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, r)));
    glBindVertexArray(0);
    // Room for 1024 quads of six vertices before the list has to grow.
    m_Vertices.reserve(6 * 1024);
    return true;
}

// Must come before any shape of a frame. It drops leftover vertices and sets the remembered clip
// and the scissor test to off together, so that SetClip compares against the true state. Sizes
// below 1 become 1, which keeps the projection finite.
void Batch2D::Begin(int width, int height) {
    m_Width = width > 0 ? width : 1;
    m_Height = height > 0 ? height : 1;
    m_DrawCalls = 0;
    m_Texture = 0;
    m_Clip.reset();
    m_Vertices.clear();
    glViewport(0, 0, m_Width, m_Height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_Program);
    Mat4 proj = Mat4::Ortho2D(static_cast<float>(m_Width), static_cast<float>(m_Height));
    glUniformMatrix4fv(m_uProj, 1, GL_FALSE, proj.m);
    glUniform1i(m_uTex, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Textures A, A, B, A cost three draw calls, because the order is kept; grouping shapes by texture
// saves calls.
void Batch2D::Use(GLuint texture) {
    if (texture != m_Texture) {
        Flush();
        m_Texture = texture;
    }
}

void Batch2D::Quad(GLuint texture, const engine::Vector2 p[4], const engine::Vector2 uv[4],
                   engine::Color c) {
    // Leaving before Use means an invisible shape does not split the batch.
    if (c.a <= 0) return;
    Use(texture);
    auto V = [&](int i) {
        m_Vertices.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    };
    // The corners must run around the outline: the triangles 0-1-2 and 0-2-3 share the diagonal
    // from corner 0 to corner 2.
    V(0), V(1), V(2), V(0), V(2), V(3);
}

void Batch2D::Rect(GLuint texture, engine::Rect r, engine::Color c, float u0, float v0, float u1,
                   float v1) {
    engine::Vector2 p[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // (u0, v0) belongs to the corner at (x, y) and (u1, v1) to the opposite one; swapping a pair
    // mirrors the image.
    engine::Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    Quad(texture, p, uv, c);
}

void Batch2D::Fan(GLuint texture, const engine::Vector2* p, const engine::Vector2* uv, int n,
                  engine::Color c) {
    if (c.a <= 0 || n < 3) return;
    Use(texture);
    // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4. All start at point 0, so the outline
    // should be convex; fewer than three points draw nothing.
    for (int i = 1; i + 1 < n; ++i)
        for (int k : {0, i, i + 1})
            m_Vertices.push_back({p[k].x, p[k].y, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a});
}

void Batch2D::SetClip(std::optional<engine::Rect> clip) {
    auto same = [](const std::optional<engine::Rect>& a, const std::optional<engine::Rect>& b) {
        if (a.has_value() != b.has_value()) return false;
        if (!a) return true;
        return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
    };
    if (same(clip, m_Clip)) return;
    // The pending vertices were added under the old clip and must be drawn before the scissor
    // changes. An unchanged clip returned above and costs no extra draw call.
    Flush();
    m_Clip = clip;
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        // Rounds outwards so partly covered pixels stay: x 10.5 with width 20.2 spans 10 to 31, a
        // width of 21. A negative size becomes 0, which hides everything, as glScissor rejects
        // negative ones. It counts y from the bottom, and the clip's y goes in unflipped.
        int x = static_cast<int>(std::floor(clip->x));
        int y = static_cast<int>(std::floor(clip->y));
        int w = static_cast<int>(std::ceil(clip->x + clip->width)) - x;
        int h = static_cast<int>(std::ceil(clip->y + clip->height)) - y;
        glScissor(x, y, w > 0 ? w : 0, h > 0 ? h : 0);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Batch2D::Flush() {
    if (m_Vertices.empty()) return;
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    const size_t bytes = m_Vertices.size() * sizeof(Vertex2D);
    if (bytes > m_Capacity) {
        // Taking twice the need keeps slowly growing batches from reallocating each time: 3000
        // bytes reserve 6000, and a later 5000 fits as it is.
        m_Capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Vertices.data());
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Vertices.size()));
    ++m_DrawCalls;
    m_Vertices.clear();
}

void Batch2D::End() {
    // Has to come before the scissor test goes off, or the last shapes would lose their clip.
    Flush();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    m_Clip.reset();
}

}  // namespace render
