/*
 * Writes weapon events to the debug log, one line each: Fire(3, 12) gives "event fire actor 3 id
 * 12".
 */
#include "player/WeaponEvents.h"

#include <string>

#include "platform/engine/log.h"

namespace {
void Write(const char* kind, int actor, int id) {
    engine::Log::Debug(std::string("event ") + kind + " actor " + std::to_string(actor) + " id " +
                       std::to_string(id));
}
}  // namespace

namespace WeaponEvents {
void Weapon(int actor, int id) {
    Write("weapon", actor, id);
}
void Fire(int actor, int id) {
    Write("fire", actor, id);
}
}  // namespace WeaponEvents
