// The death screen and its automatic respawn.
#include "match/GameModeManager.h"
#include "player/PlayerCanvasController.h"
#include "player/UIContainer.h"

void PlayerCanvasController::ShowDieMenu(const std::string&, int, const std::string&, int, int, int,
                                         bool) {
    if (m_UI && m_UI->m_KillPanel) m_UI->m_KillPanel->SetActive(true);
    GameMode* mode = GameModeManager::CurrentGamemode();
    if (mode && mode->GetGamemodeType() == GameType::PUBG) return;
    CancelInvoke("AutoRespawn");
    InvokeRepeating("AutoRespawn", 0, 1);
}

void PlayerCanvasController::AutoRespawn() {
    if (m_AutoSpawnTimer > 0) {
        m_AutoSpawnTimer -= 1;
        return;
    }
    Respawn();
}
