#pragma once
// On the in-match lobby canvas: makes the own player when a side is picked (and in the
// battle royale at its start and at "PUBGSPawn").
#include "match/GameType.h"
#include "platform/engine/engine.h"

class PlayerSpawner : public engine::Component {
public:
    static constexpr const char* kPlayerTemplate = "NetPlayer";

    // The mode is set up, the player made on the network, placed at the mode's spawn point
    // for the side, given the side and reported to the match maker. Null when nothing was
    // made.
    static engine::GameObject* CreateLocalPlayer(Team team);

    void Start() override;
};
