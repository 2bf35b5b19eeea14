/*
 * Chooses the main camera, converts between world, viewport and screen coordinates, and answers
 * whether a particle system is still playing. Screen points are viewport points scaled by the
 * screen size, and ScreenPointToRay runs the projection backwards. Playback stores a start time
 * and compares it with the clock on request, so it needs no update per frame.
 */
#include "platform/engine/rendering.h"

#include <cmath>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace engine {

Camera* Camera::main() {
    Camera* first = nullptr;
    for (auto& o : Runtime::Get().Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        for (auto* c : o->GetComponents<Camera>()) {
            // A camera with a target texture is passed over even when it carries the tag.
            if (!c->Enabled() || !c->targetTexture.empty()) continue;
            if (o->CompareTag("MainCamera")) return c;
            // Only a fallback: the scan goes on, as a tagged camera may come later.
            if (!first) first = c;
        }
    }
    return first;
}

float Camera::Aspect() const {
    return static_cast<float>(Application::ScreenWidth()) /
           static_cast<float>(Application::ScreenHeight());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = transform().InverseTransformDirection(world - transform().Position());
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * Aspect();
        // orthographicSize is half the view height: with size 5, a local y of 5 gives 0.5 + 5 / 10
        // = 1, the top edge.
        return {0.5f + local.x / (2 * w), 0.5f + local.y / (2 * h), local.z};
    }
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Only the divisor is replaced; the returned z keeps the real depth, negative behind the
    // camera.
    float z = local.z == 0 ? 1e-6f : local.z;
    float nx = local.x / (z * t * Aspect());
    float ny = local.y / (z * t);
    return {0.5f + nx * 0.5f, 0.5f + ny * 0.5f, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Application::ScreenWidth()),
            v.y * static_cast<float>(Application::ScreenHeight()), v.z};
}

Camera::Ray Camera::ScreenPointToRay(Vector3 screen) const {
    float nx = screen.x / static_cast<float>(Application::ScreenWidth()) * 2 - 1;
    float ny = screen.y / static_cast<float>(Application::ScreenHeight()) * 2 - 1;
    if (orthographic) {
        Vector3 local{nx * orthographicSize * Aspect(), ny * orthographicSize, 0};
        // Orthographic rays are parallel, so the screen position moves the origin instead of the
        // direction.
        return {transform().TransformPoint(local), transform().Forward()};
    }
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // At depth 1 the half height of the view is t, so nx and ny scale straight to its edges.
    Vector3 dir{nx * t * Aspect(), ny * t, 1};
    return {transform().Position(), transform().TransformDirection(dir).Normalized()};
}

void ParticleSystem::Play() {
    m_Playing = true;
    m_StartedAt = Time::TimeAsDouble();
    ++m_PlayCount;
}

double ParticleSystem::PlayedFor() const {
    return Time::TimeAsDouble() - m_StartedAt;
}

bool ParticleSystem::IsPlaying() const {
    if (!m_Playing) return false;
    // m_Playing stays set after the duration has passed; this time test is what ends a run that
    // does not loop.
    return loop || Time::TimeAsDouble() - m_StartedAt < duration;
}

}  // namespace engine
