#pragma once
// CPU-side meshes and matrices. Shapes are unit shapes that fill a 1x1x1 box around the
// origin, scaled by the renderer's size: box, sphere, cylinder (along y), plane (in x-z,
// facing up) and quad (in x-y, facing -z). A capsule keeps round ends, so it is built
// for the height-to-width ratio of its size.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace render {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

MeshData MakeBox();
MeshData MakeSphere(int slices = 24, int stacks = 16);
// Total height `heightOverWidth` (>= 1) with a diameter of 1, then scaled to fit the unit
// box along y.
MeshData MakeCapsule(float heightOverWidth, int slices = 20, int capStacks = 6);
MeshData MakeCylinder(int slices = 24);
MeshData MakePlane();
MeshData MakeQuad();
// Triangles of a static mesh with face normals (one vertex per corner); indices out of
// range drop their triangle.
MeshData MakeTriangles(const std::vector<engine::Vector3>& vertices,
                       const std::vector<unsigned>& indices);
// The same with one normal per vertex (shared corners, smooth shading).
MeshData MakeSmoothTriangles(const std::vector<engine::Vector3>& vertices,
                             const std::vector<engine::Vector3>& normals,
                             const std::vector<unsigned>& indices);

// Column-major 4x4, as GL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 Identity() { return {}; }
    static Mat4 Translate(engine::Vector3 t);
    static Mat4 Scale(engine::Vector3 s);
    static Mat4 Rotate(engine::Quaternion q);
    // x right, y up, z forward in view space (the engine's left-handed axes) to GL clip.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
    static Mat4 Orthographic(float halfHeight, float aspect, float nearClip, float farClip);
    // Screen pixels from the bottom-left to GL clip.
    static Mat4 Ortho2D(float width, float height);
    Mat4 operator*(const Mat4& o) const;
    engine::Vector3 TransformPoint(engine::Vector3 p) const;
    // w of the transformed point (for perspective tests).
    float TransformW(engine::Vector3 p) const;
};

// Object to world: position, rotation and lossy scale of the transform.
Mat4 WorldMatrix(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 scale);
// World to view for a camera at this position and rotation (scale ignored).
Mat4 ViewMatrix(engine::Vector3 position, engine::Quaternion rotation);

}  // namespace render
