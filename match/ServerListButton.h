#pragma once
// One row of the room browser's list: room name, "players/limit", map and mode. A click
// joins the room through the browser unless it is full. Every text comes from a peer's
// room and is shown as plain text.
#include <string>

#include "core/SampleButton.h"
#include "menus/RoomListRow.h"
#include "platform/ui/graphic.h"

class ServerListButton : public SampleButton, public RoomListRow {
public:
    ENGINE_COPYABLE(ServerListButton)
    static constexpr const char* kRowName = "ServerListButton";

    engine::Ref<ui::Text> m_ServerName;
    engine::Ref<ui::Text> m_PeopleCount;
    engine::Ref<ui::Text> m_MapName;
    engine::Ref<ui::Text> m_GameType;

    void Init(int _MaxPlayer, int _PlayerCount, const std::string& _ServerName,
              const std::string& _MapName, int _GameType) override;
    void ButtonClicked() override;
    // Binds the row's button to ButtonClicked (a clone binds its own).
    void Awake() override;

    // "Flags", "Deathmatch", "TeamFight", "Rambo", "PUBG"; any other value as its number.
    static std::string GameTypeName(int type);

    void RemapReferences(const engine::CloneMap& map) override;
};
