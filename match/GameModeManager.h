#pragma once
// One per map scene, on the game-mode object beside the five modes: picks the mode the
// room's "MD" names and hands it to everything that asks for the current mode.
#include <array>
#include <string>

#include "core/SceneSingleton.h"
#include "match/GameMode.h"

class GameModeManager : public engine::Component, private SceneSingleton<GameModeManager> {
public:
    static inline GameModeManager*& Instance = s_Instance;

    GameType SelectedGameType = GameType::Count;
    std::string m_RoomName;
    bool m_IsWeeklyRoom = false;
    bool m_IsPUBGMode = false;
    std::array<GameMode*, static_cast<size_t>(GameType::Count)> m_Gamemodes{};

    // Null without a manager in the scene, or when no mode is selected (no room, or a room
    // whose "MD" names no mode).
    static GameMode* CurrentGamemode();
    // Round length of the selected mode; 0 without a manager or a selected mode.
    static float SelectedRoundLength();
    GameMode* GetGamemode(GameType mode) const;
    GameMode* GetCurrentGamemode() const { return GetGamemode(SelectedGameType); }
    // Set-up of the selected mode, before every spawn of the own player.
    void InitiateSelectedGamemode();

    void Awake() override;
    void OnDestroy() override;
};
