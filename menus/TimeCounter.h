#pragma once
// A running boost's time left on its shop row: counts down every second on its own copy
// of the server time and ends the boost at zero.
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class TimeCounter : public engine::Component {
public:
    ENGINE_COPYABLE(TimeCounter)
    int _CurrItemIndex = 0;
    std::string m_ServerTime;
    engine::Ref<ui::Text> m_CounterText;

    void StartCheckingBoostTime(int _Indx, std::string _Time);
    void CheckBoostTime();

    // The time left as the row shows it: hh:mm:ss, with the days before it from one day on
    // ("1d 02:00:00").
    static std::string LeftText(long long seconds);

protected:
    void BindMethods(engine::MethodTable& table) override;
};
