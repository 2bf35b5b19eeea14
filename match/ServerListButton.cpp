/*
 * Fills one row of the room browser and turns a click on it into a request to join. Init writes
 * the texts and the row keeps no other copy, so ButtonClicked reads the count, limit, room name
 * and mode back out of them. The form of those texts is therefore part of the logic: without the
 * slash in "players/limit", clicks would do nothing.
 */
#include "match/ServerListButton.h"

#include "core/TextParse.h"
#include "match/GameType.h"
#include "match/RoomController.h"
#include "platform/engine/clone_map.h"
#include "platform/script/events.h"
#include "platform/ui/selectable.h"

namespace {

// Rich text goes off so that markup in a peer's room name shows as typed.
void SetPlain(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.Get()) {
        t->richText = false;
        t->text = value;
    }
}

std::string TextOf(const engine::Ref<ui::Text>& text) {
    const ui::Text* t = text.Get();
    return t ? t->text : std::string();
}

}  // namespace

// The result is also what a click passes to RoomController as the mode. The table is indexed by
// type, so each type IsPlayableGameType accepts needs an entry.
std::string ServerListButton::GameTypeName(int type) {
    static constexpr const char* kNames[] = {"Flags", "Deathmatch", "TeamFight", "Rambo", "PUBG"};
    // "MD" comes from whoever made the room: never index with it unchecked.
    if (!IsPlayableGameType(type)) return std::to_string(type);
    return kNames[type];
}

void ServerListButton::Init(int _MaxPlayer, int _PlayerCount, const std::string& _ServerName,
                            const std::string& _MapName, int _GameType) {
    const std::string people = std::to_string(_PlayerCount) + "/" + std::to_string(_MaxPlayer);
    SetPlain(m_ServerName, _ServerName);
    SetPlain(m_PeopleCount, people);
    SetPlain(m_MapName, _MapName);
    SetPlain(m_GameType, GameTypeName(_GameType));
    script::Events::Log(
        "room-row",
        {{"name", _ServerName}, {"players", people}, {"map", _MapName}, {"mode", _GameType}});
}

void ServerListButton::Awake() {
    if (auto* button = gameObject().GetComponent<ui::Button>()) {
        // A clone carries its template's listeners: drop them, bind this row.
        button->onClick.RemoveAllListeners();
        // The listener holds a Ref, so a click arriving after the row is gone does nothing.
        engine::Ref<ServerListButton> self(this);
        button->onClick.AddListener([self] {
            if (ServerListButton* row = self.Get()) row->ButtonClicked();
        });
    }
}

void ServerListButton::ButtonClicked() {
    const std::string people = TextOf(m_PeopleCount);
    const size_t slash = people.find('/');
    int count = 0, limit = 0;
    if (slash == std::string::npos ||
        !TextParse::ReadInt(std::string_view(people).substr(0, slash), count) ||
        !TextParse::ReadInt(std::string_view(people).substr(slash + 1), limit))
        return;
    // "7/8" goes on, "8/8" and "0/0" stop here. The numbers are those of the last Init.
    if (count >= limit) return;
    if (auto* rooms = engine::Object::FindObjectOfType<RoomController>())
        rooms->StartGameInSelecetedRoom(TextOf(m_ServerName), TextOf(m_GameType));
}

// Each text Ref needs its line here, or a cloned row would go on using its template's text.
void ServerListButton::RemapReferences(const engine::CloneMap& map) {
    SampleButton::RemapReferences(map);
    map.Remap(m_ServerName);
    map.Remap(m_PeopleCount);
    map.Remap(m_MapName);
    map.Remap(m_GameType);
}
