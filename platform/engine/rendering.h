#pragma once
// What is drawn, as plain state: headless builds keep it, the windowed client draws it.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

// A texture is known by name; flag textures, skins and sprites are made from their name.
struct Material {
    std::string name;
    Color color = Color::white();
    std::string mainTexture;  // "" for none
    Vector2 mainTextureOffset;
    std::map<std::string, float> floats;  // e.g. "_Cutoff"
    float GetFloat(const std::string& key) const {
        auto it = floats.find(key);
        return it == floats.end() ? 0.0f : it->second;
    }
    void SetFloat(const std::string& key, float v) { floats[key] = v; }
};

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Quad, Mesh };

// A mesh drawn at its object's transform: a unit shape scaled by `size`, or the
// triangles of a static mesh (map geometry) in object space.
class Renderer : public Component {
public:
    ENGINE_COPYABLE(Renderer)
    MeshShape shape = MeshShape::Box;
    Vector3 size{1, 1, 1};
    Vector3 center;
    bool skinned = false;  // a character's body: drawn the same, but addressed as skinned
    std::vector<Material> materials{Material{}};
    std::vector<Vector3> vertices;  // MeshShape::Mesh only
    std::vector<unsigned> indices;
    // One per vertex for smooth shading (procedural bodies); empty: flat faces.
    std::vector<Vector3> normals;

    Material& material() {
        if (materials.empty()) materials.emplace_back();
        return materials.front();
    }
};

class Camera : public Component {
public:
    ENGINE_COPYABLE(Camera)
    float fieldOfView = 60;
    float nearClip = 0.1f;
    float farClip = 2000;
    bool orthographic = false;
    float orthographicSize = 5;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    // Screen cameras draw in order of depth, so the highest is on top. What a camera
    // clears first: all to its clear colour, only depth (it draws over the cameras below),
    // or nothing.
    enum class ClearFlags { SolidColor, Depth, Nothing };
    ClearFlags clearFlags = ClearFlags::SolidColor;
    float depth = 0;
    // Renders into the named texture instead of the screen (e.g. a UI raw image).
    std::string targetTexture;

    // The enabled camera tagged "MainCamera" in creation order, else the first enabled one.
    static Camera* main();
    float Aspect() const;
    // Pixels from the bottom-left corner, as input positions are.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    struct Ray {
        Vector3 origin;
        Vector3 direction;
    };
    Ray ScreenPointToRay(Vector3 screen) const;
};

class Light : public Component {
public:
    ENGINE_COPYABLE(Light)
    enum class Kind { Directional, Point, Spot };
    Kind kind = Kind::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
};

// Particle effects keep only their play state headless; the windowed client may draw a
// burst of points.
class ParticleSystem : public Component {
public:
    ENGINE_COPYABLE(ParticleSystem)
    Color color = Color::white();
    float duration = 1;
    bool loop = false;
    void Play();
    void Stop() { m_Playing = false; }
    bool IsPlaying() const;
    int PlayCount() const { return m_PlayCount; }
    // Seconds since the last Play, in game time.
    double PlayedFor() const;

private:
    bool m_Playing = false;
    double m_StartedAt = 0;
    int m_PlayCount = 0;
};

}  // namespace engine
