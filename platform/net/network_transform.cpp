#include "platform/net/network_transform.h"

#include <algorithm>

#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"

namespace net {

void NetworkTransform::Awake() {
    m_TargetPosition = transform().Position();
    m_TargetRotation = transform().Rotation();
}

void NetworkTransform::Update() {
    NetworkView* v = networkView();
    if (!v || v->IsMine() || !m_HasTarget) return;
    float t = std::min(1.0f, engine::Time::DeltaTime() * m_Smoothing);
    transform().SetPosition(Vector3::Lerp(transform().Position(), m_TargetPosition, t));
    if (m_SynchronizeRotation)
        transform().SetRotation(Quaternion::Slerp(transform().Rotation(), m_TargetRotation, t));
}

void NetworkTransform::OnSerializeView(Stream& stream, const MessageInfo&) {
    if (stream.IsWriting()) {
        stream.SendNext(transform().Position());
        if (m_SynchronizeRotation) stream.SendNext(transform().Rotation());
        return;
    }
    m_TargetPosition = stream.ReceiveNext<Vector3>();
    if (m_SynchronizeRotation) m_TargetRotation = stream.ReceiveNext<Quaternion>();
    if (!m_HasTarget) {
        // The first packet places the copy at once instead of gliding from the origin.
        transform().SetPosition(m_TargetPosition);
        if (m_SynchronizeRotation) transform().SetRotation(m_TargetRotation);
        m_HasTarget = true;
    }
}

}  // namespace net
