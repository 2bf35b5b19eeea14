#pragma once
// The "RoomBrowser" scene, built in code: the tabs (five modes, the custom room, the room
// list), the map buttons, the mode panel with the play buttons, the custom room form, the
// room list with its filters, the weekly and battle-royale entries, the back button, the
// battle royale's too-few-players notice and the full-screen loading panel.

// Registers the scene; does nothing when one of that name is registered already.
void RegisterRoomBrowserScene();
void BuildRoomBrowserScene();
