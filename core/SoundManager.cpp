/*
 * Builds an object with a separate audio source for each kind of sound and plays them on request,
 * after checking the player's music or effects setting. RegisterTemplate creates the sources and
 * clips, Awake publishes the instance, and Start keeps the object across scene loads and begins
 * the menu music. While that music runs, a repeating call watches its position and jumps back to
 * the loop point. The settings are read from the profile at each request, so a change counts from
 * the next one on.
 */
#include "core/SoundManager.h"

#include <string>

#include "core/InventoryController.h"

namespace {

// False while there is no profile, so nothing plays before the player's choice is known.
bool IsMusicOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsMusic;
}

bool IsSFXOn() {
    return InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
}

// A null clip counts as 0 s, so a menu waiting for the returned length goes on at once.
float Length(const audio::AudioClip* clip) {
    return clip ? clip->length() : 0.0f;
}

// One source on a child of its own, so the play log names what sounded.
audio::AudioSource* AddSource(engine::GameObject& root, const std::string& name,
                              const std::string& clip, float volume = 1, bool loop = false) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->transform().SetParent(&root.transform(), false);
    auto* source = child->AddComponent<audio::AudioSource>();
    // Otherwise the source could sound as soon as the object is created, without a settings check.
    source->playOnAwake = false;
    source->volume = volume;
    source->loop = loop;
    // The name is empty for sources that get their clip when played, or that use PlayOneShot.
    if (!clip.empty()) source->SetClip(clip);
    return source;
}

// Callers pass indices of sources and clips that exist; a wrong one is a bug to see in the
// log, not a reason to crash the count-up or the kill feed.
template <class T>
bool InRange(const std::vector<T>& list, int index, const char* what) {
    // With six kill count clips, 0 to 5 pass, while -1 and 6 are logged and refused.
    if (index >= 0 && index < static_cast<int>(list.size())) return true;
    engine::Log::Error(std::string("SoundManager: no ") + what + " " + std::to_string(index));
    return false;
}

}  // namespace

void SoundManager::RegisterTemplate() {
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* root = engine::GameObject::Create(kObjectName);
        auto* m = root->AddComponent<SoundManager>();
        m->m_MainMenuSoundVolume = 0.6f;
        m->m_InGameSoundVolume = 0.4f;
        m->m_FadeOutSpeed = 0.5f;
        m->m_LoopStartTime = 0;
        m->m_MainMenuClip = audio::AudioClips::Get("MainMenuMusic");
        // Not a looping source: looping would return to the start of the clip, while
        // LoopMainMenuSound returns to m_LoopStartTime.
        m->m_MainMenuSoundSource = AddSource(*root, "MainMenuMusic", "", m->m_MainMenuSoundVolume);
        m->m_InGameClip = audio::AudioClips::Get("InGameMusic");
        m->m_InGameSoundSource = AddSource(*root, "InGameMusic", "", m->m_InGameSoundVolume, true);
        m->m_ButtonClickClip = audio::AudioClips::Get("ButtonClick");
        m->m_ButtonClickSource = AddSource(*root, "ButtonClick", "");
        m->m_BuyClip = audio::AudioClips::Get("Buy");
        m->m_BuySource = AddSource(*root, "Buy", "");
        // The counters share one looping clip but have a source each, so several figures can tick
        // together and stop separately.
        for (int i = 0; i < kScoreCounterCount; ++i)
            m->m_ScoreCounter.emplace_back(
                AddSource(*root, "ScoreCounter" + std::to_string(i), "ScoreCounter", 1, true));
        m->m_CounterEnd = audio::AudioClips::Get("CounterEnd");
        for (int i = 0; i < kKillCountClipCount; ++i)
            m->m_KillCountClip.push_back(audio::AudioClips::Get("KillCount" + std::to_string(i)));
        m->m_KillCountSource = AddSource(*root, "KillCount", "");
        m->m_LetsGoSource = AddSource(*root, "LetsGo", "LetsGo");
        m->m_Siren = AddSource(*root, "Siren", "Siren");
        m->m_HitMarkerSound = AddSource(*root, "HitMarker", "HitMarker");
        m->m_MissionDoneSource = AddSource(*root, "MissionDone", "MissionDone");
        m->m_WinSource = AddSource(*root, "Win", "Win");
        m->m_LoseSource = AddSource(*root, "Lose", "Lose");
        m->m_FirstKillSound = AddSource(*root, "FirstKill", "FirstKill");
        return root;
    });
}

// InvokeRepeating and CancelInvoke find these methods by their text, so a name changed here must
// change in those calls too.
void SoundManager::BindMethods(engine::MethodTable& table) {
    table.Add("LoopMainMenuSound", &SoundManager::LoopMainMenuSound);
    table.Add("FadeOut", &SoundManager::FadeOut);
}

void SoundManager::Awake() {
    // The newest manager takes the pointer. Release clears it only if it still points to the
    // caller, so destroying an older manager later leaves the newer one in place.
    Claim(this);
    // The name the main menu looks for before it makes another.
    gameObject().SetName(kObjectName);
}

void SoundManager::Start() {
    engine::Object::DontDestroyOnLoad(&gameObject());
    PlayMenuMusic();
}

void SoundManager::OnDestroy() {
    Release(this);
}

// --- music ----------------------------------------------------------------------------------

void SoundManager::PlayMenuMusic() {
    if (!IsMusicOn() || InventoryController::m_Holiday == 1) return;
    audio::AudioSource* source = m_MainMenuSoundSource.Get();
    // Leaving here while the music plays also avoids scheduling a second repeating check.
    if (!source || source->IsPlaying()) return;
    source->clip = m_MainMenuClip;
    source->Play();
    // The period is this one frame's delta time, read once, so the check runs about once a frame.
    InvokeRepeating("LoopMainMenuSound", 0, engine::Time::DeltaTime());
}

void SoundManager::LoopMainMenuSound() {
    audio::AudioSource* source = m_MainMenuSoundSource.Get();
    if (!source) return;
    const float length = Length(m_MainMenuClip);
    // With a 60 s clip and a frame of 0.02 s, the jump back comes once t reaches 59.959.
    const float t = source->time();
    // Back to the loop point just before the end, and again after an outside stop.
    if (engine::Time::DeltaTime() >= length - (t + 0.021f) || t == 0) {
        // Play restarts a source from the time set while it is stopped, not while it plays.
        source->Stop();
        source->SetTime(m_LoopStartTime);
        source->Play();
    }
}

void SoundManager::StopSoundPlayBack() {
    if (!IsMusicOn()) return;
    // The repeating check has to end as well: it takes a position of 0 as an outside stop and
    // would start the music again.
    CancelInvoke("LoopMainMenuSound");
    if (audio::AudioSource* s = m_MainMenuSoundSource.Get()) s->Stop();
    if (audio::AudioSource* s = m_InGameSoundSource.Get()) s->Stop();
}

void SoundManager::PlayInGameMusic() {
    if (!IsMusicOn()) return;
    audio::AudioSource* source = m_InGameSoundSource.Get();
    if (!source || source->IsPlaying()) return;
    source->clip = m_InGameClip;
    source->Play();
}

void SoundManager::FadeOut() {
    struct Music {
        audio::AudioSource* source;
        float volume;
    };
    for (Music m : {Music{m_MainMenuSoundSource.Get(), m_MainMenuSoundVolume},
                    Music{m_InGameSoundSource.Get(), m_InGameSoundVolume}}) {
        if (!m.source || !m.source->IsPlaying()) continue;
        m.source->volume -= m_FadeOutSpeed * engine::Time::DeltaTime();
        if (m.source->volume < 0.1f) {
            m.source->Stop();
            m.source->volume = m.volume;
            CancelInvoke("FadeOut");
        }
        // One track per call: the in-game music is not touched while the menu music is still
        // fading.
        return;
    }
}

// --- effects --------------------------------------------------------------------------------

float SoundManager::PlayButtonClick() {
    // A length of 0 lets the menu act at once instead of waiting for a sound that is not played.
    if (!IsSFXOn()) return 0;
    audio::AudioSource* source = m_ButtonClickSource.Get();
    // A tap during the click does not restart it, but still gets the full length back.
    if (source && !source->IsPlaying()) {
        source->clip = m_ButtonClickClip;
        source->Play();
    }
    return Length(m_ButtonClickClip);
}

float SoundManager::PlayBuySound() {
    if (!IsSFXOn()) return 0;
    if (audio::AudioSource* source = m_BuySource.Get()) source->PlayOneShot(m_BuyClip);
    return Length(m_BuyClip);
}

float SoundManager::PlayLetsGo() {
    if (!IsSFXOn()) return 0;
    audio::AudioSource* source = m_LetsGoSource.Get();
    if (!source) return 0;
    source->Play();
    return Length(source->clip);
}

void SoundManager::PlayCounterSound(int index) {
    if (!IsSFXOn() || !InRange(m_ScoreCounter, index, "score counter")) return;
    if (audio::AudioSource* s = m_ScoreCounter[index].Get()) s->Play();
}

void SoundManager::StopCounterSound(int index, bool _Stop) {
    if (!IsSFXOn() || !InRange(m_ScoreCounter, index, "score counter")) return;
    audio::AudioSource* s = m_ScoreCounter[index].Get();
    if (!s) return;
    s->Stop();
    // With _Stop false the count ends on the closing sound; with true it just falls silent.
    // PlayOneShot leaves the looping clip on the source for the next count.
    if (!_Stop) s->PlayOneShot(m_CounterEnd);
}

void SoundManager::PlayKillCountSound(int indx) {
    if (!IsSFXOn() || !InRange(m_KillCountClip, indx, "kill count clip")) return;
    audio::AudioSource* s = m_KillCountSource.Get();
    if (!s) return;
    // The announcements share one source, so a new one replaces the one still sounding.
    s->clip = m_KillCountClip[indx];
    s->Play();
}

void SoundManager::PlaySiren() {
    if (!IsSFXOn()) return;
    audio::AudioSource* s = m_Siren.Get();
    // Repeated calls let a sounding siren run on instead of starting it over.
    if (s && !s->IsPlaying()) s->Play();
}

void SoundManager::StopSiren() {
    if (!IsSFXOn()) return;
    if (audio::AudioSource* s = m_Siren.Get()) s->Stop();
}

namespace {
// Has no IsPlaying test, unlike the siren: a second hit calls Play again even while the first hit
// still sounds.
void PlayCue(const engine::Ref<audio::AudioSource>& source) {
    if (!IsSFXOn()) return;
    if (audio::AudioSource* s = source.Get()) s->Play();
}
}  // namespace

void SoundManager::PlayWinSound() {
    PlayCue(m_WinSource);
}
void SoundManager::PlayLoseSound() {
    PlayCue(m_LoseSource);
}
void SoundManager::PlayFirstKillSound() {
    PlayCue(m_FirstKillSound);
}
void SoundManager::PlayMissionDone() {
    PlayCue(m_MissionDoneSource);
}
void SoundManager::PlayHitMarkerSound() {
    PlayCue(m_HitMarkerSound);
}
