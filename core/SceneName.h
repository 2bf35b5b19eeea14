#pragma once
// Names of the scenes that are not maps (the maps are GameProps::m_MapNames). Scenes are
// registered and loaded by these names, so every caller uses the same text.

class SceneName {
public:
    SceneName() = delete;
    static constexpr const char* Connection = "Connection";
    static constexpr const char* MainMenu = "MainMenu";
    static constexpr const char* Shop = "Shop";
    static constexpr const char* RoomBrowser = "RoomBrowser";
    static constexpr const char* Tutorial = "Tutorial";
};
