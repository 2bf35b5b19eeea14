#pragma once
// The map's ammunition, armour and health boxes: taken, they vanish for RespawnTime, counted
// on each client from the moment it ran the taking, then come back. They spin where they
// lie. What they give is nothing here; the kinds differ by name only.
#include <string>

#include "match/PickupBase.h"

class TimedPickup : public PickupBase {
public:
    static constexpr float kSpinDegreesPerSecond = 90;

    std::string PS_PickUp = "PickupEffect";
    float RespawnTime = 20;
    float m_RespawnTimer = -1;
    bool m_IsPickedUp = false;

    bool CanBePickedUpBy(NetPlayer* _player) override { return !m_IsPickedUp; }
    void OnPickup(NetPlayer* _player) override;
    // A taker who has left since still took it: every client hides the box, a joiner too.
    void OnPickupCall(int16_t viewId, const net::MessageInfo& info) override;
    void Update() override;

protected:
    // The event log's name of the kind.
    virtual const char* Kind() const = 0;

private:
    // `actor` 0: the taker has left.
    void Take(int actor);
    void Show(bool shown);
};
