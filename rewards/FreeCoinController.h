#pragma once
// A free-coin box: offers rewarded videos of its zone in windows of 4 hours of server
// time. Within a window the box is usable until the zone's video count reaches
// m_AdShowCount, then it shuts and counts down to the window's end. The video offer, the
// count and the prize belong to the video dialog; the box only decides when it is usable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/VideoAds.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "rewards/EVideoAdZones.h"

class FreeCoinController : public engine::Component {
public:
    static constexpr double kWindowHours = 4.0;
    EVideoAdZones m_Zone = EVideoAdZones::mainMenu;
    std::string m_Time;
    bool m_IsFreeCoinAvailable = false;
    engine::Ref<ui::Button> m_Button;  // the box's control (the chest's caption on the chest)
    // Shows "FREE COINS" while usable and the time to the window's end while shut.
    engine::Ref<ui::Text> m_CountdownText;

    // Opens the video offer of a zone: the scene's video dialog unless a test replaces it.
    static std::function<void(EVideoAdZones zone)> m_OpenVideoOffer;
    // The live box of a free-coin zone, or nullptr.
    static FreeCoinController* BoxOf(EVideoAdZones zone);

    virtual void CheckBoxEnable(const std::string& serverTime);
    virtual void CheckFreeCoin();
    void Start() override;
    virtual void EnableInteraction(bool isActive);

    engine::Routine GetTime();
    void ButtonClick();
    // Seconds to the end of the window, while the box is shut and knows the time.
    std::optional<std::int64_t> SecondsLeft() const;
    static std::string CountdownText(std::int64_t seconds);

protected:
    void BindMethods(engine::MethodTable& table) override;
    // The zone's record in the profile; nullptr for the base box or without a profile.
    virtual std::optional<VideoAds>* Record() { return nullptr; }
    // Window steps 2 to 6 on the zone's record.
    void CheckWindow(const std::string& serverTime);
    // How the box shows that it is usable; the base sets its button's flag.
    virtual void ShowInteraction(bool isActive);
    void OpenVideoOffer();
    void RefreshCountdown();
};
