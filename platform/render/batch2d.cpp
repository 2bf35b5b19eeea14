#include "platform/render/batch2d.h"

#include <cmath>
#include <cstddef>

#include "platform/render/gpu.h"

namespace render {

namespace {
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
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";
}  // namespace

Batch2D::~Batch2D() {
    if (!gl::Loaded()) return;
    if (m_Vbo) gl::DeleteBuffers(1, &m_Vbo);
    if (m_Vao) gl::DeleteVertexArrays(1, &m_Vao);
    if (m_Program) gl::DeleteProgram(m_Program);
}

bool Batch2D::Init(std::string* error) {
    m_Program = BuildProgram(kVertex, kFragment, error);
    if (!m_Program) return false;
    m_uProj = gl::GetUniformLocation(m_Program, "uProj");
    m_uTex = gl::GetUniformLocation(m_Program, "uTex");
    gl::GenVertexArrays(1, &m_Vao);
    gl::BindVertexArray(m_Vao);
    gl::GenBuffers(1, &m_Vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                            reinterpret_cast<void*>(offsetof(Vertex2D, r)));
    gl::BindVertexArray(0);
    m_Vertices.reserve(6 * 1024);
    return true;
}

void Batch2D::Begin(int width, int height) {
    m_Width = width > 0 ? width : 1;
    m_Height = height > 0 ? height : 1;
    m_DrawCalls = 0;
    m_Texture = 0;
    m_Clip.reset();
    m_Vertices.clear();
    gl::Viewport(0, 0, m_Width, m_Height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(m_Program);
    Mat4 proj = Mat4::Ortho2D(static_cast<float>(m_Width), static_cast<float>(m_Height));
    gl::UniformMatrix4fv(m_uProj, 1, GL_FALSE, proj.m);
    gl::Uniform1i(m_uTex, 0);
    gl::ActiveTexture(GL_TEXTURE0);
}

void Batch2D::Use(GLuint texture) {
    if (texture != m_Texture) {
        Flush();
        m_Texture = texture;
    }
}

void Batch2D::Quad(GLuint texture, const engine::Vector2 p[4], const engine::Vector2 uv[4],
                   engine::Color c) {
    if (c.a <= 0) return;
    Use(texture);
    auto V = [&](int i) {
        m_Vertices.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    };
    V(0), V(1), V(2), V(0), V(2), V(3);
}

void Batch2D::Rect(GLuint texture, engine::Rect r, engine::Color c, float u0, float v0, float u1,
                   float v1) {
    engine::Vector2 p[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    engine::Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    Quad(texture, p, uv, c);
}

void Batch2D::Fan(GLuint texture, const engine::Vector2* p, const engine::Vector2* uv, int n,
                  engine::Color c) {
    if (c.a <= 0 || n < 3) return;
    Use(texture);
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
    Flush();
    m_Clip = clip;
    if (clip) {
        gl::Enable(GL_SCISSOR_TEST);
        int x = static_cast<int>(std::floor(clip->x));
        int y = static_cast<int>(std::floor(clip->y));
        int w = static_cast<int>(std::ceil(clip->x + clip->width)) - x;
        int h = static_cast<int>(std::ceil(clip->y + clip->height)) - y;
        gl::Scissor(x, y, w > 0 ? w : 0, h > 0 ? h : 0);
    } else {
        gl::Disable(GL_SCISSOR_TEST);
    }
}

void Batch2D::Flush() {
    if (m_Vertices.empty()) return;
    gl::BindVertexArray(m_Vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    const size_t bytes = m_Vertices.size() * sizeof(Vertex2D);
    if (bytes > m_Capacity) {
        m_Capacity = bytes * 2;
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Capacity), nullptr,
                       GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Vertices.data());
    gl::BindTexture(GL_TEXTURE_2D, m_Texture);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Vertices.size()));
    ++m_DrawCalls;
    m_Vertices.clear();
}

void Batch2D::End() {
    Flush();
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindVertexArray(0);
    m_Clip.reset();
}

}  // namespace render
