#pragma once
// Streams its object's position (and, when asked, rotation) from the owner's copy; other
// copies glide towards the last values received. Observe it on the object's network view
// after the components that stream game state.
#include "platform/net/network_view.h"

namespace net {

class NetworkTransform : public NetworkBehaviour {
public:
    // Off when another component turns the remote body itself (for example towards a
    // streamed yaw), so the two never fight.
    bool m_SynchronizeRotation = true;
    // Fraction of the remaining gap closed per second on remote copies.
    float m_Smoothing = 15.0f;

    void Awake() override;
    void Update() override;
    void OnSerializeView(Stream& stream, const MessageInfo& info) override;

private:
    bool m_HasTarget = false;
    Vector3 m_TargetPosition;
    Quaternion m_TargetRotation;
};

}  // namespace net
