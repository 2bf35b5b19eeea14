/*
 * Turns a stack of elliptical cross-sections into one closed triangle mesh, written straight into
 * a renderer. Ring corners come first in the vertex list, then the two cap centres, and the faces
 * index into that order. Normals come last, from the finished faces, so the winding decides which
 * way they point.
 */
#include "platform/render/body_mesh.h"

#include <cmath>

namespace render {

using engine::Vector3;

void MakeLathe(engine::Renderer& r, const std::vector<BodyRing>& rings, int segments) {
    r.shape = engine::MeshShape::Mesh;
    r.vertices.clear();
    r.indices.clear();
    r.normals.clear();
    // Too few rings or segments leave the renderer with an empty mesh, not its old one.
    if (rings.size() < 2 || segments < 3) return;
    const auto n = static_cast<unsigned>(segments);
    for (const BodyRing& ring : rings)
        for (unsigned s = 0; s < n; ++s) {
            float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(n);
            r.vertices.push_back({ring.rx * std::cos(a), ring.y, ring.z + ring.rz * std::sin(a)});
        }
    // Caps: a centre point at each end.
    const auto first = static_cast<unsigned>(r.vertices.size());
    r.vertices.push_back({0, rings.front().y, rings.front().z});
    r.vertices.push_back({0, rings.back().y, rings.back().z});
    // Only the end heights decide the winding, so rings should run steadily one way; swapping two
    // corners keeps the faces outward when they run downwards.
    const bool down = rings.back().y < rings.front().y;
    auto tri = [&](unsigned a, unsigned b, unsigned c) {
        if (down)
            r.indices.insert(r.indices.end(), {a, c, b});
        else
            r.indices.insert(r.indices.end(), {a, b, c});
    };
    for (unsigned i = 0; i + 1 < rings.size(); ++i)
        for (unsigned s = 0; s < n; ++s) {
            // With n = 16, i = 1 and s = 15, a is 31 and b wraps to 16, which closes the seam
            // without duplicate corners.
            unsigned a = i * n + s, b = i * n + (s + 1) % n;
            unsigned c = a + n, d = b + n;
            tri(a, c, b);
            tri(b, c, d);
        }
    const unsigned last = static_cast<unsigned>(rings.size() - 1) * n;
    for (unsigned s = 0; s < n; ++s) {
        tri(first, s, (s + 1) % n);
        tri(first + 1, last + (s + 1) % n, last + s);
    }
    // Smooth normals: face normals summed at their corners (weighted by area).
    r.normals.assign(r.vertices.size(), Vector3{});
    for (size_t i = 0; i + 2 < r.indices.size(); i += 3) {
        const Vector3 &p = r.vertices[r.indices[i]], &q = r.vertices[r.indices[i + 1]],
                      &t = r.vertices[r.indices[i + 2]];
        Vector3 f = Vector3::Cross(q - p, t - p);
        for (int k = 0; k < 3; ++k) r.normals[r.indices[i + k]] += f;
    }
    for (Vector3& v : r.normals) {
        float len = v.Magnitude();
        // The centre of a zero-radius end ring touches only zero-area triangles, so its sum is
        // zero and must not be divided by.
        v = len > 1e-9f ? v / len : Vector3{0, 1, 0};
    }
}

}  // namespace render
