#include "platform/render/mesh_data.h"

#include <cmath>

namespace render {

using engine::Vector3;
using engine::Mathf::PI;

namespace {
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a.x, a.y, a.z, n.x, n.y, n.z, 0, 0});
    m.vertices.push_back({b.x, b.y, b.z, n.x, n.y, n.z, 1, 0});
    m.vertices.push_back({c.x, c.y, c.z, n.x, n.y, n.z, 1, 1});
    m.vertices.push_back({d.x, d.y, d.z, n.x, n.y, n.z, 0, 1});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution around y from a profile of (radius, y) points, top to bottom.
void AddRevolution(MeshData& m, const std::vector<std::pair<float, float>>& profile,
                   const std::vector<Vector3>& normals, int slices) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r) {
        for (int s = 0; s <= slices; ++s) {
            float a = 2 * PI * static_cast<float>(s) / static_cast<float>(slices);
            float ca = std::cos(a), sa = std::sin(a);
            auto [rad, y] = profile[static_cast<size_t>(r)];
            Vector3 n = normals[static_cast<size_t>(r)];
            Vector3 nn{n.x * ca, n.y, n.x * sa};
            m.vertices.push_back({rad * ca, y, rad * sa, nn.x, nn.y, nn.z,
                                  static_cast<float>(s) / static_cast<float>(slices),
                                  1 - static_cast<float>(r) / static_cast<float>(rows - 1)});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(slices + 1);
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < slices; ++s) {
            uint32_t i0 = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            uint32_t i1 = i0 + stride;
            m.indices.insert(m.indices.end(), {i0, i1, i0 + 1, i0 + 1, i1, i1 + 1});
        }
}

void AddDisc(MeshData& m, float y, float radius, float ny, int slices) {
    uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
    for (int s = 0; s <= slices; ++s) {
        float a = 2 * PI * static_cast<float>(s) / static_cast<float>(slices);
        m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a), 0, ny, 0,
                              0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < slices; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(s),
                                           centre + 2 + static_cast<uint32_t>(s)});
}
}  // namespace

MeshData MakeBox() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
    AddQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    AddQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    AddQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    return m;
}

MeshData MakeSphere(int slices, int stacks) {
    std::vector<std::pair<float, float>> profile;
    std::vector<Vector3> normals;
    for (int i = 0; i <= stacks; ++i) {
        float phi = PI * static_cast<float>(i) / static_cast<float>(stacks);
        float r = std::sin(phi), y = std::cos(phi);
        profile.push_back({0.5f * r, 0.5f * y});
        normals.push_back({r, y, 0});
    }
    MeshData m;
    AddRevolution(m, profile, normals, slices);
    return m;
}

MeshData MakeCapsule(float heightOverWidth, int slices, int capStacks) {
    float total = heightOverWidth < 1 ? 1 : heightOverWidth;
    // Built with diameter 1 and height `total`, then squeezed to height 1 on y; the
    // renderer's size stretches it back.
    const float half = total / 2 - 0.5f;
    std::vector<std::pair<float, float>> profile;
    std::vector<Vector3> normals;
    // A quarter turn of a circle of diameter 1 around the given centre height.
    auto addCap = [&](float phiStart, float centre) {
        for (int i = 0; i <= capStacks; ++i) {
            float phi =
                phiStart + 0.5f * PI * static_cast<float>(i) / static_cast<float>(capStacks);
            profile.push_back({0.5f * std::sin(phi), (centre + 0.5f * std::cos(phi)) / total});
            normals.push_back({std::sin(phi), std::cos(phi), 0});
        }
    };
    addCap(0, half);
    addCap(0.5f * PI, -half);
    MeshData m;
    AddRevolution(m, profile, normals, slices);
    return m;
}

MeshData MakeCylinder(int slices) {
    MeshData m;
    AddRevolution(m, {{0.5f, 0.5f}, {0.5f, -0.5f}}, {{1, 0, 0}, {1, 0, 0}}, slices);
    AddDisc(m, 0.5f, 0.5f, 1, slices);
    AddDisc(m, -0.5f, 0.5f, -1, slices);
    return m;
}

MeshData MakePlane() {
    MeshData m;
    AddQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return m;
}

MeshData MakeQuad() {
    MeshData m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return m;
}

MeshData MakeTriangles(const std::vector<Vector3>& v, const std::vector<unsigned>& idx) {
    MeshData m;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        Vector3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a);
        float len = n.Magnitude();
        n = len > 0 ? n / len : Vector3{0, 1, 0};
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (Vector3 p : {a, b, c}) m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, p.x, p.z});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    return m;
}

MeshData MakeSmoothTriangles(const std::vector<Vector3>& v, const std::vector<Vector3>& n,
                             const std::vector<unsigned>& idx) {
    MeshData m;
    if (n.size() != v.size()) return MakeTriangles(v, idx);
    for (size_t i = 0; i < v.size(); ++i)
        m.vertices.push_back({v[i].x, v[i].y, v[i].z, n[i].x, n[i].y, n[i].z, v[i].x, v[i].z});
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        m.indices.insert(m.indices.end(), {idx[i], idx[i + 1], idx[i + 2]});
    }
    return m;
}

Mat4 Mat4::Translate(Vector3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Scale(Vector3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::Rotate(engine::Quaternion q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovY * 0.5f * engine::Mathf::Deg2Rad);
    Mat4 r;
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (f - n);
    r.m[11] = 1;
    r.m[14] = -2 * f * n / (f - n);
    r.m[15] = 0;
    return r;
}

Mat4 Mat4::Orthographic(float halfHeight, float aspect, float n, float f) {
    Mat4 r;
    r.m[0] = 1 / (halfHeight * aspect);
    r.m[5] = 1 / halfHeight;
    r.m[10] = 2 / (f - n);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::Ortho2D(float w, float h) {
    Mat4 r;
    r.m[0] = 2 / w;
    r.m[5] = 2 / h;
    r.m[10] = -1;
    r.m[12] = -1;
    r.m[13] = -1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    return {x, y, z};
}

float Mat4::TransformW(Vector3 p) const {
    return m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
}

Mat4 WorldMatrix(Vector3 position, engine::Quaternion rotation, Vector3 scale) {
    return Mat4::Translate(position) * Mat4::Rotate(rotation) * Mat4::Scale(scale);
}

Mat4 ViewMatrix(Vector3 position, engine::Quaternion rotation) {
    Mat4 r = Mat4::Rotate(rotation);
    // The inverse of a rotation is its transpose.
    Mat4 t;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) t.m[c * 4 + row] = r.m[row * 4 + c];
    return t * Mat4::Translate(-position);
}

}  // namespace render
