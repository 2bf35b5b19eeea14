/*
 * Each frame Update asks Blocked whether looking is allowed, takes one input source, scales it by
 * the profile's sensitivity and applies the step along this instance's axis. Yaw is a relative
 * turn, so rotationX holds just the latest step, while pitch is absolute, so rotationY
 * accumulates. Start switches the component off under another player's view, which leaves the
 * streamed rotation of that player alone.
 */
#include "player/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "core/InventoryController.h"
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "platform/input/input.h"
#include "player/NetPlayer.h"
#include "player/PlayerController.h"
#include "player/PlayerHud.h"
#include "player/TutorialController.h"

using input::Input;

engine::Vector2 MouseLook::TouchStep(engine::Vector2 delta, float frameTime, float touchTime) {
    // A delta of 12 over a touch time of 0.02 s in a 0.01 s frame gives 6. A zero touch time makes
    // the ratio infinite or NaN, and the raw delta is then used.
    float ratio = frameTime / touchTime;
    if (!std::isfinite(ratio)) ratio = 1;
    return delta * ratio;
}

float MouseLook::ProfileSensitivity() {
    const auto& p = InventoryController::m_PlayerData;
    return p ? p->m_Sensitivity : 5.0f;
}

void MouseLook::Start() {
    auto* view = gameObject().GetComponentInParent<net::NetworkView>();
    if (view && !view->IsMine()) SetEnabled(false);
}

bool MouseLook::Blocked() const {
    if (m_TutorialController && !m_TutorialController->m_CanAim) return true;
    // Without a controller only the tutorial can block the look.
    if (!PC) return false;
    GameMode* mode = GameModeManager::CurrentGamemode();
    if (mode && mode->IsRoundFinished() && mode->HasRoundStarted()) return true;
    if (PC->m_Owner && !PC->m_Owner->m_IsVisible) return true;
    const PlayerHud* hud = PC->m_PlayerCanvasController;
    if (hud && (hud->IsPaused() || hud->IsChatMenuOpen())) return true;
    const auto* pubg = dynamic_cast<const GM_PUBG*>(mode);
    return pubg && pubg->HasMatchFinished;
}

void MouseLook::Update() {
    if (Blocked()) return;
    const bool pitch = axes == RotationAxes::MouseY;
    const float s = ProfileSensitivity();
    const auto& profile = InventoryController::m_PlayerData;
    if (profile && profile->m_IsTouchInput) {
        const input::Touch* look = nullptr;
        const int half = engine::Application::ScreenWidth() / 2;
        for (const input::Touch& t : Input::Touches())
            if (t.position.x > static_cast<float>(half)) {
                look = &t;
                break;
            }
        if (!look || look->phase != input::TouchPhase::Moved) {
            rotationX = 0;
            return;
        }
        const engine::Vector2 step =
            TouchStep(look->deltaPosition, engine::Time::DeltaTime(), look->deltaTime);
        if (pitch) {
            rotationY += step.y / 10 * s;
        } else {
            rotationX = step.x / 10 * s;
        }
    } else {
        const float height = static_cast<float>(std::max(1, engine::Application::ScreenHeight()));
        const float stick = Input::GetAxis(pitch ? "RJoyStickV" : "RJoyStickH");
        const float in = stick != 0 ? stick * 5 : Input::GetAxis(pitch ? "Mouse Y" : "Mouse X");
        // With an input of 2, a height of 1000, and sensitivities of 15 and 5, the step is 15 *
        // 0.002 * 5 * 5 = 0.75 degrees.
        const float step = (pitch ? sensitivityY : sensitivityX) * (in / height) * s * 5;
        if (pitch) {
            rotationY += step;
        } else {
            rotationX = step;
        }
    }
    if (pitch) {
        // The stored angle itself is clamped, so pushing past the limit builds up no excess and
        // the way back responds at once.
        rotationY = std::clamp(rotationY, minimumY, maximumY);
        transform().SetLocalEulerAngles({-rotationY, transform().LocalEulerAngles().y, 0});
    } else {
        transform().Rotate(engine::Vector3(0, 1, 0), rotationX);
    }
}
