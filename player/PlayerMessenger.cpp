/*
 * Hands incoming kill and chat messages to a fixed set of child lines. Both send methods ask
 * GetActiveMessage for a line and fill it, which marks it as in use. Awake must have collected the
 * children first, since an empty pool drops the message silently.
 */
#include "player/PlayerMessenger.h"

#include "player/PlayerMessage.h"

void PlayerMessenger::Awake() {
    m_Messages.clear();
    for (int i = 0; i < transform().ChildCount(); ++i)
        if (auto* m = transform().GetChild(i)->gameObject().GetComponent<PlayerMessage>())
            m_Messages.push_back(m);
}

PlayerMessage* PlayerMessenger::GetActiveMessage() {
    if (m_Messages.empty()) return nullptr;
    for (PlayerMessage* m : m_Messages)
        if (m->IsActive()) return m;
    // The index names the next line to recycle and wraps once it passes the end. With three busy
    // lines, successive calls take 0, 1, 2 and then 0 again, whichever text is oldest.
    if (m_LastForcedDeactivated < 0 ||
        m_LastForcedDeactivated >= static_cast<int>(m_Messages.size()))
        m_LastForcedDeactivated = 0;
    PlayerMessage* m = m_Messages[static_cast<size_t>(m_LastForcedDeactivated)];
    m->ForceDeactivate();
    ++m_LastForcedDeactivated;
    return m;
}

void PlayerMessenger::SendMessageToPlayer(const std::string& _Killer, const std::string& _Killed,
                                          const std::string& _Wp, int _KillerTeam,
                                          const std::string& _KillerFlag,
                                          const std::string& _KilledFlag) {
    if (PlayerMessage* m = GetActiveMessage())
        m->SetText(_Killer, _Killed, _Wp, _KillerTeam, _KillerFlag, _KilledFlag);
}

void PlayerMessenger::SendMessageToPlayer(const std::string& _Msg) {
    if (PlayerMessage* m = GetActiveMessage()) m->SetText(_Msg);
}

std::vector<const PlayerMessage*> PlayerMessenger::Shown() const {
    std::vector<const PlayerMessage*> out;
    for (const PlayerMessage* m : m_Messages)
        if (!m->IsActive()) out.push_back(m);
    return out;
}
