#pragma once
// The player's weapon holder, beside the networked player and the player controller on the
// player object, sharing its one network view. On the owner's copy it picks the loadout for
// the game type and draws, fires, reloads and switches weapons; on every copy it receives
// the weapon calls and shows their effects.
//
// Every weapon call comes from the owner of the view: the dispatcher drops a call from
// anyone else, and a call with an id or value out of range is dropped here, with a log line.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/network_view.h"
#include "player/WeaponBase.h"
#include "player/WeaponHolder.h"

class WeaponController : public net::NetworkBehaviour {
public:
    static constexpr int kKnifeID = 7;
    static constexpr int kGrenadeID = 8;

    // One weapon object per weapon id, in id order.
    std::vector<WeaponBase*> m_Weapons;
    // The same player's controller; null on copies without one.
    WeaponHolder* PC = nullptr;
    int m_CurrentWeaponID = 0;
    // Held before the grenade was taken; the grenade switches back to it after the throw.
    int m_OldWeaponID = 0;
    int m_GranadeID = kGrenadeID;

    WeaponBase* CurrentWeapon() const { return Weapon(m_CurrentWeaponID); }
    int OldWeaponID() const { return m_OldWeaponID; }
    // The weapon of this id, or null when the id names none.
    WeaponBase* Weapon(int id) const;
    // The owner's copy: the view belongs to the local player (or there is no view).
    bool IsMine() const;
    // The ids the loadout initialised, in order.
    const std::vector<int>& LoadoutIDs() const { return m_LoadoutIDs; }

    // The loadout, on the owner's copy.
    void Start() override;

    // True when the caller is to cast the held weapon's rays.
    bool Fire(engine::Transform* fireFrom);
    // True when the throw started.
    bool FireGrenade(engine::Transform* fireFrom);
    void TakeGranade();
    void Reload();
    void SwitchWeapon(int indx);
    void CustomKnifeSwitch();
    // Respawn: ammunition refilled, level and boosts reapplied.
    void Reset();
    // The battle-royale box test: a slot weapon of the same type as the offered one;
    // _HasThisWeapon tells whether it is that very weapon.
    bool HasSameClass(int _WeaponID, bool& _HasThisWeapon);

    // Remote calls, on every copy.
    void ChangeWeapon(uint8_t nextWeapon);
    void PlayFireRPC();
    void PlayEmptyFireRPC();
    void PlayReloadSound();
    void SpawnGranade(net::Vector3 StartPos, net::Vector3 m_Forward, net::Vector3 m_Up,
                      uint8_t WeaponID);
    void SpawnMissle(net::Vector3 StartPos, net::Quaternion WeaponRot, net::Vector3 Direction,
                     uint8_t WeaponID);
    void SpawnGranadeExplosion(net::IntArray loc, uint8_t WeaponID);
    void SpawnMissleExplosion(net::IntArray loc, uint8_t WeaponID);

    // A weapon call to every client on the player's view.
    template <class... A>
    bool SendToAll(const std::string& name, A&&... args) {
        net::NetworkView* view = networkView();
        if (!view) {
            engine::Log::Error("WeaponController: no network view for \"" + name + "\"");
            return false;
        }
        // Only the weapon in hand matters to a joiner: the latest switch replaces the others.
        return view->RPC(
            name, name == "ChangeWeapon" ? net::RpcTarget::AllBufferedLatest : net::RpcTarget::All,
            std::forward<A>(args)...);
    }

    void BindRpcs(net::RpcTable& table) override;

private:
    WeaponBase* CheckedWeapon(const char* call, int id) const;
    void SendChangeWeapon(int id);
    void EndHeldShot();
    int RamboWeapon() const;
    // The loadout's ids from the profile and the game type, out-of-range ones dropped.
    std::vector<int> ChooseLoadout() const;
    std::vector<int> ValidIDs(const std::vector<int>& ids, const char* from) const;
    WeaponHud* Hud() const { return PC ? PC->Hud() : nullptr; }
    int OwnerActor() const;

    std::vector<int> m_LoadoutIDs;
    bool m_Switching = false;
};
