#pragma once
// A mission board: the main menu's 3D board (slot objects clicked through the camera) or the
// pause menu's 2D board (slot panels with claim buttons). Each slot object has the mission
// face at child 0 and the countdown face at child 1; the face's parts are found by child
// position. The clock, claims and cooldowns are the missions controller's; the board draws
// them and routes the clicks.
#include <array>
#include <string>

#include "platform/engine/engine.h"

class MissionsUI : public engine::Component {
public:
    static constexpr int kSlotCount = 3;
    static constexpr const char* kClaimTag = "Mission";
    static constexpr const char* kSkipTag = "SkipMission";

    bool m_IsPauseMenu = false;
    engine::Color m_GemColor{0.45f, 0.78f, 0.98f, 1};
    engine::Color m_CoinColor{1.0f, 0.78f, 0.22f, 1};
    std::array<engine::Ref<engine::GameObject>, kSlotCount> m_Missions;
    // The indicator shown from a claim until its countdown shows.
    engine::Ref<engine::GameObject> m_Waiting;
    int m_MissionToSkip = -1;

    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // Redraws every slot from the profile.
    void UpdateMissionUI();
    // Refreshes the countdown faces; run at each tick of the controller's clock.
    void CheckBonusTime();
    void TakeReward(int _ID);
    // The skip panel's button: the video of zone skipMission for m_MissionToSkip.
    void SkipMission();
    // The skip video was watched: a new mission for m_MissionToSkip.
    void SkipMissionFromVideoAd();
    void SetNewMission(int _ID);
    void ShowMissions();

    // The standard text of a count or target: 3 is "3", 2.5 is "2.5".
    static std::string AmountText(float value);

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::GameObject* SlotObject(int slot) const;
    void DrawSlot(int slot);
    void ShowWaiting(bool shown);
    void PointerDown();

    std::string m_ShownTime;  // the clock reading the countdowns show
};
