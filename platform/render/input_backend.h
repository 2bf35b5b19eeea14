#pragma once
// SDL events into the input feed: keys, text, mouse (position flipped to pixels from the
// bottom-left, as the engine expects), wheel, touches by finger id, game controllers,
// focus loss. With mouseAsTouch the left button and its drags are reported as finger 0
// instead of the mouse, so touch controls can be tried on a desktop.
#include <SDL2/SDL.h>

#include <map>

#include "platform/input/key_code.h"

namespace render {

// The key for an SDL key code; None for keys the game has no name for.
input::KeyCode KeyFromSdl(SDL_Keycode key);
// The game's pad button for an SDL controller button; -1 for none.
int PadButtonFromSdl(int sdlButton);

class InputBackend {
public:
    bool mouseAsTouch = false;

    ~InputBackend();
    // Feeds one event; width and height are the window's size in the mouse's units.
    void Handle(const SDL_Event& e, int width, int height);
    // Pointer lock and cursor visibility from the application settings.
    void ApplyCursor(SDL_Window* window);
    // Reports where the pointer is, once, when the window opens.
    void PrimePointer(int width, int height);

private:
    std::map<SDL_JoystickID, std::pair<int, SDL_GameController*>> m_Pads;
    int m_NextSlot = 0;
    bool m_TouchDown = false;
    float m_MouseX = 0, m_MouseY = 0;
    int m_LastLock = -1;
    int m_LastVisible = -1;
};

}  // namespace render
