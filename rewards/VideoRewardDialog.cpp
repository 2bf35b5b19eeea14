/*
 * Builds the rewarded-video dialog's objects in code and wires them to a VideoRewardController.
 * Each window starts hidden, and the controller decides which one shows. The builder fills the
 * controller's references as it goes, and the buttons reach the controller through an engine
 * reference that they look up on each press.
 */
#include "rewards/VideoRewardDialog.h"

#include <string>

#include "core/UiLayout.h"
#include "menus/MenuWidgets.h"

namespace rewards {

using engine::GameObject;
using namespace uilayout;

namespace {

const engine::Color kCoin = kAccent;
const engine::Color kGem{0.45f, 0.75f, 1.0f, 1};

// A modal shade with a window; starts hidden.
GameObject* Modal(const std::string& name, GameObject* parent, engine::Vector2 size,
                  GameObject** window) {
    // The shade is returned because it is what gets shown and hidden; the window comes back
    // through the out parameter as the parent for the contents.
    GameObject* shade = Panel(name, parent, kDim);
    *window = Box("Window", shade, {0, 0}, size);
    (*window)->AddComponent<ui::Image>()->color = kWindow;
    shade->SetActive(false);
    return shade;
}

// An amount cell: a currency label over its figure.
GameObject* Amount(const std::string& name, GameObject* parent, const std::string& currency,
                   engine::Color tint, engine::Ref<ui::Text>& figure) {
    // Coin and gem cells share this position, so they would overlap if both were active. Each
    // starts hidden, and ShowDialog turns on the one that matches the prize.
    GameObject* cell = Box(name, parent, {0, 20}, {320, 150});
    cell->AddComponent<ui::Image>()->color = kRowDark;
    // The cell is only for display, so it must not catch presses.
    cell->GetComponent<ui::Image>()->raycastTarget = false;
    Label("Currency", cell, currency, 28, {0, 45}, {300, 40}, tint);
    ui::Text* text = Label("Amount", cell, "0", 60, {0, -20}, {300, 80});
    text->fontStyle = ui::FontStyle::Bold;
    figure = text;
    cell->SetActive(false);
    return cell;
}

}  // namespace

VideoRewardController* BuildVideoRewardDialog(GameObject* canvas) {
    GameObject* root = UiObject("VideoRewardDialog", canvas);
    Rect(root).anchorMin = {0, 0};
    Rect(root).anchorMax = {1, 1};
    Rect(root).sizeDelta = {0, 0};
    // Awake may pay a left-over prize, but it touches none of the references filled in below, so
    // it does not depend on the layout being finished.
    auto* dialog = root->AddComponent<VideoRewardController>();
    const engine::Ref<VideoRewardController> ref = dialog;
    // Wraps a controller method without arguments as a button handler. A press after the dialog is
    // gone finds an empty reference and does nothing.
    auto call = [ref](void (VideoRewardController::*fn)()) {
        return [ref, fn] {
            if (VideoRewardController* d = ref.Get()) (d->*fn)();
        };
    };

    // Reused by each Modal call below, so a window's contents must be added before the next Modal
    // replaces the pointer.
    GameObject* window = nullptr;
    GameObject* offer = Modal("VideoOffer", root, {720, 460}, &window);
    Label("Title", window, "WATCH A VIDEO", 44, {0, 170}, {680, 60}, kLight)->fontStyle =
        ui::FontStyle::Bold;
    dialog->m_OfferCoin = Amount("CoinPreview", window, "COINS", kCoin, dialog->m_OfferCoinText);
    dialog->m_OfferGem = Amount("GemPreview", window, "GEMS", kGem, dialog->m_OfferGemText);
    MakeButton("WatchVideo", window, "WATCH", {-130, -160}, {240, 76},
               call(&VideoRewardController::WatchVideo));
    // ShowDialog takes arguments, so it cannot go through call; Count makes it close the panels.
    MakeButton(
        "ShowDialog:Count", window, "NO THANKS", {130, -160}, {240, 76},
        [ref] {
            if (VideoRewardController* d = ref.Get()) d->ShowDialog(false, EVideoAdZones::Count);
        },
        kLight);

    GameObject* reward = Modal("VideoReward", root, {720, 460}, &window);
    Label("Title", window, "YOUR REWARD", 44, {0, 170}, {680, 60}, kAccent)->fontStyle =
        ui::FontStyle::Bold;
    dialog->m_RewardCoin = Amount("CoinReward", window, "COINS", kCoin, dialog->m_RewardCoinText);
    dialog->m_RewardGem = Amount("GemReward", window, "GEMS", kGem, dialog->m_RewardGemText);
    // The object is kept, not the button, since the controller looks up its Selectable to turn
    // doubling on and off.
    dialog->m_DoubleButton =
        &MakeButton("DoubleReward", window, "DOUBLE IT", {-130, -160}, {240, 76},
                    call(&VideoRewardController::DoubleReward), kLight)
             ->gameObject();
    MakeButton("GetCoins", window, "CLAIM", {130, -160}, {240, 76},
               call(&VideoRewardController::GetCoins));

    // Has no button: the controller takes it down when the video succeeds or fails.
    GameObject* waiting = Modal("VideoWaiting", root, {720, 300}, &window);
    Label("Title", window, "VIDEO PLAYING", 44, {0, 60}, {680, 60}, kLight)->fontStyle =
        ui::FontStyle::Bold;
    menus::BuildLoadingDots(window, {0, -40}, 56);

    GameObject* failure = Modal("VideoFailed", root, {720, 340}, &window);
    Label("Title", window, "NO VIDEO RIGHT NOW", 40, {0, 90}, {680, 60}, kLight)->fontStyle =
        ui::FontStyle::Bold;
    Label("Text", window, "Nothing was earned. Please try again later.", 28, {0, 10}, {680, 50});
    MakeButton("CloseVideoReward", window, "CLOSE", {0, -100}, {260, 76},
               call(&VideoRewardController::CloseVideoReward));

    // The order must match kOffer, kReward, kWaiting and kFailure, which index this array.
    dialog->m_Panels = {offer, reward, waiting, failure};

    // Kept out of m_Panels, so SetPanels does not close unclaimed credits along with a video.
    GameObject* wall = Modal("OfferWallPanel", root, {720, 380}, &window);
    Label("Title", window, "FREE GEMS EARNED", 44, {0, 120}, {680, 60}, kGem)->fontStyle =
        ui::FontStyle::Bold;
    // Stays empty until AddCreditsFromOffer writes the figure.
    ui::Text* amount = Label("Amount", window, "", 64, {0, 20}, {600, 90});
    amount->fontStyle = ui::FontStyle::Bold;
    dialog->m_OfferWallAmount = amount;
    MakeButton("ClaimOfferWallReward", window, "CLAIM", {0, -120}, {260, 76},
               call(&VideoRewardController::ClaimOfferWallReward));
    dialog->m_OfferWallPanel = wall;
    return dialog;
}

}  // namespace rewards
