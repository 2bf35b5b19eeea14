/*
 * Plays the house ad's video and opens the promoted game's store page. ShowAd starts the PlayVideo
 * coroutine by its bound name; it waits for the player to be prepared, hands its texture to the
 * image and only then shows the ad's first child.
 */
#include "rewards/HouseAdsController.h"

#include "core/GameProps.h"
#include "platform/engine/log.h"

void HouseAdsController::BindMethods(engine::MethodTable& t) {
    t.AddRoutine("PlayVideo", &HouseAdsController::PlayVideo);
}

void HouseAdsController::ShowAd() {
    StartCoroutine("PlayVideo");
}

engine::Routine HouseAdsController::PlayVideo() {
    services::VideoPlayer* player = m_VideoPlayer.Get();
    if (!player) co_return;
    player->Prepare();
    while (m_VideoPlayer && !m_VideoPlayer->IsPrepared()) co_await engine::Seconds{kPrepareCheck};
    // Fetched again because the player may have been destroyed during the waits, which also ends
    // the loop above.
    player = m_VideoPlayer.Get();
    if (!player) co_return;
    if (ui::RawImage* image = m_RawImage.Get()) image->texture = player->Texture();
    player->Play();
    if (transform().ChildCount() > 0) transform().GetChild(0)->gameObject().SetActive(true);
}

void HouseAdsController::OpenLink() {
    const std::string link = GameProps::GetLinkToPromoGame();
    if (link.empty()) {
        engine::Log::Warning("House ad: the promoted id is not a store package id");
        return;
    }
    engine::Application::OpenURL(link);
}
