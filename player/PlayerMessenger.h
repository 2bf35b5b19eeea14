#pragma once
// A pool of message lines (one per child, in child order): a new message takes the first
// free line; when all are in use the lines are recycled in a fixed rotation.
#include <string>
#include <vector>

#include "platform/engine/engine.h"

class PlayerMessage;

class PlayerMessenger : public engine::Component {
public:
    std::vector<PlayerMessage*> m_Messages;
    int m_LastForcedDeactivated = 0;

    void SendMessageToPlayer(const std::string& _Killer, const std::string& _Killed,
                             const std::string& _Wp, int _KillerTeam,
                             const std::string& _KillerFlag, const std::string& _KilledFlag);
    void SendMessageToPlayer(const std::string& _Msg);
    PlayerMessage* GetActiveMessage();
    // The lines in use, in child order.
    std::vector<const PlayerMessage*> Shown() const;

    void Awake() override;
};
