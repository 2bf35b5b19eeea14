#pragma once
// The burst of a grenade or missile: every other player with a hit box within the radius
// takes the full damage once, through the victim's "TakeDamage" call, under the team rule
// of hit-scan. Only the thrower's client deals it, and only while the round runs.
#include "platform/engine/math.h"
#include "platform/net/values.h"

class NetPlayer;

class RadiusDamage {
public:
    static constexpr float kRadius = 10;

    // The thrower is still here and is this client's own player.
    static bool IsDealer(const NetPlayer* thrower);
    // False when this client does not deal the burst: no damage was sent.
    static bool Deal(NetPlayer* thrower, engine::Vector3 at, float damage, int weaponID);
    // The burst position as the explosion calls carry it. A real burst that rounds to the
    // origin is moved a thousandth up: three zeros mean "show nothing".
    static net::IntArray Packed(engine::Vector3 at);
};
