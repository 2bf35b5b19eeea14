#pragma once
// A networked pickup on a map. Every client that sees a player walk into its trigger sends
// one buffered "OnPickup" with that player's view id; every client, late joiners included,
// runs it with the same recheck, so a touch seen by several clients takes it once.
#include <cstdint>

#include "platform/net/network_view.h"

class NetPlayer;

class PickupBase : public net::NetworkBehaviour {
public:
    static constexpr const char* kPlayerTag = "NetPlayer";

    virtual bool CanBePickedUpBy(NetPlayer* _player) = 0;
    virtual void OnPickup(NetPlayer* _player) = 0;

    void OnTriggerEnter(engine::Collider* other) override;
    void PickupObject(NetPlayer* _player);
    // The "OnPickup" handler.
    void OnPickupCall(int16_t viewId);

    void BindRpcs(net::RpcTable& table) override;

protected:
    static bool SoundEffectsOn();
    // The pickup's own sound, heard where it lies.
    void PlaySound();
};
