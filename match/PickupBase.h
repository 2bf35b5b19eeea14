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
    virtual void OnPickupCall(int16_t viewId, const net::MessageInfo& info);

    void BindRpcs(net::RpcTable& table) override;

protected:
    // The player the call names; null when that view is not a player's.
    static NetPlayer* PlayerOf(int16_t viewId);
    // True when the call names a player's view that is gone: the player has left.
    static bool NamesLeaver(int16_t viewId);
    static bool SoundEffectsOn();
    // The pickup's own sound, heard where it lies.
    void PlaySound();
};
