// The battle royale's parts of the mode panel: the zone's countdown with its colours and
// siren.
#include <cmath>

#include "core/SoundManager.h"
#include "platform/ui/graphic.h"
#include "player/PlayerCanvasController.h"

namespace {

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

void PlayerCanvasController::ShowZoneTime(ui::Text* text, float r) {
    if (!text || !std::isfinite(r)) return;
    if (r > 6 && r <= 10) {
        text->color = kZoneSoon;
    } else if (r < 6) {
        // Turning red sounds the siren; a text already red stays as it is.
        if (text->color != kZoneNow) {
            text->color = kZoneNow;
            if (SoundManager::Instance) SoundManager::Instance->PlaySiren();
        }
    } else {
        text->color = engine::Color{1, 1, 1, 1};
    }
    if (r <= 0) return;
    const int minutes = static_cast<int>(std::floor(r / 60));
    const int seconds = static_cast<int>(std::floor(r)) % 60;
    text->text = std::to_string(minutes) + ":" + TwoDigits(seconds);
}
