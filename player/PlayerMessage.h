#pragma once
// One line of a kill-feed or chat pool: free until a text is set, free again when it
// clears itself (5 s for a kill, 10 s for chat) or the pool recycles it.
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

class PlayerMessage : public engine::Component {
public:
    static constexpr float kKillLineSeconds = 5;
    static constexpr float kChatLineSeconds = 10;
    // Longest name shown on a kill line.
    static constexpr size_t kMaxNameLength = 24;

    engine::Color m_RedTeam{0.86f, 0.25f, 0.22f, 1}, m_BlueTeam{0.35f, 0.6f, 1, 1};
    ui::RawImage *m_KillerFlag = nullptr, *m_KilledFlag = nullptr;
    ui::Image* m_WeaponImg = nullptr;
    ui::Text* m_Killer = nullptr;
    ui::Text* m_Killed = nullptr;
    float m_DeactivateTime = 0;
    bool m_IsActive = true;

    // A kill line: names in the killer's and the victim's side colours (team 0 red, 1
    // blue, other: left as they are); an empty icon or flag name hides that image.
    void SetText(const std::string& _Killer, const std::string& _Killed, const std::string& _Wp,
                 int _KillerTeam, const std::string& _KillerFlag, const std::string& _KilledFlag);
    // A chat line.
    void SetText(const std::string& _Text);
    void Deactivate();
    bool IsActive() const { return m_IsActive; }
    void ForceDeactivate();

    // Outside text as a line shows it: no control or non-ASCII characters, capped.
    static std::string Shown(const std::string& text, size_t cap);

protected:
    void BindMethods(engine::MethodTable& table) override;
};
