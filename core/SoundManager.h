#pragma once

#include <string>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"

// The game's named sounds. Every operation obeys the player's settings in the profile
// (music, effects), so callers never test them. The click, buy and match-start sounds
// return their length: menus wait that long before the action a tap starts.
class SoundManager : public engine::Component, private SceneSingleton<SoundManager> {
public:
    static inline SoundManager*& Instance = s_Instance;

    static constexpr const char* kObjectName = "SoundManager";
    static constexpr const char* kTemplateName = "SoundManager";
    // Figures counted up at once (experience, coins, gems) and multi-kill announcements.
    static constexpr int kScoreCounterCount = 3;
    static constexpr int kKillCountClipCount = 6;
    // The object template the main menu creates the manager from.
    static void RegisterTemplate();

    engine::Ref<audio::AudioSource> m_MainMenuSoundSource;
    audio::AudioClip* m_MainMenuClip = nullptr;
    float m_LoopStartTime = 0;
    engine::Ref<audio::AudioSource> m_InGameSoundSource;
    audio::AudioClip* m_InGameClip = nullptr;
    float m_MainMenuSoundVolume = 1;
    float m_InGameSoundVolume = 1;
    float m_FadeOutSpeed = 1;
    engine::Ref<audio::AudioSource> m_ButtonClickSource;
    audio::AudioClip* m_ButtonClickClip = nullptr;
    engine::Ref<audio::AudioSource> m_BuySource;
    audio::AudioClip* m_BuyClip = nullptr;
    std::vector<engine::Ref<audio::AudioSource>> m_ScoreCounter;
    audio::AudioClip* m_CounterEnd = nullptr;
    engine::Ref<audio::AudioSource> m_KillCountSource;
    std::vector<audio::AudioClip*> m_KillCountClip;
    engine::Ref<audio::AudioSource> m_LetsGoSource;
    engine::Ref<audio::AudioSource> m_Siren;
    engine::Ref<audio::AudioSource> m_HitMarkerSound;
    engine::Ref<audio::AudioSource> m_MissionDoneSource;
    engine::Ref<audio::AudioSource> m_WinSource;
    engine::Ref<audio::AudioSource> m_LoseSource;
    engine::Ref<audio::AudioSource> m_FirstKillSound;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlayMenuMusic();
    void LoopMainMenuSound();
    void StopSoundPlayBack();
    void PlayInGameMusic();
    void FadeOut();
    float PlayButtonClick();
    float PlayBuySound();
    float PlayLetsGo();
    void PlayCounterSound(int index);
    void StopCounterSound(int index, bool _Stop);
    void PlayKillCountSound(int indx);
    void PlaySiren();
    void StopSiren();
    void PlayWinSound();
    void PlayLoseSound();
    void PlayFirstKillSound();
    void PlayMissionDone();
    void PlayHitMarkerSound();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
