#pragma once
// What the whole-game match runs share: the way from the main menu into the room browser,
// a client's own actor, and the fixture that starts both servers for players who reach a
// side through the in-match lobby.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/wholegame/launcher.h"

namespace wholegame {

#ifdef GAME_HAS_LOBBY
inline constexpr bool kHasLobby = true;
#else
inline constexpr bool kHasLobby = false;
#endif

// A new player is offered the tutorial a second into the menu, then a free box: no, thanks.
inline constexpr const char* kToRoomBrowser =
    "wait scene MainMenu 30\n"
    "wait seconds 2\n"
    "press ShouldPlayTutorial:false\n"
    "press CloseFreeLootOffer\n"
    "press ConnectToMaster\n"
    "wait scene RoomBrowser 30\n";

// On to the play tab's game type and map button, ready for its play button.
inline std::string ToPlayTab(int gameType, const std::string& map) {
    return std::string(kToRoomBrowser) + "press SelectGameType:" + std::to_string(gameType) +
           "\npress " + map + "\n";
}

// The actor number of the client's own player in the last room it entered (0 before any).
inline int Actor(const ClientResult& c) {
    const auto rooms = c.Of("room");
    return rooms.empty() ? 0 : rooms.back()["actor"].get<int>();
}

// Starts gamehost (with `launcher.hostOptions`) and roomserver; skips without the in-match
// lobby (no way to spawn) or when a process is not built. A parameterised test passes its
// own base.
template <class Base = ::testing::Test>
class MatchRunOf : public Base {
protected:
    void SetUp() override {
        if (!kHasLobby) GTEST_SKIP() << "no in-match lobby in this build: no way to spawn";
        if (const std::string missing = launcher.Missing(); !missing.empty())
            GTEST_SKIP() << "not built: " << missing;
        // The clients run from their own folders: the maps come from the source tree.
        setenv("GAME_MAP_DIR", GAME_SOURCE_DIR "/assets/maps", 0);
        std::string error;
        ASSERT_TRUE(launcher.StartServers(&error)) << error;
    }
    Launcher launcher;
};

using MatchRun = MatchRunOf<>;

}  // namespace wholegame
