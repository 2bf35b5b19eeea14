/*
 * Fills, times and clears one pooled message line, either a kill line with names, icon and flags
 * or a plain chat line. Setting a text marks the line as in use, shows its object and starts a
 * timer; Deactivate, run by that timer or through ForceDeactivate, wipes it and frees it. The flag
 * reads the other way round from its name: m_IsActive is true while the line is free.
 */
#include "player/PlayerMessage.h"

void PlayerMessage::BindMethods(engine::MethodTable& table) {
    table.Add("Deactivate", &PlayerMessage::Deactivate);
}

std::string PlayerMessage::Shown(const std::string& text, size_t cap) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= cap) break;
        // Works byte by byte and keeps 0x20 to 0x7e, so both bytes of a UTF-8 accented letter
        // vanish: "José" becomes "Jos". Dropped bytes do not count towards the cap.
        if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    }
    return out;
}

void PlayerMessage::SetText(const std::string& _Killer, const std::string& _Killed,
                            const std::string& _Wp, int _KillerTeam, const std::string& _KillerFlag,
                            const std::string& _KilledFlag) {
    if (m_Killer && m_Killed) {
        if (_KillerTeam == 1) {
            m_Killer->color = m_BlueTeam;
            m_Killed->color = m_RedTeam;
        } else if (_KillerTeam == 0) {
            m_Killer->color = m_RedTeam;
            m_Killed->color = m_BlueTeam;
        }
    }
    m_IsActive = false;
    if (m_Killer) m_Killer->text = Shown(_Killer, kMaxNameLength);
    if (m_Killed) m_Killed->text = Shown(_Killed, kMaxNameLength);
    if (m_WeaponImg) {
        m_WeaponImg->sprite = _Wp;
        m_WeaponImg->SetEnabled(!_Wp.empty());
    }
    if (m_KillerFlag) {
        m_KillerFlag->texture = _KillerFlag;
        m_KillerFlag->SetEnabled(!_KillerFlag.empty());
    }
    if (m_KilledFlag) {
        m_KilledFlag->texture = _KilledFlag;
        m_KilledFlag->SetEnabled(!_KilledFlag.empty());
    }
    gameObject().SetActive(true);
    Invoke("Deactivate", kKillLineSeconds);
}

void PlayerMessage::SetText(const std::string& _Text) {
    if (m_Killer) m_Killer->text = _Text;
    m_IsActive = false;
    gameObject().SetActive(true);
    Invoke("Deactivate", kChatLineSeconds);
}

void PlayerMessage::Deactivate() {
    // White is restored because a kill line with neither team 0 nor team 1 leaves the colours as
    // it finds them.
    const engine::Color white = engine::Color::white();
    if (m_Killer) {
        m_Killer->color = white;
        m_Killer->text.clear();
    }
    if (m_Killed) {
        m_Killed->color = white;
        m_Killed->text.clear();
    }
    m_IsActive = true;
    if (m_WeaponImg) m_WeaponImg->SetEnabled(false);
    if (m_KillerFlag) m_KillerFlag->SetEnabled(false);
    if (m_KilledFlag) m_KilledFlag->SetEnabled(false);
    // A free line draws nothing, not even its backing.
    gameObject().SetActive(false);
}

void PlayerMessage::ForceDeactivate() {
    // Without the cancel, the old text's timer would still run and clear the next message early.
    CancelInvoke("Deactivate");
    Deactivate();
}
