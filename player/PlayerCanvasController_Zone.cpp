// The battle royale's parts of the mode panel: kills over the players left, the player
// count before the fight, and the zone's countdown with its colours and siren.
#include <cmath>

#include "core/GameProps.h"
#include "core/SoundManager.h"
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "platform/net/network.h"
#include "platform/ui/graphic.h"
#include "player/CanvasChildren.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"

namespace {

using engine::GameObject;
using hud::Child;
using hud::ChildText;
using hud::Show;
using hud::Shown;

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

GM_PUBG* PlayerCanvasController::BattleRoyale() {
    return dynamic_cast<GM_PUBG*>(GameModeManager::CurrentGamemode());
}

bool PlayerCanvasController::ShowsBattleRoyaleStats() const {
    const GM_PUBG* pubg = BattleRoyale();
    const NetPlayer* own = PC ? PC->m_Owner : nullptr;
    return pubg && !pubg->HasMatchFinished && own && own->m_IsVisible;
}

void PlayerCanvasController::CalculatePUBGStats(GameObject* panel, float passed) {
    const GM_PUBG* pubg = BattleRoyale();
    if (!pubg) return;
    const NetPlayer* own = PC ? PC->m_Owner : nullptr;
    if (ui::Text* t = ChildText(panel, 2))
        t->text =
            std::to_string(own ? own->KillCount() : 0) + "/" + std::to_string(pubg->m_AlivePlayers);
    if (pubg->HasMatchStarted && !pubg->HasMatchFinished) {
        Show(Child(panel, 4), false);
        if (pubg->KillerSphereStage >= kLastZoneStage) {
            // The zone has stopped: no time is left to show.
            if (Shown(Child(panel, 3))) {
                Show(Child(panel, 1), false);
                Show(Child(panel, 3), false);
            }
            return;
        }
        ShowZoneTime(ChildText(panel, 3), pubg->GetSphereTimePassed() - passed);
        return;
    }
    const net::Room* room = net::Network::CurrentRoom();
    if (ui::Text* t = ChildText(panel, 4))
        t->text = "Players " + std::to_string(room ? room->PlayerCount() : 0) + "/16";
    if (ui::Text* t = ChildText(panel, 3)) t->text = GameProps::GetTimeLeftString(passed);
}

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
