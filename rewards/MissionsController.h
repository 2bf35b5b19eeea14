#pragma once
// The three mission slots of the profile: slot i holds a mission of class i from the
// missions table. Match events count into every slot whose mission asks for them; a slot
// that reaches its target credits its experience and is announced; a complete slot is
// claimed for its coins or gems on the server clock, which starts its cooldown, and a slot
// in progress can be skipped. One object for the whole process, made on first use.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/SceneSingleton.h"
#include "platform/engine/engine.h"

struct DailyMission;

class MissionsController : public engine::Component, private SceneSingleton<MissionsController> {
public:
    static constexpr const char* kObjectName = "MissionsController";
    static constexpr int kSlotCount = 3;

    // The event kinds of UpdateMission and the sub-type each sender passes.
    static constexpr int kKill = 0;            // the local player killed a player; none
    static constexpr int kWeaponKill = 1;      // the same kill, sent right after; weapon id
    static constexpr int kKillDropPickUp = 2;  // 0 health, 1 armour, 2 ammunition
    static constexpr int kRoundWon = 3;  // game type of a won team round; 1: topped an FFA round
    // Kind 4 has no sender: such a mission never progresses.
    static constexpr int kStreakStep = 5;   // the streak banner's index
    static constexpr int kHeadShot = 6;     // none
    static constexpr int kFlagCapture = 7;  // none
    // A streak mission of this sub-type takes every step.
    static constexpr int kAnyStreakStep = -1;

    static inline MissionsController*& instance = s_Instance;
    // Found by name, or made on first use; kept across scene loads.
    static MissionsController* Instance();

    // What the screens fill in. The HUD's banner only shows: the experience is credited
    // here. A board redraws after every draw and after a claim is paid or dropped.
    struct Screens {
        std::function<void(int slot)> showBanner;
        std::function<void()> redraw;
    };
    static Screens m_Screens;

    // The clock of claims and cooldowns: the last server-clock reading, advanced every
    // second. Empty until the first reading and after a failed one.
    std::string m_Time;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // At every main-menu start: creates the slots, fills empty ones and reads the clock.
    void Init();
    // Draws a mission of its class for every empty slot, then redraws and saves. A call
    // made while drawing (a board's redraw asking for a draw) does nothing.
    void SetMissions();

    // One event with no sub-type: counts into every slot of that kind.
    void UpdateMission(int _ID);
    // One event with a sub-type: counts into the slots of that kind and sub-type.
    void UpdateMission(int _ID, int _Type);
    // At a round end and every room leave: unfinished single-round missions start over.
    void CheckMissions();

    // The claim of a complete, unclaimed slot. Without a clock reading it waits for one; a
    // failed reading drops it. A second claim of the slot does nothing.
    void TakeReward(int slot);
    bool IsClaimPending(int slot) const;
    // After the skip video: a new mission for a slot still in progress.
    void SkipMission(int slot);
    // Empties the slot and draws it again.
    void SetNewMission(int slot);

    // Seconds until a claimed slot draws its next mission, on m_Time.
    std::optional<std::int64_t> SecondsToNextMission(int slot) const;
    // The countdown face: "Next Contract In" and the span in whole seconds.
    static std::string CountdownText(std::int64_t seconds);

    engine::Routine GetTime();
    // The clock's one-second tick; a slot whose cooldown has ended draws a new mission.
    void CheckBonusTime();

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    static DailyMission* Slot(int slot);
    void Count(int slot);
    // Run at once by the count that reached the target, so a slot is announced and paid
    // once however many counts a frame brings.
    void IsMissionComplate(int slot);
    void PayClaim(int slot);
    void DropPendingClaims();
    void Redraw();

    std::array<bool, kSlotCount> m_PendingClaims{};
    bool m_IsDrawing = false;
    bool m_IsFetching = false;
};
