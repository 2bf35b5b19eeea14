/*
 * Runs a loot box opening from the box dropping in to the return to the menu or a fresh scene.
 * TapLoot leads to Instance_OnBuySuccess, which draws the cards, stores them in Prefs as pending
 * and takes the box and key before the opening animation. ShowCards, TapCard and
 * AddItemToInventory then reveal and credit that stored draw slot by slot, and CreditPendingLoot
 * pays what an interrupted opening left behind. IC::m_LootToOpen carries the rarity through all
 * the delayed steps, so it must not change during an opening.
 */
#include "rewards/LootController.h"

#include <algorithm>
#include <charconv>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/LootType.h"
#include "core/MoneyType.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/TextParse.h"
#include "core/UsersController.h"
#include "menus/GearSwitcher.h"
#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/script/events.h"
#include "platform/services/analytics.h"
#include "platform/store/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "rewards/LootAnimations.h"
#include "rewards/LootDraw.h"
#include "rewards/LootInfo.h"

using IC = InventoryController;

namespace {

// Indexed by an item's loot type, as m_ItemNameColorByType is.
constexpr const char* kTypeNames[3] = {"Common", "Epic", "Legendary"};

// Seconds between one card and the next, both when they appear and when they leave.
constexpr float kCardRevealGap = 0.7f;

bool SoundEffectsOn() {
    return IC::m_PlayerData && IC::m_PlayerData->m_IsSFX;
}

anim::Animator* AnimatorOf(engine::GameObject* go) {
    return go ? go->GetComponent<anim::Animator>() : nullptr;
}

// The animated model of a box: its child 0.
anim::Animator* ModelAnimator(engine::GameObject* box) {
    if (!box || box->transform().ChildCount() == 0) return nullptr;
    return AnimatorOf(&box->transform().GetChild(0)->gameObject());
}

void PostAccount() {
    if (UsersController::_Instance) UsersController::_Instance->UpdateUserStats();
}

float Click() {
    if (SoundManager* s = SoundManager::Instance) return s->PlayButtonClick();
    return 0;
}

// Maps categories 1 to 4 to the owned skins, head, body and foot gear. The pointer leads into the
// profile itself, so it must not outlive m_PlayerData; no profile or another category gives null.
std::vector<int>* OwnedList(int category) {
    if (!IC::m_PlayerData) return nullptr;
    PlayerData& p = *IC::m_PlayerData;
    switch (category) {
        case 1:
            // The skins list is optional and is created on first use, so there is a list to append
            // to.
            if (!p.m_BoughtSkins) p.m_BoughtSkins.emplace();
            return &*p.m_BoughtSkins;
        case 2:
            return &p.GetHeadGear();
        case 3:
            return &p.GetBodyGear();
        case 4:
            return &p.GetFootGear();
        default:
            return nullptr;
    }
}

// Pending cards: one loot index per card slot, -1 once the slot is credited.
std::vector<int> ReadPending() {
    std::vector<int> out;
    if (!store::Prefs::HasKey(LootController::kPendingKey)) return out;
    for (std::string_view piece :
         TextParse::Split(store::Prefs::GetString(LootController::kPendingKey, ""), ',')) {
        int v = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        // The whole piece has to be a number, so 12x is refused. One bad piece voids the list,
        // because skipping it would move the later indices to the wrong card slots.
        if (ec != std::errc() || end != piece.data() + piece.size()) return {};
        out.push_back(v);
    }
    return out;
}

void WritePending(const std::vector<int>& slots) {
    // The key goes once no slot is left to credit: -1,-1,5 is kept, while -1,-1,-1 or an empty
    // list deletes it.
    if (std::none_of(slots.begin(), slots.end(), [](int v) { return v >= 0; })) {
        store::Prefs::DeleteKey(LootController::kPendingKey);
        return;
    }
    store::Prefs::SetString(LootController::kPendingKey, GameProps::ListToString(slots));
}

// Credits slot k of the pending cards; the profile and the pending list are saved together.
// Posts the account unless the caller posts once for several slots: posts in flight together
// may land out of order, an older one last.
std::optional<LootCardCredit> CreditPendingSlot(int k, bool post = true) {
    std::vector<int> slots = ReadPending();
    // A slot that is already -1 ends here, so crediting the same card twice pays once.
    if (k < 0 || static_cast<std::size_t>(k) >= slots.size() || slots[k] < 0) return std::nullopt;
    std::optional<LootCardCredit> credit;
    if (auto item = DecodeLootIndex(slots[k])) credit = CreditLootItem(item->category, item->index);
    // The slot is closed even if its index could not be decoded or credited; otherwise it would
    // stay pending for good.
    slots[k] = -1;
    WritePending(slots);
    IC::Save();
    if (post) PostAccount();
    return credit;
}

void SetCardText(engine::GameObject* card, int child, const std::string& text) {
    // A card with fewer children simply goes without that text.
    if (!card || child >= card->transform().ChildCount()) return;
    if (auto* t = card->transform().GetChild(child)->gameObject().GetComponent<ui::Text>())
        t->text = text;
}

}  // namespace

// Adds the item to the owned list, or pays part of its price when it is already there. Nothing is
// saved here, so the caller has to do it. A missing profile, unknown category or index out of
// range returns nullopt and changes nothing.
std::optional<LootCardCredit> CreditLootItem(int category, int index) {
    std::vector<int>* owned = OwnedList(category);
    if (!owned || index < 0) return std::nullopt;
    const auto j = static_cast<std::size_t>(index);
    int price = 0;
    MoneyType currency = MoneyType::Coin;
    if (category == 1) {
        if (j >= IC::m_Skins.size()) return std::nullopt;
        // A skin priced 0 is valued at kFreeSkinPrice, so its duplicate is not worked out from a
        // price of zero.
        price =
            IC::m_Skins[j].m_Price == 0 ? LootController::kFreeSkinPrice : IC::m_Skins[j].m_Price;
        currency = IC::m_Skins[j].m_Currency;
    } else {
        const std::vector<Gear>& gears = category == 2   ? IC::m_HeadGears
                                         : category == 3 ? IC::m_BodyGears
                                                         : IC::m_FootGears;
        if (j >= gears.size()) return std::nullopt;
        price = gears[j].m_Price;
        currency = gears[j].m_Currency;
    }
    LootCardCredit credit;
    credit.currency = static_cast<int>(currency);
    // Ownership is looked up before adding, which keeps an index from entering the list twice
    // through here.
    if (std::find(owned->begin(), owned->end(), index) == owned->end()) {
        owned->push_back(index);
        ++IC::m_PlayerData->m_NewItemsFromLoot;
        credit.isNew = true;
        return credit;
    }
    // A delta of zero or less falls back to the default, so the division below is never by zero
    // through the tuning.
    const int divisor =
        IC::m_CopyCatDelta > 0 ? IC::m_CopyCatDelta : LootController::kDefaultCopyCatDelta;
    // Whole division rounds down: a price of 100 with a divisor of 3 pays 33, and a price below
    // the divisor pays 0. A negative price counts as 0.
    credit.amount = std::max(price, 0) / divisor;
    (currency == MoneyType::Gem ? IC::GemBalance : IC::CoinBalance) += credit.amount;
    return credit;
}

void LootController::CreditPendingLoot() {
    const std::vector<int> slots = ReadPending();
    bool credited = false;
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k] >= 0) {
            // Each call saves but does not post; the single post after the loop covers all the
            // slots.
            CreditPendingSlot(static_cast<int>(k), false);
            credited = true;
        }
    // This also removes a list that could not be read, which ReadPending returned as empty.
    store::Prefs::DeleteKey(kPendingKey);
    if (credited) PostAccount();
}

// Invoke and StartCoroutine find their targets by these names, so a step missing here breaks the
// chain of the opening.
void LootController::BindMethods(engine::MethodTable& table) {
    table.AddRoutine("ShowCardMesh", &LootController::ShowCardMesh);
    table.AddRoutine("HideCardMesh", &LootController::HideCardMesh);
    table.Add("ShowLoot", &LootController::ShowLoot);
    table.Add("ShowCards", &LootController::ShowCards);
    table.Add("ShowDoneButton", &LootController::ShowDoneButton);
    table.Add("Restart", &LootController::Restart);
    table.Add("MainMenu", &LootController::MainMenu);
    table.AddRoutine("AddItemToInventory", &LootController::AddItemToInventory);
}

// Points the references at the clone's own objects. A new Ref member needs a line here as well, or
// a cloned controller would keep the one it was copied with.
void LootController::RemapReferences(const engine::CloneMap& map) {
    for (auto& r : m_Loots) map.Remap(r);
    for (auto& r : m_Cards) map.Remap(r);
    for (auto& r : m_BoxModels) map.Remap(r);
    for (Sounder& s : m_BoxSounds)
        for (auto& r : s.m_AudioSource) map.Remap(r);
    for (CardSounder* s : {&m_ShowCardDisolve, &m_HideCardDisolve})
        for (auto& r : s->m_AudioSource) map.Remap(r);
    for (auto& r : m_RevealSounds) map.Remap(r);
    map.Remap(m_Preview);
    map.Remap(m_PreviewGear);
    map.Remap(m_DoneButton);
    map.Remap(m_MenuCanvas);
}

void LootController::Awake() {
    m_Instance = this;
    m_IsFree = IC::m_IsFreeLootBoxOpening;
    // The flag is for this visit only: a free visit left early must not make the next one free.
    IC::m_IsFreeLootBoxOpening = false;
    // A free opening uses rarity 0, whatever box was chosen before.
    if (m_IsFree) IC::m_LootToOpen = 0;
    Invoke("ShowLoot", 0.5f);
}

void LootController::Start() {
    // On a free visit the menu canvas is left as the scene has it.
    if (engine::GameObject* menus = m_MenuCanvas.Get(); menus && !m_IsFree) menus->SetActive(true);
}

void LootController::OnDestroy() {
    // The pointer is cleared only if it is still this object, as a newer controller may have
    // registered itself in Awake.
    if (m_Instance == this) m_Instance = nullptr;
}

void LootController::HideAllLoots() {
    for (int r = 0; r < 3; ++r) {
        if (engine::GameObject* b = m_Loots[r].Get()) b->SetActive(false);
        if (engine::GameObject* m = m_BoxModels[r].Get()) m->SetActive(false);
        // Source 4 is the waiting sound that ShowLoot starts; it has to be stopped along with the
        // box it belongs to.
        if (auto* wait = m_BoxSounds[r].m_AudioSource.size() > 4
                             ? m_BoxSounds[r].m_AudioSource[4].Get()
                             : nullptr)
            wait->Stop();
    }
}

void LootController::ShowLoot() {
    const int r = IC::m_LootToOpen;
    // The rarity indexes the box, model and sound arrays, so a value outside 0 to 2 shows nothing.
    if (r < 0 || r > 2) return;
    if (engine::GameObject* box = m_Loots[r].Get()) box->SetActive(true);
    if (engine::GameObject* model = m_BoxModels[r].Get()) {
        model->SetActive(true);
        if (anim::Animator* a = ModelAnimator(model)) a->Play("DropDown");
    }
    PlayBoxSound(r, 0);
    PlayBoxSound(r, 4);
}

void LootController::PlayBoxSound(int rarity, int source) {
    const Sounder& s = m_BoxSounds[static_cast<std::size_t>(rarity)];
    // Only the upper bound of the source is tested; callers pass 0 to 4.
    if (!SoundEffectsOn() || source >= static_cast<int>(s.m_AudioSource.size())) return;
    audio::AudioSource* a = s.m_AudioSource[static_cast<std::size_t>(source)].Get();
    if (!a) return;
    const auto i = static_cast<std::size_t>(source);
    // A source without its own entry in m_TimeToStart plays with no delay.
    a->PlayDelayed(i < s.m_TimeToStart.size() ? s.m_TimeToStart[i] : 0.0f);
}

void LootController::PlayCardSound(CardSounder& sounder, int slot) {
    if (!SoundEffectsOn() || slot >= static_cast<int>(sounder.m_AudioSource.size()) ||
        sounder.m_Clip.empty())
        return;
    audio::AudioSource* a = sounder.m_AudioSource[static_cast<std::size_t>(slot)].Get();
    if (!a) return;
    // This relies on the integer Range leaving out its upper bound, so the clip count itself never
    // becomes an index.
    a->clip = sounder.m_Clip[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(sounder.m_Clip.size())))];
    a->volume = engine::Random::Range(sounder.m_RandomVolume.first, sounder.m_RandomVolume.second);
    a->pitch = engine::Random::Range(sounder.m_RandomePitch.first, sounder.m_RandomePitch.second);
    a->Play();
}

void LootController::TapLoot(int _Type) {
    // A second tap during an opening would draw again and take another box and key.
    if (m_HasStartOpening) return;
    // A free opening ignores the tapped type and needs no box or key.
    if (m_IsFree) {
        Instance_OnBuySuccess(false);
        return;
    }
    if (_Type < 0 || _Type > 2) return;
    IC::m_LootToOpen = _Type;
    if (LootInfo::CanOpen(_Type)) {
        // Set on this path alone, so a free opening never reaches the counters below with it on.
        m_ConsumeOnOpening = true;
        Instance_OnBuySuccess(false);
        return;
    }
    // Without the means to open this box, the tap leads to its info panel instead.
    if (auto* info = engine::Object::FindObjectOfType<LootInfo>()) info->OpenLootInfoPanel(_Type);
}

void LootController::Instance_OnBuySuccess(bool) {
    const int r = IC::m_LootToOpen;
    m_HasStartOpening = true;
    if (m_IsFree && IC::m_PlayerData) {
        // Cleared now, not at Done: a game stopped mid-opening must not offer the box again.
        IC::m_PlayerData->m_FreeLootOffer = 0;
    }
    // Drawn as the box is consumed and kept with it, so the cards survive a stop.
    const std::string result = GameProps::ChooseLoot(static_cast<LootType>(r));
    std::vector<int> slots;
    if (auto parsed = ParseLootResult(result))
        slots = *parsed;
    else
        engine::Log::Error("Problem : " + result);
    // Each string holds one slot's index, and slots beyond the draw are emptied: a draw of 12 and
    // 40 gives 12, then 40, then empty strings.
    for (std::size_t k = 0; k < m_Loot.size(); ++k)
        m_Loot[k] = k < slots.size() ? std::to_string(slots[k]) : std::string();
    // The box and key leave in the same save that keeps their cards.
    if (m_ConsumeOnOpening) {
        m_ConsumeOnOpening = false;
        --LootInfo::BoxCounter(r);
        --LootInfo::KeyCounter(r);
    }
    WritePending(slots);
    IC::Save();
    PostAccount();
    if (!m_IsFree) {
        if (GameProps::m_AnalyticsIsReady)
            services::Analytics::LogEvent("Loot_Opened", std::to_string(r), 1);
        // The texts are refreshed after the counters went down, so they show what is left.
        if (auto* info = engine::Object::FindObjectOfType<LootInfo>()) info->UpdateLootTexts();
    }
    if (engine::GameObject* box = m_Loots[r].Get()) box->SetActive(false);
    if (m_BoxSounds[r].m_AudioSource.size() > 4)
        if (audio::AudioSource* wait = m_BoxSounds[r].m_AudioSource[4].Get()) wait->Stop();
    if (anim::Animator* a = ModelAnimator(m_BoxModels[r].Get())) a->Play("Open");
    // The three opening sounds are queued together; their entries in m_TimeToStart spread them
    // over the animation.
    for (int source = 1; source <= 3; ++source) PlayBoxSound(r, source);
    // The log lists the cards as category and index, for example 1_4,2_0, leaving out any that do
    // not decode.
    std::string cards;
    for (int slot : slots)
        if (auto item = DecodeLootIndex(slot))
            cards += (cards.empty() ? "" : ",") + std::to_string(item->category) + "_" +
                     std::to_string(item->index);
    script::Events::Log("loot-open", {{"rarity", r}, {"cards", cards}});
    // ShowCards switches the box models off, so this delay has to leave the Open clip time to be
    // seen.
    Invoke("ShowCards", m_ShowCardTimes[r]);
}

void LootController::ShowCards() {
    const int n = LootCardCount(IC::m_LootToOpen);
    const auto placeX = [this](int k, float x) {
        engine::GameObject* card = m_Cards[k].Get();
        auto* rect = card ? card->GetComponent<ui::RectTransform>() : nullptr;
        if (rect) rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
    };
    // Two cards go to either side of the centre. With three, the middle one keeps its place from
    // the layout, and a single card is not moved at all.
    if (n == 2) {
        placeX(0, -m_TwoCardPosX);
        placeX(1, m_TwoCardPosX);
    } else if (n == 3) {
        placeX(0, -m_ThreeCardPosX);
        placeX(2, m_ThreeCardPosX);
    }
    for (engine::Ref<engine::GameObject>& model : m_BoxModels)
        if (engine::GameObject* m = model.Get()) m->SetActive(false);
    if (engine::GameObject* preview = m_Preview.Get()) preview->SetActive(true);
    StartCoroutine("ShowCardMesh", engine::Arg(n));
}

// The argument is the number of cards to show, not the index of one, and is capped at 3.
engine::Routine LootController::ShowCardMesh(int _ID) {
    for (int i = 0; i < std::min(_ID, 3); ++i) {
        if (engine::GameObject* card = m_Cards[i].Get()) {
            card->SetActive(true);
            if (anim::Animator* a = AnimatorOf(card)) a->Play("Show");
        }
        PlayCardSound(m_ShowCardDisolve, i);
        co_await engine::Seconds{kCardRevealGap};
    }
}

engine::Routine LootController::HideCardMesh(int _ID) {
    for (int i = 0; i < std::min(_ID, 3); ++i) {
        engine::GameObject* card = m_Cards[i].Get();
        // Cards that are missing or already off are passed over without a wait, so a larger count
        // than was shown does no harm.
        if (!card || !card->ActiveSelf()) continue;
        if (anim::Animator* a = AnimatorOf(card)) a->Play("Hide");
        PlayCardSound(m_HideCardDisolve, i);
        co_await engine::Seconds{kCardRevealGap};
    }
    // The wait after the last card, 0.7 seconds, outlasts the 0.31 of the Hide clip, so the
    // preview goes only once that card is away.
    if (engine::GameObject* preview = m_Preview.Get()) preview->SetActive(false);
}

void LootController::Reveal(int slot, int category, int index, engine::Color face) {
    engine::GameObject* card = m_Cards[static_cast<std::size_t>(slot)].Get();
    if (anim::Animator* a = AnimatorOf(card)) {
        // The flip is built at the first turn because the face colour depends on the drawn item. A
        // card that already has the state keeps it.
        if (!a->HasState("Open")) a->AddState("Open", rewards::CardFlip(m_CardBackColor, face));
        a->Play("Open");
    } else if (auto* image = card ? card->GetComponent<ui::Image>() : nullptr) {
        image->color = face;
    }
    if (audio::AudioSource* s = m_RevealSounds[static_cast<std::size_t>(slot)].Get();
        s && SoundEffectsOn()) {
        if (m_FlipClip) s->PlayOneShot(m_FlipClip);
        const auto type = LootItemType({category, index});
        // An item with no known type uses the first clip.
        s->clip = m_RevealClips[static_cast<std::size_t>(type ? static_cast<int>(*type) : 0)];
        // Delayed by 0.18 seconds, the moment the turning card changes to its face.
        s->PlayDelayed(rewards::kCardFlipLength / 2);
    }
    // The figure puts on what the card holds: skins (1) as the skin, gear in its slot.
    if (GearSwitcher* gear = m_PreviewGear.Get())
        gear->SetGear(category == 1 ? 3 : category - 2, index);
}

void LootController::TapCard(int k) {
    const int r = IC::m_LootToOpen;
    // SetLootToCard fills m_Items[k] for every turned card, even one with nothing to show, so a
    // repeated tap stops here and is not counted or credited again.
    if (k < 0 || k >= LootCardCount(r) || !m_Items[k].empty()) return;
    ++m_OpenedCardCount;
    int index = -1;
    if (auto parsed = ParseLootResult(m_Loot[k]); parsed && parsed->size() == 1)
        index = (*parsed)[0];
    // This has to come before AddItemToInventory starts, which reads the record written here.
    SetLootToCard(index, k);
    // A card turns once: its button goes with the turn.
    if (engine::GameObject* card = m_Cards[k].Get(); card && card->transform().ChildCount() > 5)
        card->transform().GetChild(5)->gameObject().SetActive(false);
    StartCoroutine("AddItemToInventory", engine::Arg(k));
    // Counts turned cards, not credited ones; the last credit runs on its own delay in
    // AddItemToInventory.
    if (m_OpenedCardCount == LootCardCount(r)) Invoke("ShowDoneButton", kDoneDelay);
}

void LootController::SetLootToCard(int indx, int _CardID) {
    engine::GameObject* card = m_Cards[_CardID].Get();
    const auto item = DecodeLootIndex(indx);
    if (!item) {
        // Nothing to show or credit; the card stays turned so the opening can finish.
        m_Items[_CardID] = "-";
        return;
    }
    const auto type = LootItemType(*item);
    std::string name;
    if (item->category == 1)
        name = IC::m_Skins[item->index].m_Name;
    else {
        const auto& gears = item->category == 2   ? IC::m_HeadGears
                            : item->category == 3 ? IC::m_BodyGears
                                                  : IC::m_FootGears;
        name = gears[item->index].m_Name;
    }
    // The record for head gear 5 is 2_5. It is written before the test for a card object, so an
    // item is still credited when its card is missing.
    m_Items[_CardID] = std::to_string(item->category) + "_" + std::to_string(item->index);
    if (!card) return;
    // An unknown type is shown with the name and colour of type 0.
    const int t = type ? static_cast<int>(*type) : 0;
    SetCardText(card, 0, name);
    SetCardText(card, 1, kTypeNames[t]);
    SetCardText(card, 2, "?");
    // The turn comes last, with the texts already in place for when the face appears.
    Reveal(_CardID, item->category, item->index, m_ItemNameColorByType[t]);
}

engine::Routine LootController::AddItemToInventory(int _CardID) {
    const std::string record = m_Items[_CardID];
    std::optional<LootCardCredit> credit;
    // A record without an underscore marks a card that had no item. It is logged and earns
    // nothing, but still counts towards the total below.
    if (record.find('_') == std::string::npos) {
        engine::Log::Error("Problem : " + record);
    } else {
        co_await engine::Seconds{kCreditDelay};
        // The credit is taken from the pending list by slot, not from the record, so what is paid
        // is what was stored at the draw.
        credit = CreditPendingSlot(_CardID);
    }
    if (credit) {
        if (credit->isNew) {
            ++m_NewItems;
        } else {
            ++m_Duplicates;
            // A duplicate shows what it paid, such as 33 x coins; a currency other than 0 reads as
            // gems.
            SetCardText(m_Cards[_CardID].Get(), 3,
                        std::to_string(credit->amount) + " x " +
                            (credit->currency != 0 ? "gems" : "coins"));
        }
    }
    // Cards without a credit are counted too, so the summary is logged once, after the last card
    // of the box.
    if (++m_CreditedCards == LootCardCount(IC::m_LootToOpen)) {
        script::Events::Log(
            "loot",
            {{"rarity", IC::m_LootToOpen}, {"items", m_NewItems}, {"duplicates", m_Duplicates}});
    }
}

void LootController::ShowDoneButton() {
    if (engine::GameObject* b = m_DoneButton.Get()) b->SetActive(true);
}

void LootController::Done() {
    // Clamped because it indexes m_MaxTimeToHideCard below.
    const int r = std::clamp(IC::m_LootToOpen, 0, 2);
    m_HasStartOpening = false;
    if (engine::GameObject* b = m_DoneButton.Get()) b->SetActive(false);
    // Rarity plus one is the count of cards to hide: one for rarity 0, three for rarity 2.
    StartCoroutine("HideCardMesh", engine::Arg(r + 1));
    Click();
    // A free opening ends in the main menu, while any other reloads this scene for the next box.
    // Both wait for the cards to leave first.
    if (m_IsFree) {
        Invoke("MainMenu", m_MaxTimeToHideCard[r] + 1.0f);
        IC::Save();
        PostAccount();
        return;
    }
    Invoke("Restart", m_MaxTimeToHideCard[r] + 1.0f);
}

void LootController::Restart() {
    // The reload brings a new controller, which is why the turned cards, counters and flip states
    // are not reset by hand.
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneBuildIndex());
}

void LootController::OpenMainMenu() {
    // The menu button does nothing while an opening runs; Done clears the flag.
    if (m_HasStartOpening) return;
    // Leaves one second after the delay returned by the click sound.
    Invoke("MainMenu", Click() + 1.0f);
}

void LootController::MainMenu() {
    engine::SceneManager::LoadScene(SceneName::MainMenu);
}
