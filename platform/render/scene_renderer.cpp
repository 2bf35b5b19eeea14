/*
 * Draws the scene through its cameras with OpenGL. Draw renders the cameras that have a target
 * texture, then the screen cameras by depth, and both kinds go through DrawFrom. That clears,
 * gathers draw items (Collect) and lights (CollectLights) from the runtime's objects, sets the
 * uniforms and walks the sorted items. Meshes are cached in m_Shapes and m_StaticMeshes, and the
 * items hold plain pointers into those maps, so an entry may be freed only when no item of the
 * current pass uses it. Init has to succeed before anything is drawn.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace render {

using engine::Vector3;

namespace {
// Positions and normals leave this stage in world space, because the fragment stage compares them
// with world-space lights and the camera position. The attribute locations 0, 1 and 2 are fixed
// here, so uploaded meshes have to use the same ones.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormal * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

// A light with w == 0 is directional and its xyz already points towards the light; otherwise xyz
// is a position and the colour's alpha is the range. Point lights fade linearly: at distance 4
// with range 10 the factor is 1 - 4 / 10 = 0.6, and from 10 on it is 0. The sum is capped at 1.2,
// and light does not affect alpha. The array size 4 has to agree with the limit in CollectLights
// and with the 16 floats of m_LightPos and m_LightColor.
const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec2 uUvOffset;
uniform vec3 uCamPos;
uniform int uLightCount;
uniform vec4 uLightPos[4];
uniform vec4 uLightColor[4];
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    // Two-sided: map meshes come with either winding.
    if (dot(n, uCamPos - vWorld) < 0.0) n = -n;
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float fall = 1.0;
        if (uLightPos[i].w == 0.0) {
            l = uLightPos[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            fall = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
        }
        light += uLightColor[i].rgb * max(dot(n, l), 0.0) * fall;
    }
    vec4 base = uColor * texture(uTex, vUv + uUvOffset);
    fragColor = vec4(base.rgb * min(light, vec3(1.2)), base.a);
}
)";

// Keys from here up are capsules, keys below are plain MeshShape values; ShapeMesh tells them
// apart by this bound alone.
constexpr int kCapsuleKeyBase = 1000;

// Shape meshes are made once and kept for the life of the renderer.
int ShapeKey(const engine::Renderer& r) {
    // Other shapes need one mesh each, since the size is applied later in the model matrix. A
    // capsule stretched that way would get distorted caps, so its proportions are part of the key.
    if (r.shape != engine::MeshShape::Capsule) return static_cast<int>(r.shape);
    float w = std::max(std::fabs(r.size.x), std::fabs(r.size.z));
    float ratio = w > 0 ? std::fabs(r.size.y) / w : 1;
    // Rounding to tenths between 1 and 8 limits capsules to 71 meshes, keys 1010 to 1080. Size (1,
    // 2, 1) has ratio 2, so the key is 1020 and ShapeMesh turns it back into 2.0.
    int q = static_cast<int>(std::lround(std::clamp(ratio, 1.0f, 8.0f) * 10));
    return kCapsuleKeyBase + q;
}

// Writes rotation times inverse scale as a column-major 3x3, which keeps normals perpendicular
// under uneven scale. With scale (2, 1, 1) and no rotation, (1, 1, 0) becomes (0.5, 1, 0); the
// shader normalizes it afterwards.
void NormalMatrix(engine::Quaternion rot, Vector3 scale, float out[9]) {
    Mat4 r = Mat4::Rotate(rot);
    // An axis scaled to almost nothing yields 0 instead of a division by zero.
    auto inv = [](float s) { return std::fabs(s) > 1e-6f ? 1 / s : 0.0f; };
    const float sx = inv(scale.x), sy = inv(scale.y), sz = inv(scale.z);
    for (int row = 0; row < 3; ++row) {
        out[0 * 3 + row] = r.m[0 * 4 + row] * sx;
        out[1 * 3 + row] = r.m[1 * 4 + row] * sy;
        out[2 * 3 + row] = r.m[2 * 4 + row] * sz;
    }
}
}  // namespace

// The colour textures of the targets are deleted here because RenderTargets created them; other
// textures belong to m_Textures, which is only borrowed.
SceneRenderer::~SceneRenderer() {
    if (!gl::Ready()) return;
    for (auto& [k, m] : m_Shapes) FreeMesh(m);
    for (auto& [k, m] : m_StaticMeshes) FreeMesh(m.mesh);
    for (auto& [k, t] : m_Targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    if (m_Program) glDeleteProgram(m_Program);
}

bool SceneRenderer::Init(std::string* error) {
    m_Program = BuildProgram(kVertex, kFragment, error);
    if (!m_Program) return false;
    // A uniform that the linker dropped gives -1, which the glUniform calls silently ignore.
    auto U = [&](const char* n) { return glGetUniformLocation(m_Program, n); };
    m_uViewProj = U("uViewProj");
    m_uModel = U("uModel");
    m_uNormal = U("uNormal");
    m_uColor = U("uColor");
    m_uTex = U("uTex");
    m_uUvOffset = U("uUvOffset");
    m_uCamPos = U("uCamPos");
    m_uLightCount = U("uLightCount");
    m_uLightPos = U("uLightPos");
    m_uLightColor = U("uLightColor");
    m_uAmbient = U("uAmbient");
    // Only saves reallocations. More than 1024 items are fine, because m_Order is filled after
    // m_Items has stopped growing.
    m_Items.reserve(1024);
    m_Order.reserve(1024);
    return true;
}

// Returns a reference into one of the caches. unordered_map keeps its elements in place when it
// grows, so pointers taken from it stay good until that entry is erased.
const GpuMesh& SceneRenderer::MeshFor(const engine::Renderer& r) {
    if (r.shape == engine::MeshShape::Mesh) {
        // Static map meshes: uploaded once, again only if their triangles change.
        size_t sig = (r.vertices.size() * 1000003u + r.indices.size()) * 31 + r.normals.size();
        if (!r.vertices.empty()) {
            const engine::Vector3 a = r.vertices.front(), b = r.vertices.back();
            for (float f : {a.x, a.y, a.z, b.x, b.y, b.z}) sig = sig * 31 + std::hash<float>{}(f);
        }
        StaticMesh& slot = m_StaticMeshes[r.Id()];
        // A slot just created by operator[] has no vao, so it is uploaded whatever its signature.
        if (!slot.mesh.vao || slot.signature != sig) {
            FreeMesh(slot.mesh);
            slot.mesh = UploadMesh(r.normals.empty()
                                       ? MakeTriangles(r.vertices, r.indices)
                                       : MakeSmoothTriangles(r.vertices, r.normals, r.indices));
            slot.signature = sig;
        }
        // Counts each entry once per pass, even if it is asked for again, so that Collect can
        // compare the count with the size of the map. lastFrame starts at 0 and m_Frame is at
        // least 1 during a pass, so new slots count too.
        if (slot.lastFrame != m_Frame) ++m_StaticSeen;
        slot.lastFrame = m_Frame;
        return slot.mesh;
    }
    return ShapeMesh(ShapeKey(r));
}

// Finds the mesh for a key from ShapeKey, or builds and uploads it on first use.
const GpuMesh& SceneRenderer::ShapeMesh(int key) {
    auto it = m_Shapes.find(key);
    if (it != m_Shapes.end()) return it->second;
    MeshData data;
    if (key >= kCapsuleKeyBase) {
        data = MakeCapsule(static_cast<float>(key - kCapsuleKeyBase) / 10.0f);
    } else {
        switch (static_cast<engine::MeshShape>(key)) {
            case engine::MeshShape::Sphere:
                data = MakeSphere();
                break;
            case engine::MeshShape::Cylinder:
                data = MakeCylinder();
                break;
            case engine::MeshShape::Plane:
                data = MakePlane();
                break;
            case engine::MeshShape::Quad:
                data = MakeQuad();
                break;
            default:
                data = MakeBox();
                break;
        }
    }
    return m_Shapes.emplace(key, UploadMesh(data)).first->second;
}

// Rebuilds the item list for one pass. It runs once per camera, so m_Frame counts passes rather
// than displayed frames.
void SceneRenderer::Collect() {
    m_Items.clear();
    ++m_Frame;
    m_StaticSeen = 0;
    for (auto& o : engine::Runtime::Get().Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        // The transform is read at the first renderer and reused for the object's others; objects
        // with none skip that work.
        bool placed = false;
        Vector3 pos, scale;
        engine::Quaternion rot;
        for (auto& c : o->Components()) {
            if (c->IsDestroyed() || !c->Enabled()) continue;
            if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) {
                // Skipped before MeshFor, so an empty mesh is not uploaded, and one uploaded
                // earlier counts as unseen and is freed below.
                if (r->shape == engine::MeshShape::Mesh && r->indices.empty()) continue;
                if (!placed) {
                    pos = o->transform().Position();
                    rot = o->transform().Rotation();
                    scale = o->transform().LossyScale();
                    placed = true;
                }
                // Only the first material is used. The conditional yields a temporary copy, which
                // the const reference keeps alive to the end of this block.
                const engine::Material& mat =
                    r->materials.empty() ? engine::Material{} : r->materials.front();
                DrawItem item;
                item.mesh = &MeshFor(*r);
                item.texture = m_Textures.Get(mat.mainTexture);
                item.color = mat.color;
                item.transparent = mat.color.a < 0.999f;
                item.uvOffset = mat.mainTextureOffset;
                Mat4 world = WorldMatrix(pos, rot, scale);
                if (r->shape == engine::MeshShape::Mesh) {
                    item.model = world;
                    NormalMatrix(rot, scale, item.normal);
                } else {
                    // Read right to left: size, then centre, then the object's transform. With
                    // size (2, 1, 1) and centre (0, 1, 0), the mesh point (0.5, 0, 0) becomes (1,
                    // 1, 0) before the world matrix applies.
                    item.model = world * Mat4::Translate(r->center) * Mat4::Scale(r->size);
                    // The size stretches the mesh as well, so the normals have to undo both
                    // scales.
                    NormalMatrix(rot, Vector3::Scale(scale, r->size), item.normal);
                }
                m_Items.push_back(item);
            } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(c.get())) {
                if (!ps->IsPlaying()) continue;
                // A burst of small cubes flying out from the emitter, as large as the
                // emitter's scale makes it (a first-person muzzle sits a hand from the eye).
                Vector3 at = o->transform().Position();
                const Vector3 ls = o->transform().LossyScale();
                const float k = std::max({std::abs(ls.x), std::abs(ls.y), std::abs(ls.z)});
                // How far the burst is from its start (a loop starts again each duration).
                const float length = std::max(ps->duration, 0.05f);
                // t runs from 0 up to, but not including, 1. With duration 2 and 3 seconds played,
                // t is 1 / 2 = 0.5: the cubes have half their alpha, an edge scale of 0.06 * k and
                // have gone 0.75 * k along dir.
                float t = std::fmod(static_cast<float>(ps->PlayedFor()), length) / length;
                const GpuMesh& cube = ShapeMesh(static_cast<int>(engine::MeshShape::Box));
                for (int i = 0; i < 12; ++i) {
                    // Directions depend only on i, so the burst needs no stored state and looks
                    // the same in every pass. up cycles through 0, 0.25, 0.5 and 0.75; dir is not
                    // normalized, so the steepest cubes, with length 1.25, travel farthest.
                    float a = static_cast<float>(i) * 2.399963f;
                    float up = static_cast<float>(i % 4) * 0.25f;
                    Vector3 dir{std::cos(a), up, std::sin(a)};
                    DrawItem item;
                    item.mesh = &cube;
                    item.texture = m_Textures.White();
                    item.color = ps->color;
                    item.color.a *= 1 - t;
                    item.transparent = true;
                    item.uvOffset = {};
                    float s = (0.08f * (1 - t) + 0.02f) * k;
                    item.model =
                        Mat4::Translate(at + dir * (t * 1.5f * k)) * Mat4::Scale({s, s, s});
                    NormalMatrix({}, {s, s, s}, item.normal);
                    m_Items.push_back(item);
                }
            }
        }
    }
    // More entries than were seen means some were not drawn in this pass, perhaps because their
    // renderer is gone or disabled; those are freed and uploaded again if they return. No item
    // points at them, since each item's static mesh was stamped with the current m_Frame.
    if (m_StaticMeshes.size() > m_StaticSeen) {
        for (auto it = m_StaticMeshes.begin(); it != m_StaticMeshes.end();) {
            if (it->second.lastFrame != m_Frame) {
                FreeMesh(it->second.mesh);
                it = m_StaticMeshes.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_Order.clear();
    // Pointers are taken only now, because a push_back into m_Items could move the items.
    for (auto& it : m_Items) m_Order.push_back(&it);
    // Opaque first; within each, by texture then mesh, so state changes are few.
    std::sort(m_Order.begin(), m_Order.end(), [](const DrawItem* a, const DrawItem* b) {
        // Opaque items have to come first: transparent ones blend over what is already drawn and
        // do not write depth.
        if (a->transparent != b->transparent) return !a->transparent;
        if (a->texture != b->texture) return a->texture < b->texture;
        return a->mesh < b->mesh;
    });
}

// Fills the uniform arrays, four floats per light, with the first four active lights in object
// order; further ones are ignored.
void SceneRenderer::CollectLights() {
    m_LightCount = 0;
    for (auto& o : engine::Runtime::Get().Objects()) {
        if (m_LightCount == 4) break;
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        for (auto& c : o->Components()) {
            auto* l = dynamic_cast<engine::Light*>(c.get());
            if (!l || l->IsDestroyed() || !l->Enabled() || m_LightCount == 4) continue;
            float* p = &m_LightPos[m_LightCount * 4];
            float* col = &m_LightColor[m_LightCount * 4];
            if (l->kind == engine::Light::Kind::Directional) {
                // Negated because the shader wants the direction towards the light, not the one it
                // shines in.
                Vector3 toLight = -o->transform().Forward();
                p[0] = toLight.x, p[1] = toLight.y, p[2] = toLight.z, p[3] = 0;
            } else {
                Vector3 at = o->transform().Position();
                p[0] = at.x, p[1] = at.y, p[2] = at.z, p[3] = 1;
            }
            // Intensity is folded into the colour, so the shader needs no uniform for it.
            col[0] = l->color.r * l->intensity;
            col[1] = l->color.g * l->intensity;
            col[2] = l->color.b * l->intensity;
            col[3] = l->range;
            ++m_LightCount;
        }
    }
    if (m_LightCount == 0) {
        // A scene without lights still shows its shapes: a soft key light from above.
        Vector3 d = Vector3{0.3f, 1.0f, -0.5f}.Normalized();
        m_LightPos[0] = d.x, m_LightPos[1] = d.y, m_LightPos[2] = d.z, m_LightPos[3] = 0;
        m_LightColor[0] = m_LightColor[1] = m_LightColor[2] = 0.65f;
        m_LightColor[3] = 0;
        m_LightCount = 1;
    }
}

// Renders each enabled camera that names a target texture into a 512 x 512 frame buffer. Targets
// are kept by name, so cameras with the same name draw into the same one.
void SceneRenderer::RenderTargets() {
    for (auto& o : engine::Runtime::Get().Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        for (auto& c : o->Components()) {
            auto* cam = dynamic_cast<engine::Camera*>(c.get());
            if (!cam || cam->IsDestroyed() || !cam->Enabled() || cam->targetTexture.empty())
                continue;
            constexpr int kSize = 512;
            Target& t = m_Targets[cam->targetTexture];
            // The GL objects are made on first use and then reused, so the colour texture is
            // registered with m_Textures just once.
            if (!t.fbo) {
                glGenTextures(1, &t.color);
                glBindTexture(GL_TEXTURE_2D, t.color);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glGenRenderbuffers(1, &t.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
                glGenFramebuffers(1, &t.fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color,
                                       0);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          t.depth);
                if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                    engine::Log::Warning("Camera target " + cam->targetTexture +
                                         ": frame buffer incomplete");
                m_Textures.SetExternal(cam->targetTexture, t.color);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            DrawFrom(*cam, kSize, kSize);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
}

void SceneRenderer::Draw(int width, int height) {
    // Reset before the target cameras run, so their draw calls and binds count too.
    m_Stats = {};
    // Goes first, so that screen cameras showing these textures get this frame's picture.
    RenderTargets();
    // Lowest depth first, ties in creation order: the highest depth ends on top.
    std::vector<const engine::Camera*> cameras;
    for (auto& o : engine::Runtime::Get().Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        for (auto* c : o->GetComponents<engine::Camera>())
            if (c->Enabled() && c->targetTexture.empty()) cameras.push_back(c);
    }
    std::stable_sort(
        cameras.begin(), cameras.end(),
        [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
    glViewport(0, 0, width, height);
    // After sorting, the front camera draws first. If it does not clear the colour itself, the
    // previous frame would show through, so the buffer is cleared to black here.
    if (cameras.empty() || cameras.front()->clearFlags != engine::Camera::ClearFlags::SolidColor) {
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const engine::Camera* cam : cameras) DrawFrom(*cam, width, height);
}

void SceneRenderer::DrawFrom(const engine::Camera& cam, int width, int height) {
    glViewport(0, 0, width, height);
    const engine::Color cc = cam.clearColor;
    glClearColor(cc.r, cc.g, cc.b, 1);
    // glClear obeys the depth mask, so writes have to be on before depth is cleared.
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case engine::Camera::ClearFlags::SolidColor:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case engine::Camera::ClearFlags::Depth:
            // Keeps the picture of the cameras before it but drops their depth, so this camera's
            // objects land on top of it.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case engine::Camera::ClearFlags::Nothing:
            break;
    }

    Collect();
    CollectLights();
    // A height of 0, as in a minimized window, would otherwise divide by zero.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const Vector3 camPos = cam.transform().Position();
    Mat4 proj = cam.orthographic
                    ? Mat4::Orthographic(cam.orthographicSize, aspect, cam.nearClip, cam.farClip)
                    : Mat4::Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip);
    // Applied right to left: world to view, then view to clip space.
    Mat4 viewProj = proj * ViewMatrix(camPos, cam.transform().Rotation());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces are drawn, to match the fragment shader, which turns normals towards the camera.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_Program);
    glUniformMatrix4fv(m_uViewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(m_uCamPos, camPos.x, camPos.y, camPos.z);
    glUniform1i(m_uLightCount, m_LightCount);
    // Sends all four slots whatever the count; the shader reads only the first uLightCount.
    glUniform4fv(m_uLightPos, 4, m_LightPos);
    glUniform4fv(m_uLightColor, 4, m_LightColor);
    glUniform3f(m_uAmbient, 0.4f, 0.4f, 0.42f);
    glUniform1i(m_uTex, 0);
    glActiveTexture(GL_TEXTURE0);

    GLuint boundTex = 0;
    // Null differs from any item's mesh, so the first item always binds its vertex array.
    const GpuMesh* boundMesh = nullptr;
    // Mirrors the glDepthMask(GL_TRUE) made before the clear; the two have to agree or the first
    // switch is missed.
    bool depthWrites = true;
    for (const DrawItem* it : m_Order) {
        // Equal means the mask is wrong for this item: transparent with writes on, or opaque with
        // writes off. As opaque items come first, it changes at most once per pass.
        if (it->transparent == depthWrites) {
            depthWrites = !it->transparent;
            glDepthMask(depthWrites ? GL_TRUE : GL_FALSE);
        }
        if (it->texture != boundTex) {
            glBindTexture(GL_TEXTURE_2D, it->texture);
            boundTex = it->texture;
            ++m_Stats.textureBinds;
        }
        if (it->mesh != boundMesh) {
            glBindVertexArray(it->mesh->vao);
            boundMesh = it->mesh;
        }
        glUniformMatrix4fv(m_uModel, 1, GL_FALSE, it->model.m);
        glUniformMatrix3fv(m_uNormal, 1, GL_FALSE, it->normal);
        glUniform4f(m_uColor, it->color.r, it->color.g, it->color.b, it->color.a);
        glUniform2f(m_uUvOffset, it->uvOffset.x, it->uvOffset.y);
        // The null pointer is an offset of 0 into the index buffer that the vertex array
        // remembers.
        glDrawElements(GL_TRIANGLES, it->mesh->count, GL_UNSIGNED_INT, nullptr);
        ++m_Stats.drawCalls;
    }
    // Assigned, not added: after Draw it holds the item count of the last pass, while the other
    // two counters add up over all cameras.
    m_Stats.objects = static_cast<int>(m_Items.size());
    // Undoes the transparent state for whatever draws next.
    glDepthMask(GL_TRUE);
    // Unbound so that later buffer calls cannot alter the last mesh's vertex array.
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace render
