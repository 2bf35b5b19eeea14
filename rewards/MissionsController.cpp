/*
 * Takes the profile's mission slots round one loop: draw, count, complete, claim, cool down, draw
 * again. Init fills empty slots and starts GetTime, whose reading goes into m_Time and starts the
 * one-second CheckBonusTime tick. UpdateMission feeds Count, which announces a slot on reaching
 * its target; TakeReward leads to PayClaim, which pays and stamps the claim time that the tick
 * measures the cooldown from. The slots live in the player profile and are reached through Slot,
 * so without a profile nothing is counted or paid.
 */
#include "rewards/MissionsController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/DailyMission.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "platform/engine/log.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "rewards/AdsManager.h"

MissionsController::Screens MissionsController::m_Screens;

namespace {

const ProcessReset kReset([] { MissionsController::m_Screens = {}; });

// Longer cooldowns than a century are read as a century, so the sum cannot overflow.
constexpr double kMaxCooldownHours = 24.0 * 365.0 * 100.0;

// Adds in 64 bits and stops at the largest int: 2147483600 plus 100 gives 2147483647 instead of
// wrapping. Zero and negative amounts leave the balance alone.
void AddClamped(int& balance, int amount) {
    if (amount <= 0) return;
    balance = static_cast<int>(std::min<std::int64_t>(std::int64_t(balance) + amount, INT_MAX));
}

bool IsComplete(const DailyMission& d) {
    return d.CurrentMission && d.m_CompleteAmount >= d.CurrentMission->m_CompleteAmount;
}

void LogCount(int slot, const DailyMission& d) {
    script::Events::Log("mission",
                        {{"slot", slot}, {"count", d.m_CompleteAmount}, {"done", IsComplete(d)}});
}

}  // namespace

MissionsController* MissionsController::Instance() {
    // A destroyed instance is passed over, and the lookup by name below either finds the object
    // again or makes a new one.
    if (instance && !instance->IsDestroyed()) return instance;
    engine::GameObject* go = engine::GameObject::Find(kObjectName);
    if (!go) go = engine::GameObject::Create(kObjectName);
    engine::Object::DontDestroyOnLoad(go);
    instance = go->GetComponent<MissionsController>();
    if (!instance) instance = go->AddComponent<MissionsController>();
    return instance;
}

void MissionsController::BindMethods(engine::MethodTable& t) {
    t.AddRoutine("GetTime", &MissionsController::GetTime);
    t.Add("CheckBonusTime", &MissionsController::CheckBonusTime);
}

void MissionsController::Awake() {
    ClaimIfFree(this);
}

void MissionsController::Start() {
    engine::Object::DontDestroyOnLoad(&gameObject());
    // The callback captures nothing and reads the instance when it runs, so it does not hold on to
    // a destroyed controller.
    AdsManager::SetRewardOwner(EVideoAdZones::skipMission, this, [](int slot) {
        if (MissionsController* m = instance) m->SkipMission(slot);
    });
}

void MissionsController::OnDestroy() {
    Release(this);
}

// Null for an index out of range, a missing profile, or a slot list that is absent or too short.
// Callers rely on this as their only bounds check.
DailyMission* MissionsController::Slot(int slot) {
    if (slot < 0 || slot >= kSlotCount || !InventoryController::m_PlayerData) return nullptr;
    auto& slots = InventoryController::m_PlayerData->m_DailyMission;
    if (!slots || slot >= static_cast<int>(slots->size())) return nullptr;
    return &(*slots)[static_cast<std::size_t>(slot)];
}

void MissionsController::Redraw() {
    if (m_Screens.redraw) m_Screens.redraw();
}

void MissionsController::Init() {
    if (!InventoryController::m_PlayerData) return;
    auto& slots = InventoryController::m_PlayerData->m_DailyMission;
    if (!slots) slots.emplace();
    // A stored profile with fewer slots would never fill the missing ones.
    if (slots->size() < static_cast<std::size_t>(kSlotCount)) slots->resize(kSlotCount);
    SetMissions();
    // Stopping the old routine keeps two fetches from running side by side. A stopped routine
    // can't clear its own flag, so that is done here. Pending claims are kept and paid by the new
    // reading.
    StopCoroutine("GetTime");
    m_IsFetching = false;
    StartCoroutine("GetTime");
}

void MissionsController::SetMissions() {
    if (m_IsDrawing) return;
    m_IsDrawing = true;
    const std::vector<Mission>& missions = InventoryController::m_Missions;
    for (int i = 0; i < kSlotCount; ++i) {
        DailyMission* d = Slot(i);
        // Only empty slots are drawn, so a mission in progress or cooling down survives every
        // call.
        if (!d || d->CurrentMission) continue;
        std::vector<const Mission*> ofClass;
        for (const Mission& m : missions)
            if (m.m_Class == i) ofClass.push_back(&m);
        // The slot stays empty and is tried again at the next SetMissions; the other slots are
        // still drawn.
        if (ofClass.empty()) {
            engine::Log::Info("No Missions for such class");
            continue;
        }
        const int pick = engine::Random::Range(0, static_cast<int>(ofClass.size()));
        d->CurrentMission = *ofClass[static_cast<std::size_t>(pick)];
    }
    // The drawing flag stays set through the redraw, so a board that asks for a draw from inside
    // it returns at once instead of recursing.
    Redraw();
    m_IsDrawing = false;
    InventoryController::Save();
}

void MissionsController::UpdateMission(int _ID) {
    for (int i = 0; i < kSlotCount; ++i) {
        const DailyMission* d = Slot(i);
        // Complete slots are skipped, which is what keeps Count from announcing and crediting a
        // mission twice.
        if (d && d->CurrentMission && d->CurrentMission->ID == _ID && !IsComplete(*d)) Count(i);
    }
}

void MissionsController::UpdateMission(int _ID, int _Type) {
    for (int i = 0; i < kSlotCount; ++i) {
        const DailyMission* d = Slot(i);
        if (!d || !d->CurrentMission || IsComplete(*d)) continue;
        const Mission& m = *d->CurrentMission;
        const bool same = m.ID == _ID && m.Type == _Type;
        // A streak step sent as (5, 2) counts for a streak mission of sub-type 2 and also for one
        // of sub-type -1.
        const bool anyStep = _ID == kStreakStep && m.ID == kStreakStep && m.Type == kAnyStreakStep;
        if (same || anyStep) Count(i);
    }
}

// Slot is dereferenced unchecked: callers must first have found the slot present, holding a
// mission and not yet complete.
void MissionsController::Count(int slot) {
    DailyMission& d = *Slot(slot);
    d.m_CompleteAmount += 1.0f;
    LogCount(slot, d);
    if (IsComplete(d)) IsMissionComplate(slot);
}

void MissionsController::IsMissionComplate(int slot) {
    const std::vector<int>& xp = InventoryController::m_MissionRewardEXP;
    // The experience table is indexed by slot. A short table or a non-positive entry credits
    // nothing, but the banner and the sound still follow.
    if (slot < static_cast<int>(xp.size()) && xp[static_cast<std::size_t>(slot)] > 0) {
        AddClamped(InventoryController::XPBalance, xp[static_cast<std::size_t>(slot)]);
        InventoryController::Save();
    }
    if (m_Screens.showBanner) m_Screens.showBanner(slot);
    if (SoundManager* s = SoundManager::Instance) s->PlayMissionDone();
}

void MissionsController::CheckMissions() {
    for (int i = 0; i < kSlotCount; ++i) {
        DailyMission* d = Slot(i);
        if (!d || !d->CurrentMission || !d->CurrentMission->m_IsSingleRound || IsComplete(*d))
            continue;
        // A count already at zero is left alone, so no reset is logged where nothing changed. A
        // single-round mission at 3 of 5 goes back to 0; one at 5 of 5 was skipped above and stays
        // claimable.
        if (d->m_CompleteAmount == 0.0f) continue;
        d->m_CompleteAmount = 0.0f;
        LogCount(i, *d);
    }
}

// --- claims, skips and cooldowns ------------------------------------------------------------

void MissionsController::TakeReward(int slot) {
    const DailyMission* d = Slot(slot);
    // The order matters: Slot has refused a bad index before m_PendingClaims is read with it. A
    // non-empty m_CompleteTime means the slot was already claimed.
    if (!d || !IsComplete(*d) || !d->m_CompleteTime.empty() || m_PendingClaims[slot]) return;
    if (ServerClock::Read(m_Time)) {
        PayClaim(slot);
        return;
    }
    m_PendingClaims[slot] = true;
    // If a fetch is already under way, its reading will serve this claim too.
    if (!m_IsFetching) StartCoroutine("GetTime");
}

bool MissionsController::IsClaimPending(int slot) const {
    return slot >= 0 && slot < kSlotCount && m_PendingClaims[slot];
}

// Expects a slot within range and a valid m_Time, since that text becomes the claim stamp.
void MissionsController::PayClaim(int slot) {
    m_PendingClaims[slot] = false;
    DailyMission* d = Slot(slot);
    // The slot may have changed while the claim waited.
    if (!d || !IsComplete(*d) || !d->m_CompleteTime.empty()) return;
    const Mission& m = *d->CurrentMission;
    AddClamped(m.m_RewardType == MoneyType::Coin ? InventoryController::CoinBalance
                                                 : InventoryController::GemBalance,
               m.m_RewardAmount);
    // The stamp both blocks a second claim and starts the cooldown. It is set before the save, so
    // the payment and its mark are stored together.
    d->m_CompleteTime = m_Time;
    InventoryController::Save();
    // A signed-in player's balance comes back from the account at the next import.
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    for (CoinGemInfo* info : engine::Object::FindObjectsOfType<CoinGemInfo>()) info->Blink();
    Redraw();
}

void MissionsController::DropPendingClaims() {
    // Noted before the flags are cleared, so the boards redraw only if a claim was really dropped.
    const bool any =
        std::find(m_PendingClaims.begin(), m_PendingClaims.end(), true) != m_PendingClaims.end();
    m_PendingClaims.fill(false);
    if (any) Redraw();
}

void MissionsController::SkipMission(int slot) {
    // The skip video's reward: paid with the new mission's save, or spent on a slot that has
    // nothing left to skip.
    AdsManager::RewardPaid(EVideoAdZones::skipMission, slot);
    const DailyMission* d = Slot(slot);
    if (!d || !d->CurrentMission || IsComplete(*d) || !d->m_CompleteTime.empty()) {
        store::Prefs::Save();
        return;
    }
    SetNewMission(slot);
}

// Resetting the record clears mission, count and claim stamp together, and SetMissions then finds
// the slot empty and fills it. The old mission is not excluded, so the same one can be drawn
// again.
void MissionsController::SetNewMission(int slot) {
    DailyMission* d = Slot(slot);
    if (!d) return;
    *d = DailyMission{};
    m_PendingClaims[slot] = false;
    SetMissions();
}

std::optional<std::int64_t> MissionsController::SecondsToNextMission(int slot) const {
    const DailyMission* d = Slot(slot);
    if (!d || !d->CurrentMission || d->m_CompleteTime.empty()) return std::nullopt;
    const std::optional<DateTime> now = ServerClock::Read(m_Time);
    const std::optional<DateTime> claimed = ServerClock::Read(d->m_CompleteTime);
    const double hours = d->CurrentMission->m_CooldownTime;
    // NaN has to be caught here because clamp would let it through. With a claim at 10:00, a
    // cooldown of 1.5 hours and a clock at 10:30 the result is 3600; zero or less means the
    // cooldown is over.
    if (!now || !claimed || std::isnan(hours)) return std::nullopt;
    return claimed->AddHours(std::clamp(hours, 0.0, kMaxCooldownHours)).SecondsSince(*now);
}

std::string MissionsController::CountdownText(std::int64_t seconds) {
    const std::string span = DateTime::SpanText(static_cast<double>(seconds));
    return "Next Contract In\n" + span.substr(0, span.find('.'));
}

engine::Routine MissionsController::GetTime() {
    m_IsFetching = true;
    http::RequestHandle reply = ServerClock::Fetch();
    co_await reply;
    co_await engine::NextFrame{};
    m_IsFetching = false;
    // The old tick must stop before a new one starts, or the clock would advance twice a second.
    // After a failed reading it stays stopped.
    CancelInvoke("CheckBonusTime");
    const std::optional<DateTime> reading =
        reply.Error().empty() ? ServerClock::Read(reply.Text()) : std::nullopt;
    if (!reading) {
        if (!reply.Error().empty()) ServerClock::LogError(reply);
        // No clock: nothing is claimed and no cooldown ends until the next reading.
        m_Time.clear();
        DropPendingClaims();
        co_return;
    }
    m_Time = reading->Format();
    // Claims are paid only once m_Time holds the new reading, because PayClaim stamps it into the
    // slot.
    for (int i = 0; i < kSlotCount; ++i)
        if (m_PendingClaims[i]) PayClaim(i);
    InvokeRepeating("CheckBonusTime", 0.0f, 1.0f);
}

void MissionsController::CheckBonusTime() {
    std::optional<std::string> next = ServerClock::Advance(m_Time);
    // Without a time that can be advanced the tick changes nothing, so no cooldown ends.
    if (!next) return;
    m_Time = std::move(*next);
    for (int i = 0; i < kSlotCount; ++i) {
        const std::optional<std::int64_t> left = SecondsToNextMission(i);
        // Unclaimed slots give no value and are passed over; only a claimed slot whose time has
        // run out is drawn again.
        if (left && *left <= 0) SetNewMission(i);
    }
}
