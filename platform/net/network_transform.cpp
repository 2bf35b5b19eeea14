#include "platform/net/network_transform.h"

#include <algorithm>

#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"

namespace net {

namespace {
double Clock() {
    return engine::Runtime::Get().Time().unscaledTime;
}
}  // namespace

void NetworkTransform::Teleport() {
    ++m_TeleportCount;
}

void NetworkTransform::Awake() {
    m_Buffer.clear();
    m_HasTarget = false;
}

void NetworkTransform::Snap(const Placement& p) {
    m_Buffer.clear();
    m_Buffer.push_back(p);
    transform().SetPosition(p.position);
    if (m_SynchronizeRotation) transform().SetRotation(p.rotation);
}

void NetworkTransform::Update() {
    NetworkView* v = networkView();
    if (!v || v->IsMine() || m_Buffer.empty()) return;
    const double at = Clock() - m_InterpolationDelay;
    // Keep one placement at or before the moment shown; older ones are spent.
    while (m_Buffer.size() > 1 && m_Buffer[1].time <= at) m_Buffer.pop_front();
    const Placement& a = m_Buffer.front();
    Vector3 pos = a.position;
    Quaternion rot = a.rotation;
    if (m_Buffer.size() > 1 && at > a.time) {
        const Placement& b = m_Buffer[1];
        float t = float((at - a.time) / std::max(1e-6, b.time - a.time));
        t = std::clamp(t, 0.0f, 1.0f);
        pos = Vector3::Lerp(a.position, b.position, t);
        rot = Quaternion::Slerp(a.rotation, b.rotation, t);
    }
    // Past the newest placement the copy waits there: no guessing ahead.
    transform().SetPosition(pos);
    if (m_SynchronizeRotation) transform().SetRotation(rot);
}

void NetworkTransform::OnSerializeView(Stream& stream, const MessageInfo&) {
    if (stream.IsWriting()) {
        stream.SendNext(transform().Position());
        if (m_SynchronizeRotation) stream.SendNext(transform().Rotation());
        stream.SendNext(m_TeleportCount);
        return;
    }
    Placement p;
    p.time = Clock();
    p.position = stream.ReceiveNext<Vector3>();
    p.rotation = m_SynchronizeRotation ? stream.ReceiveNext<Quaternion>() : transform().Rotation();
    const uint8_t teleports = stream.ReceiveNext<uint8_t>();
    const bool teleported = m_HasTarget && teleports != m_TeleportCount;
    m_TeleportCount = teleports;
    const bool jumped = !m_Buffer.empty() &&
                        Vector3::Distance(m_Buffer.back().position, p.position) > m_SnapDistance;
    if (!m_HasTarget || teleported || jumped) {
        // The first placement, a respawn or a teleport: shown at once, not glided to.
        m_HasTarget = true;
        Snap(p);
        return;
    }
    // After a quiet spell the copy has stood at the last placement: walk from there over
    // one delay instead of covering most of the way at once.
    Placement& prev = m_Buffer.back();
    prev.time = std::max(prev.time, p.time - m_InterpolationDelay);
    m_Buffer.push_back(p);
    while (m_Buffer.size() > kMaxPlacements) m_Buffer.pop_front();
}

}  // namespace net
