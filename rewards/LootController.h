#pragma once
// The loot opening of the scene "Chest_Menu": one box and one key of the chosen rarity (none
// for the free box) give its cards, each credited when the player turns it. The draw is kept
// as pending cards from the moment the box is consumed, so nothing paid for is lost when the
// game stops before every card is credited.
#include <array>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "rewards/CardSounder.h"
#include "rewards/Sounder.h"

class GearSwitcher;

class LootController : public engine::Component {
public:
    ENGINE_COPYABLE(LootController)
    static inline LootController* m_Instance = nullptr;
    static constexpr const char* kPendingKey = "PendingLoot";
    static constexpr int kDefaultCopyCatDelta = 10;
    static constexpr int kFreeSkinPrice = 40;
    static constexpr float kCreditDelay = 1.2f;
    static constexpr float kDoneDelay = 1.5f;

    // The tap target of each rarity's box, on the screen.
    std::array<engine::Ref<engine::GameObject>, 3> m_Loots;
    // The boxes in the world; child 0 is the model whose animator drops, shakes and opens it.
    std::array<engine::Ref<engine::GameObject>, 3> m_BoxModels;
    std::array<Sounder, 3> m_BoxSounds;
    CardSounder m_ShowCardDisolve;
    CardSounder m_HideCardDisolve;
    // Per card slot: the sound of the turn, then of the item's rarity.
    std::array<engine::Ref<audio::AudioSource>, 3> m_RevealSounds;
    audio::AudioClip* m_FlipClip = nullptr;
    std::array<audio::AudioClip*, 3> m_RevealClips{};
    // The figure that wears what the turned cards hold; shown with the cards.
    engine::Ref<engine::GameObject> m_Preview;
    engine::Ref<GearSwitcher> m_PreviewGear;
    engine::Color m_CardBackColor{0.20f, 0.22f, 0.30f, 1};
    // Holds the back button, the info pages and the store; shown on paid visits only.
    engine::Ref<engine::GameObject> m_MenuCanvas;
    std::array<engine::Color, 3> m_ItemNameColorByType{engine::Color{0.55f, 0.60f, 0.66f, 1},
                                                       engine::Color{0.62f, 0.33f, 0.86f, 1},
                                                       engine::Color{0.96f, 0.70f, 0.15f, 1}};
    std::array<engine::Ref<engine::GameObject>, 3> m_Cards;
    engine::Ref<engine::GameObject> m_DoneButton;
    std::array<float, 3> m_ShowCardTimes{1.0f, 1.2f, 1.4f};
    std::array<float, 3> m_MaxTimeToHideCard{0.7f, 1.4f, 2.1f};
    float m_TwoCardPosX = 150;
    float m_ThreeCardPosX = 290;
    int m_OpenedCardCount = 0;
    std::array<std::string, 3> m_Items;
    std::array<std::string, 3> m_Loot;
    bool m_HasStartOpening = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void HideAllLoots();
    void ShowLoot();
    // A tap on the box of this rarity.
    void TapLoot(int _Type);
    // A tap on card slot k.
    void TapCard(int k);
    void Instance_OnBuySuccess(bool _IsSuccess);
    void ShowCards();
    // Shows the first _ID cards one after another.
    engine::Routine ShowCardMesh(int _ID);
    // Puts the first _ID cards away one after another.
    engine::Routine HideCardMesh(int _ID);
    void SetLootToCard(int indx, int _CardID);
    engine::Routine AddItemToInventory(int _CardID);
    void ShowDoneButton();
    void Done();
    void Restart();
    void OpenMainMenu();
    void MainMenu();

    // Credits the cards of an opening that were not credited before the game stopped.
    static void CreditPendingLoot();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    void PlayBoxSound(int rarity, int source);
    void PlayCardSound(CardSounder& sounder, int slot);
    // The card turns to its face in this colour; the figure puts the item on.
    void Reveal(int slot, int category, int index, engine::Color face);

    bool m_IsFree = false;
    bool m_ConsumeOnOpening = false;
    int m_CreditedCards = 0;
    int m_NewItems = 0;
    int m_Duplicates = 0;
};

// What crediting one card did: a new item, or a duplicate paid in the item's currency.
struct LootCardCredit {
    bool isNew = false;
    int amount = 0;
    int currency = 0;  // MoneyType
};
// Adds the item of the category digit and index to the owned lists, or pays its duplicate.
// Nothing for an item outside the catalogues.
std::optional<LootCardCredit> CreditLootItem(int category, int index);
