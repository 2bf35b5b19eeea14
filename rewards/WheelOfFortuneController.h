#pragma once
// The wheel of fortune of the main menu: once every 15 hours of server time the player may
// spin it; it slows to one of five gem prizes drawn by weight, which the claim pays. The
// drawn prize is kept in the preferences from the spin to the claim, so leaving the menu
// before claiming cannot draw again; the claim stores its own server time as the last play.
#include <array>
#include <optional>
#include <string>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

class WheelOfFortuneController : public engine::Component {
public:
    static constexpr double kPeriodHours = 15.0;
    static constexpr float kClaimUnlockSeconds = 3.5f;
    static constexpr float kSpinSeconds = 3.5f;
    static constexpr int kPrizeCount = 5;
    static constexpr const char* kColliderName = "WheelOfForune";
    // The prize id drawn at a spin that is not claimed yet.
    static constexpr const char* kPendingPrizeKey = "FortunePendingPrize";

    engine::Ref<anim::Animator> m_WheelAnimator;  // states "0" to "4": spin to that prize
    engine::Ref<ui::Button> m_ClaimButton;        // its parent is the claim panel
    audio::AudioClip* m_RotateSound = nullptr;
    engine::Ref<engine::Camera> m_RTTCamera;
    std::array<float, kPrizeCount> m_Probability{};
    std::array<float, kPrizeCount> m_Fortune{};
    int m_PrizeID = 0;
    std::array<int, kPrizeCount> m_Prize{1, 2, 4, 8, 10};
    std::string m_Time;
    bool m_WheelIsEnabled = false;
    engine::Ref<engine::GameObject> m_DailyGiftPanel;
    // The disc that turns (child of the wheel object); the spin states turn it.
    engine::Ref<engine::GameObject> m_Disc;
    // Shows the prize of the spin on the claim panel, once the wheel stops.
    engine::Ref<ui::Text> m_PrizeText;

    void Start() override;
    void Update() override;

    engine::Routine GetTime();
    void CheckForFortune(const std::string& serverTime);
    void CheckFortuneTime();
    void EnableWheel();
    // The tap on the wheel (or its button): spins when the wheel is enabled and nothing
    // covers it.
    void SpinWheel();
    // The spin button's caption: "SPIN" while the wheel can spin, else the time left.
    engine::Ref<ui::Text> m_SpinText;
    engine::Ref<ui::Button> m_SpinButton;
    void StartChoosingPrize();
    engine::Routine PlayAnimation();
    void ClaimPrize();

    // The prize id a whole number r in [0, 66) lands on.
    static int PrizeFor(int r);
    // The disc's turn, in degrees, at `t` seconds into a spin that stops on `prize`.
    static float SpinAngle(int prize, float t);
    bool IsSpinning() const { return m_Spinning; }

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    bool Covered() const;
    void RefreshSpinButton();
    bool Shows(const char* object) const;
    std::optional<int> PendingPrize() const;

    bool m_Spinning = false;
    bool m_Fetching = false;
    float m_SpinTime = 0;
};
