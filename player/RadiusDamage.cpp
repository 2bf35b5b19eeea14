/*
 * Turns one burst into "TakeDamage" calls. Deal first checks that this client may deal at all,
 * then follows each collider in the sphere through its hit box and controller to a player.
 * Teammates, the thrower and players already hit are dropped before the call is sent.
 */
#include "player/RadiusDamage.h"

#include <algorithm>
#include <vector>

#include "core/GameProps.h"
#include "match/GameModeManager.h"
#include "match/GameType.h"
#include "platform/engine/log.h"
#include "platform/physics/physics.h"
#include "player/HitCollider.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"

bool RadiusDamage::IsDealer(const NetPlayer* thrower) {
    if (!thrower) return false;
    net::NetworkView* view = thrower->networkView();
    return view && view->IsMine();
}

bool RadiusDamage::Deal(NetPlayer* thrower, engine::Vector3 at, float damage, int weaponID) {
    // This also proves that the thrower and its view exist, which the lines below rely on.
    if (!IsDealer(thrower)) return false;
    GameMode* mode = GameModeManager::CurrentGamemode();
    // False here also keeps RPGMissle::Burst from sending the explosion effect.
    if (mode && mode->IsRoundFinished()) return false;
    const int own = thrower->networkView()->viewID();
    const int team = thrower->TeamMember();
    const auto colliders =
        engine::Physics::OverlapSphere(at, kRadius, engine::LayerMask::GetMask({"Char"}),
                                       engine::QueryTriggerInteraction::Collide);
    // View ids already hit: a player with three hit boxes in the sphere still takes the damage
    // once.
    std::vector<int> hit;
    for (engine::PhysicsCollider* c : colliders) {
        auto* box = c->gameObject().GetComponent<HitCollider>();
        PlayerController* pc = box ? box->PC : nullptr;
        NetPlayer* victim = pc ? pc->m_Owner : nullptr;
        net::NetworkView* view = victim ? victim->networkView() : nullptr;
        if (!view) {
            // A collider on the layer without its player: skip it, the others still count.
            if (!box) engine::Log::Warning("RadiusDamage: a \"Char\" collider without a hit box");
            continue;
        }
        // With Team::None there are no teammates, so equal values spare nobody.
        if (team != static_cast<int>(Team::None) && victim->TeamMember() == team) continue;
        const int id = view->viewID();
        if (id == own || std::find(hit.begin(), hit.end(), id) != hit.end()) continue;
        hit.push_back(id);
        view->RPC("TakeDamage", net::RpcTarget::All, int32_t(GameProps::FloatToInt(damage)),
                  int32_t(own), uint8_t(weaponID), uint8_t(0));
        // A protected victim is still sent the call, but the thrower gets no hit mark.
        if (!pc->m_IsProtected && thrower->PC && thrower->PC->m_PlayerCanvasController)
            thrower->PC->m_PlayerCanvasController->ShowEnemyHit();
    }
    // True even when nobody was in reach, so the explosion is still shown.
    return true;
}

net::IntArray RadiusDamage::Packed(engine::Vector3 at) {
    const auto p = GameProps::Vector3ToIntArray(at);
    net::IntArray out(p.begin(), p.end());
    // For example, (0.0002, 0, 0) packs to 0, 0, 0 and leaves as 0, 1, 0.
    if (out[0] == 0 && out[1] == 0 && out[2] == 0) out[1] = 1;
    return out;
}
