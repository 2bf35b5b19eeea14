#pragma once
// The seasonal dressing of a menu scene, chosen by the downloaded tuning value m_Holiday:
// 0 Halloween, 1 New Year, anything else (-1 until the table is read) none.
#include "menus/Holiday.h"

class HolidayController : public engine::Component {
public:
    ENGINE_COPYABLE(HolidayController)
    Holiday m_Halloween;
    Holiday m_NewYear;

    static constexpr float kSkyOffsetX = 1.5f;

    void Awake() override;
    void EnableEvent(const Holiday& m_Event);
    // The ambient loop, for as long as the scene lives.
    engine::Routine PlaySound(CustomAudio m_CustomSound);

    void RemapReferences(const engine::CloneMap& map) override;
};
