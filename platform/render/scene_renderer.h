#pragma once
// Draws every active, enabled Renderer of the scene from a camera, with simple
// lighting (ambient plus up to four lights), and cameras that target a texture into
// that texture, so raw images can show them. Needs a current GL 3.3 context.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/rendering.h"
#include "platform/render/gpu.h"

namespace render {

class SceneRenderer {
public:
    explicit SceneRenderer(TextureCache& textures) : m_Textures(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string* error);
    // Renders the texture-target cameras, then every screen camera in order of depth into
    // the bound frame buffer of this size (clears to black when there is no camera).
    void Draw(int width, int height);

    struct Stats {
        int drawCalls = 0;
        int textureBinds = 0;
        int objects = 0;
    };
    const Stats& LastStats() const { return m_Stats; }

    // The draw pass for one camera (exposed for render-to-texture and tests).
    void DrawFrom(const engine::Camera& camera, int width, int height);

private:
    struct DrawItem {
        const GpuMesh* mesh;
        GLuint texture;
        bool transparent;
        Mat4 model;
        float normal[9];
        engine::Color color;
        engine::Vector2 uvOffset;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
    };

    const GpuMesh& MeshFor(const engine::Renderer& r);
    const GpuMesh& ShapeMesh(int key);
    void Collect();
    void CollectLights();
    void RenderTargets();

    TextureCache& m_Textures;
    GLuint m_Program = 0;
    GLint m_uViewProj = -1, m_uModel = -1, m_uNormal = -1, m_uColor = -1, m_uTex = -1,
          m_uUvOffset = -1, m_uCamPos = -1, m_uLightCount = -1, m_uLightPos = -1,
          m_uLightColor = -1, m_uAmbient = -1;
    std::unordered_map<int, GpuMesh> m_Shapes;  // by shape, capsules also by ratio
    struct StaticMesh {
        size_t signature = 0;
        GpuMesh mesh;
        uint64_t lastFrame = 0;
    };
    // By component id (never reused), dropped once their renderer is gone.
    std::unordered_map<uint64_t, StaticMesh> m_StaticMeshes;
    uint64_t m_Frame = 0;
    size_t m_StaticSeen = 0;
    std::map<std::string, Target> m_Targets;
    std::vector<DrawItem> m_Items;
    std::vector<const DrawItem*> m_Order;
    int m_LightCount = 0;
    float m_LightPos[16] = {};
    float m_LightColor[16] = {};
    Stats m_Stats;
};

}  // namespace render
