// The achievement table of GameProps.
#include "core/GameProps.h"
#include "core/GameServicesProps.h"
#include "core/KVDAchievement.h"
#include "core/ProcessReset.h"
#include "platform/engine/runtime.h"

// Empty until SetAchievements runs; GameServicesController::CheckForAchievments reports nothing in
// that state.
std::optional<std::vector<KVDAchievement>> KVDAchievementTable::m_KVDAchievement;

namespace {
// A test starts from a fresh process, without the table.
const ProcessReset kReset([] { KVDAchievementTable::m_KVDAchievement.reset(); });
}  // namespace

void KVDAchievementTable::SetAchievements() {
    // Later calls keep the first table, so calling this repeatedly is harmless.
    if (m_KVDAchievement) return;
    using A = AchievementType;
    using P = GameServicesProps;
    // Types repeat as steps of one counter, such as killCount at 1, 15, 50, 100, 150 and 300.
    // CheckForAchievments stops at the first row matching both type and value, so that pair must
    // be unique, while row order does not matter.
    m_KVDAchievement = std::vector<KVDAchievement>{
        {A::customizer, P::achievement_customizer, 1},
        {A::killCount, P::achievement_terminator, 150},
        {A::demolition, P::achievement_demolition_man, 1},
        {A::killCount, P::achievement_annihilator, 300},
        {A::killCount, P::achievement_first_blood, 1},
        {A::captureTheFlag, P::achievement_flag_bearer, 1},
        {A::armor, P::achievement_full_metal_jacket, 3},
        {A::killCount, P::achievement_destroyer, 50},
        {A::collector, P::achievement_collector, 5},
        {A::killCount, P::achievement_predator, 15},
        {A::deathmatch, P::achievement_king_of_the_hill, 1},
        {A::headshot, P::achievement_eagle_eye, 1},
        {A::killCount, P::achievement_beast, 100},
        {A::headshot, P::achievement_headhunter, 50},
        {A::medkit, P::achievement_pharmacist, 3},
    };
}
