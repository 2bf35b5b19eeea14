#pragma once
// The in-match lobby of a map scene, built in code: the lobby camera ("Main Camera") and the
// canvas tagged "LobbyCanvas" with its network view, the player spawner and the lobby
// controller, in the child layout LobbyCanvasController.h describes.
#include "platform/engine/engine.h"

class LobbyCanvasController;

LobbyCanvasController* BuildLobbyCanvas();
