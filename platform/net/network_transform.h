#pragma once
// Streams its object's position (and, when asked, rotation) from the owner's copy. Other
// copies play the received placements back a little late, interpolating between the two
// around that moment, so a lost or late packet does not show as a stutter. A jump beyond
// m_SnapDistance, or a Teleport() on the owner (respawns), is placed at once instead.
#include <deque>

#include "platform/net/network_view.h"

namespace net {

class NetworkTransform : public NetworkBehaviour {
public:
    // Off when another component turns the remote body itself (for example towards a
    // streamed yaw), so the two never fight.
    bool m_SynchronizeRotation = true;
    // How far behind the newest placement remote copies are shown, in seconds: two ticks
    // at 20 Hz, so one lost packet still has a placement on each side.
    float m_InterpolationDelay = 0.1f;
    // A move between two placements longer than this is a teleport, not a walk.
    float m_SnapDistance = 5.0f;

    // Owner's copy: the next placement is to be shown at once everywhere (respawn, teleport).
    void Teleport();

    void Awake() override;
    void Update() override;
    void OnSerializeView(Stream& stream, const MessageInfo& info) override;

private:
    struct Placement {
        double time = 0;
        Vector3 position;
        Quaternion rotation;
    };
    void Snap(const Placement& p);

    static constexpr size_t kMaxPlacements = 8;
    std::deque<Placement> m_Buffer;
    // Counts the owner's teleports; it travels in every packet, so a lost packet never loses
    // a snap.
    uint8_t m_TeleportCount = 0;
    bool m_HasTarget = false;
};

}  // namespace net
