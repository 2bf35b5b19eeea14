#pragma once
// The weapon events of the event log, written where they happen: `weapon` when a copy
// shows a player's weapon change, `fire` when it shows a shot.
namespace WeaponEvents {
void Weapon(int actor, int id);
void Fire(int actor, int id);
}  // namespace WeaponEvents
