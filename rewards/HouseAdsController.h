#pragma once
// The main menu's house ad: the game's own promotional video, shown once it is prepared
// (checked once a second), with a button to the promoted game's store page.
#include "platform/engine/engine.h"
#include "platform/services/video_player.h"
#include "platform/ui/graphic.h"

class HouseAdsController : public engine::Component {
public:
    static constexpr float kPrepareCheck = 1.0f;

    engine::Ref<services::VideoPlayer> m_VideoPlayer;
    engine::Ref<ui::RawImage> m_RawImage;

    void ShowAd();
    engine::Routine PlayVideo();
    // Opens the store page, only for a promoted id of the package-id form.
    void OpenLink();

protected:
    void BindMethods(engine::MethodTable& table) override;
};
