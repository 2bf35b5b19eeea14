/*
 * Builds the widgets of the boost offer and wires them to a BoostOfferController, which it
 * returns. The buttons call the controller through a checked reference, and the controller in turn
 * shows, hides and moves the objects stored in its fields here. Some links go by object name, so
 * the names "Title" and "Text" must match what the controller looks up.
 */
#include "rewards/BoostOfferPanel.h"

#include <string>

#include "core/InventoryController.h"
#include "core/UiLayout.h"

namespace rewards {

using engine::GameObject;
using namespace uilayout;

namespace {

const engine::Color kItem{0.20f, 0.22f, 0.28f, 1};
const engine::Color kGem{0.45f, 0.75f, 1.0f, 1};
const char* kPairNames[3] = {"ARMOR", "AMMO", "DAMAGE"};

// An id beyond the catalogue is captioned in coins; the price is the same in both currencies.
std::string PriceCaption(int boost) {
    const auto& boosts = InventoryController::m_Boosts;
    const bool gem = boost < static_cast<int>(boosts.size()) &&
                     boosts[static_cast<std::size_t>(boost)].m_Currency == MoneyType::Gem;
    return std::to_string(BoostOfferController::kPrice) + (gem ? " GEMS" : " COINS");
}

}  // namespace

BoostOfferController* BuildBoostOffer(GameObject* parent, engine::Vector2 offset) {
    GameObject* box = Box("BoostOffer", parent, offset, {552, 224}, {0.5f, 0});
    auto* offer = box->AddComponent<BoostOfferController>();
    // One item's width of 176 plus a gap of 8, so three items fill 544 of the box's 552.
    offer->m_DefaultLeftPositionX = 184;
    const engine::Ref<BoostOfferController> ref = offer;
    // ShowTimer finds this label by its name to swap it with the timer.
    Label("Title", box, "BOOST YOUR NEXT MATCH", 20, {0, -4}, {552, 28}, kAccent,
          ui::TextAnchor::MiddleCenter, {0.5f, 1});
    for (int k = 0; k < 3; ++k) {
        GameObject* item = Box("Item" + std::to_string(k), box, {0, -14}, {176, 180});
        item->AddComponent<ui::Image>()->color = kItem;
        Label("Name", item, kPairNames[k], 20, {0, 66}, {170, 30}, kLight);
        for (int b = 0; b < 2; ++b) {
            // Pair k sells ids 2k and 2k + 1, so item 1 has the buttons for boosts 2 and 3. The
            // button's colour goes by its place in the pair, while the caption goes by the boost's
            // currency.
            const int id = 2 * k + b;
            MakeButton(
                "BuyBoost:" + std::to_string(id), item, PriceCaption(id), {0, 32 - b * 46.0f},
                {160, 40},
                [ref, id] {
                    // The reference is looked up at each press, so a press after the controller is
                    // gone does nothing.
                    if (BoostOfferController* o = ref.Get()) o->BuyBoost(id);
                },
                b == 0 ? kAccent : kGem)
                ->gameObject()
                .GetComponentInChildren<ui::Text>(true)
                ->fontSize = 18;
        }
        // A video pays for the first boost of the pair only: id 0, 2 or 4.
        const int id = 2 * k;
        MakeButton(
            "BuyWithAd:" + std::to_string(id), item, "WATCH VIDEO", {0, -60}, {160, 40},
            [ref, id] {
                if (BoostOfferController* o = ref.Get()) o->BuyWithAd(id);
            },
            kLight)
            ->gameObject()
            .GetComponentInChildren<ui::Text>(true)
            ->fontSize = 18;
        offer->m_Boosts[static_cast<std::size_t>(k)] = item;
    }
    ui::Text* none =
        Label("NoMoreBoosts", box, "Every boost is running.", 22, {0, -10}, {540, 40}, kLight);
    none->gameObject().SetActive(false);
    offer->m_NoMoreBoosts = &none->gameObject();
    // In the title's place while a boost bought here runs.
    ui::Text* timer = Label("BoostTimer", box, "", 20, {0, -4}, {552, 28}, kAccent,
                            ui::TextAnchor::MiddleCenter, {0.5f, 1});
    timer->gameObject().SetActive(false);
    offer->m_Timer = timer;

    // Above the browser: taking every press while the boost starts, then any message.
    GameObject* canvas = MakeCanvas("BoostCanvas", 30);
    GameObject* waiting = Panel("BoostPurchase", canvas, kDim);
    Label("Text", waiting, "Starting your boost...", 36, {0, 0}, {800, 60});
    waiting->SetActive(false);
    offer->m_PurchasePanel = waiting;
    GameObject* message = Panel("BoostMessage", canvas, kDim);
    GameObject* window = Box("Window", message, {0, 0}, {760, 260});
    window->AddComponent<ui::Image>()->color = kWindow;
    // The text hangs on the panel itself rather than on the window, because Fail looks it up from
    // the panel. It is created after the window, and wraps since the failure message is long.
    ui::Text* text = Label("Text", message, "", 26, {0, 40}, {700, 110});
    text->horizontalOverflow = ui::WrapMode::Wrap;
    const engine::Ref<GameObject> messageRef = message;
    MakeButton("CloseBoostMessage", window, "OK", {0, -80}, {220, 64}, [messageRef] {
        if (GameObject* m = messageRef.Get()) m->SetActive(false);
    });
    message->SetActive(false);
    offer->m_MessagePanel = message;
    return offer;
}

}  // namespace rewards
