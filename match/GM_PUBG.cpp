#include "match/GM_PUBG.h"

float GM_PUBG::TotalRoundTime = 300;

void GM_PUBG::OnSetup() {
    engine::Log::Warning("GM_PUBG: the battle royale is not built yet; no round runs");
}
