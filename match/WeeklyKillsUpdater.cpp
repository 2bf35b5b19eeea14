/*
 * Counts a kill total up on a text, with a sound. Init stores the total, shows the panel and,
 * after a delay, StartCounting starts the NumberCounter routine. Init leaves the running number as
 * it is, so ClearMenu has to come between two counts for the next to start from 0.
 */
#include "match/WeeklyKillsUpdater.h"

#include <string>

#include "core/SoundManager.h"
#include "platform/engine/clone_map.h"

void WeeklyKillsUpdater::BindMethods(engine::MethodTable& table) {
    // Invoke and StartCoroutine find these methods by their text, so a rename must change both
    // places.
    table.Add("StartCounting", &WeeklyKillsUpdater::StartCounting);
    table.AddRoutine("NumberCounter", &WeeklyKillsUpdater::NumberCounter);
}

void WeeklyKillsUpdater::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_RewardTexts);
}

void WeeklyKillsUpdater::Init(int _Kills) {
    m_KillsCount = _Kills;
    gameObject().SetActive(true);
    Invoke("StartCounting", kCountDelay);
}

void WeeklyKillsUpdater::StartCounting() {
    if (m_KillsCount <= 0) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayCounterSound(0);
    StartCoroutine("NumberCounter");
}

engine::Routine WeeklyKillsUpdater::NumberCounter() {
    // One step a frame: tens above a hundred kills, ones below.
    while (m_CurrNumber < m_KillsCount) {
        m_CurrNumber += m_KillsCount > 100 ? 10 : 1;
        if (ui::Text* t = m_RewardTexts.Get()) t->text = "+ " + std::to_string(m_CurrNumber);
        co_await engine::NextFrame{};
    }
    // Steps of ten can overshoot: 125 runs 10, 20 ... 120, 130, so the exact total is written
    // last.
    if (ui::Text* t = m_RewardTexts.Get()) t->text = "+ " + std::to_string(m_KillsCount);
    if (SoundManager::Instance) SoundManager::Instance->StopCounterSound(0, false);
}

void WeeklyKillsUpdater::ClearMenu() {
    m_CurrNumber = 0;
    if (ui::Text* t = m_RewardTexts.Get()) t->text = "0";
    m_KillsCount = 0;
}
