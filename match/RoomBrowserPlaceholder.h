#pragma once

// Registers "RoomBrowser" as a placeholder scene until the room browser is built; does
// nothing when a "RoomBrowser" scene is registered already.
void RegisterRoomBrowserPlaceholder();
