#include "platform/render/input_backend.h"

#include "platform/engine/application.h"
#include "platform/input/input.h"

namespace render {

using input::InputFeed;
using input::KeyCode;

KeyCode KeyFromSdl(SDL_Keycode k) {
    // Printable keys share their ASCII code with ours.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
        return static_cast<KeyCode>(k);
    switch (k) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // a device's back key
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_QUOTE:
            return KeyCode::Quote;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        case SDLK_SEMICOLON:
            return KeyCode::Semicolon;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_BACKSLASH:
            return KeyCode::Backslash;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_1:
            return KeyCode::Keypad1;
        case SDLK_KP_2:
            return KeyCode::Keypad2;
        case SDLK_KP_3:
            return KeyCode::Keypad3;
        case SDLK_KP_4:
            return KeyCode::Keypad4;
        case SDLK_KP_5:
            return KeyCode::Keypad5;
        case SDLK_KP_6:
            return KeyCode::Keypad6;
        case SDLK_KP_7:
            return KeyCode::Keypad7;
        case SDLK_KP_8:
            return KeyCode::Keypad8;
        case SDLK_KP_9:
            return KeyCode::Keypad9;
        case SDLK_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS:
            return KeyCode::KeypadEquals;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_F1:
            return KeyCode::F1;
        case SDLK_F2:
            return KeyCode::F2;
        case SDLK_F3:
            return KeyCode::F3;
        case SDLK_F4:
            return KeyCode::F4;
        case SDLK_F5:
            return KeyCode::F5;
        case SDLK_F6:
            return KeyCode::F6;
        case SDLK_F7:
            return KeyCode::F7;
        case SDLK_F8:
            return KeyCode::F8;
        case SDLK_F9:
            return KeyCode::F9;
        case SDLK_F10:
            return KeyCode::F10;
        case SDLK_F11:
            return KeyCode::F11;
        case SDLK_F12:
            return KeyCode::F12;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        default:
            return KeyCode::None;
    }
}

int PadButtonFromSdl(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 5;
        case SDL_CONTROLLER_BUTTON_BACK:
            return 6;
        case SDL_CONTROLLER_BUTTON_START:
            return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return 9;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 13;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return 14;
        default:
            return -1;
    }
}

InputBackend::~InputBackend() {
    for (auto& [id, pad] : m_Pads)
        if (pad.second) SDL_GameControllerClose(pad.second);
}

void InputBackend::PrimePointer(int width, int height) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    m_MouseX = static_cast<float>(x);
    m_MouseY = static_cast<float>(height - y);
    if (!mouseAsTouch) InputFeed::MouseMoved({m_MouseX, m_MouseY}, {0, 0});
    (void)width;
}

void InputBackend::Handle(const SDL_Event& e, int width, int height) {
    const float h = static_cast<float>(height);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN)
                InputFeed::KeyDown(k);
            else
                InputFeed::KeyUp(k);
            break;
        }
        case SDL_TEXTINPUT:
            InputFeed::Text(e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already a touch
            const bool locked = SDL_GetRelativeMouseMode() == SDL_TRUE;
            if (!locked) {
                m_MouseX = static_cast<float>(e.motion.x);
                m_MouseY = h - static_cast<float>(e.motion.y);
            }
            engine::Vector2 delta{static_cast<float>(e.motion.xrel),
                                  -static_cast<float>(e.motion.yrel)};
            if (mouseAsTouch) {
                if (m_TouchDown) InputFeed::TouchMoved(0, {m_MouseX, m_MouseY});
            } else {
                InputFeed::MouseMoved({m_MouseX, m_MouseY}, delta);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (SDL_GetRelativeMouseMode() != SDL_TRUE) {
                m_MouseX = static_cast<float>(e.button.x);
                m_MouseY = h - static_cast<float>(e.button.y);
            }
            int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                    : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE
                        ? 2
                        : 2 + e.button.button - SDL_BUTTON_MIDDLE;
            if (mouseAsTouch && b == 0) {
                if (down) {
                    m_TouchDown = true;
                    InputFeed::TouchBegan(0, {m_MouseX, m_MouseY});
                } else if (m_TouchDown) {
                    m_TouchDown = false;
                    InputFeed::TouchEnded(0, {m_MouseX, m_MouseY});
                }
                break;
            }
            if (!mouseAsTouch) InputFeed::MouseMoved({m_MouseX, m_MouseY}, {0, 0});
            if (down)
                InputFeed::MouseButtonDown(b);
            else
                InputFeed::MouseButtonUp(b);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float x = static_cast<float>(e.wheel.x), y = static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) x = -x, y = -y;
            InputFeed::MouseWheel({x, y});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger ids are small per device, counted from 0 as the game expects.
            int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            engine::Vector2 p{e.tfinger.x * static_cast<float>(width), (1 - e.tfinger.y) * h};
            if (e.type == SDL_FINGERDOWN)
                InputFeed::TouchBegan(id, p);
            else if (e.type == SDL_FINGERMOTION)
                InputFeed::TouchMoved(id, p);
            else
                InputFeed::TouchEnded(id, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) break;
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (m_Pads.count(id)) {
                SDL_GameControllerClose(pad);
                break;
            }
            int slot = m_NextSlot++;
            m_Pads[id] = {slot, pad};
            const char* name = SDL_GameControllerName(pad);
            InputFeed::GamepadConnected(slot, name && *name ? name : "Gamepad");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = m_Pads.find(e.cdevice.which);
            if (it == m_Pads.end()) break;
            InputFeed::GamepadDisconnected(it->second.first);
            SDL_GameControllerClose(it->second.second);
            m_Pads.erase(it);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            if (v < -1) v = -1;
            using A = input::GamepadAxis;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    InputFeed::GamepadAxisMoved(A::LeftX, v);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    InputFeed::GamepadAxisMoved(A::LeftY, -v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    InputFeed::GamepadAxisMoved(A::RightX, v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    InputFeed::GamepadAxisMoved(A::RightY, -v);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    InputFeed::GamepadAxisMoved(A::LeftTrigger, v < 0 ? 0 : v);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    InputFeed::GamepadAxisMoved(A::RightTrigger, v < 0 ? 0 : v);
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            int b = PadButtonFromSdl(e.cbutton.button);
            if (b < 0) break;
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                InputFeed::GamepadButtonDown(b);
            else
                InputFeed::GamepadButtonUp(b);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                m_TouchDown = false;
                InputFeed::ReleaseAll();
            }
            break;
        default:
            break;
    }
}

void InputBackend::ApplyCursor(SDL_Window* window) {
    const int lock = static_cast<int>(engine::Application::CursorLock());
    if (lock != m_LastLock) {
        m_LastLock = lock;
        const bool locked = engine::Application::CursorLock() == engine::CursorLockMode::Locked;
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
        if (window)
            SDL_SetWindowGrab(window,
                              engine::Application::CursorLock() != engine::CursorLockMode::None
                                  ? SDL_TRUE
                                  : SDL_FALSE);
    }
    const int visible = engine::Application::CursorVisible() ? 1 : 0;
    if (visible != m_LastVisible) {
        m_LastVisible = visible;
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

}  // namespace render
