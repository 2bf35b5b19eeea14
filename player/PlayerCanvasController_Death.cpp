// The death screen with its automatic respawn, and the battle royale's end screens with
// their reward, paid once.
#include <algorithm>
#include <climits>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "match/GM_PUBG.h"
#include "match/GameModeManager.h"
#include "match/RoomProperty.h"
#include "platform/net/network.h"
#include "platform/net/network_view.h"
#include "platform/script/events.h"
#include "player/CanvasChildren.h"
#include "player/NetPlayer.h"
#include "player/PlayerCanvasController.h"
#include "player/PlayerController.h"
#include "player/PlayerMessage.h"
#include "player/UIContainer.h"
#include "player/WeaponController.h"
#include "rewards/BattleRoyaleReward.h"
#include "rewards/PrizeController.h"

namespace {

using engine::GameObject;
using hud::Child;
using hud::Show;

// False without a current mode, so the death screen then takes the ordinary respawn path.
bool IsBattleRoyale() {
    GameMode* mode = GameModeManager::CurrentGamemode();
    return mode && mode->GetGamemodeType() == GameType::PUBG;
}

// Counts back from the end: with five children, fromEnd 0 gives index 4 and fromEnd 1 gives index
// 3. A panel can therefore gain blocks at its front without moving what is read here, but not at
// its end.
GameObject* LastChild(GameObject* go, int fromEnd = 0) {
    return go ? Child(go, go->transform().ChildCount() - 1 - fromEnd) : nullptr;
}

// Lets a graphic be shown or hidden by its object and skips a null one. The inner call passes a
// GameObject pointer and so goes to hud::Show, not back into this template.
template <class G>
void Show(G* graphic, bool on) {
    if (graphic) Show(&graphic->gameObject(), on);
}

// Labels are optional: a missing one is skipped, and the rest of the screen is still filled.
void SetText(ui::Text* t, const std::string& text) {
    if (t) t->text = text;
}

// A missing child or one without a text component ends up as null, which SetText ignores.
void SetChildText(GameObject* block, int i, const std::string& text) {
    GameObject* c = Child(block, i);
    SetText(c ? c->GetComponent<ui::Text>() : nullptr, text);
}

// Ids from peers pick names and pictures only when they are in range.
const std::string& Item(const std::vector<std::string>& names, int id) {
    // Returned by reference, so the empty fallback has to outlive the call.
    static const std::string none;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. With three
    // names, ids 0 to 2 give a name and -1 or 3 gives the empty string.
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)]
                                                             : none;
}

// Same range rule as Item, but it returns a copy because the name is a field of the weapon record.
// An unknown id gives an empty name.
std::string WeaponName(int id) {
    const auto& weapons = InventoryController::m_Weapons;
    return id >= 0 && static_cast<size_t>(id) < weapons.size()
               ? weapons[static_cast<size_t>(id)].m_WeaponName
               : std::string();
}

// Without an ItemContainer there are no names to pick from, so the result is empty just as for an
// id out of range.
std::string WeaponSprite(int id) {
    return ItemContainer::m_Instance ? Item(ItemContainer::m_Instance->GetWeaponSprite(), id)
                                     : std::string();
}

std::string FlagTexture(int id) {
    return ItemContainer::m_Instance ? Item(ItemContainer::m_Instance->GetFlag(), id)
                                     : std::string();
}

// Fills either the killer's card on the death screen or the player's own card on the win screen.
// Names and levels go through PlayerMessage::Shown before display, as they can come from other
// players.
void SetCard(ui::Text* name, ui::Text* weaponName, ui::Image* weapon, ui::Text* kd, ui::Text* rank,
             ui::RawImage* flag, const std::string& player, int weaponId, int kills, int deaths,
             const std::string& level, int flagId) {
    SetText(name, PlayerMessage::Shown(player, PlayerMessage::kMaxNameLength));
    SetText(weaponName, WeaponName(weaponId));
    // Assigned even when the id is unknown, so a picture from an earlier death does not stay on
    // the card.
    if (weapon) weapon->sprite = WeaponSprite(weaponId);
    SetText(kd, std::to_string(kills) + "/" + std::to_string(deaths));
    SetText(rank, PlayerMessage::Shown(level, 8));
    if (flag) {
        flag->texture = FlagTexture(flagId);
        // With no texture name the flag is switched off, and a later known flag switches it on
        // again.
        flag->SetEnabled(!flag->texture.empty());
    }
}

// Seconds of the round so far by the room's stamp.
int64_t Elapsed() {
    // The stamp is looked up only while in a room; otherwise the start stays unset.
    const net::Room* room = net::Network::InRoom() ? net::Network::CurrentRoom() : nullptr;
    std::optional<double> start;
    if (room) {
        try {
            // Reading the stamp can throw. That is treated like a missing stamp, so the end screen
            // still opens.
            start = RoomProperty::StartTime.Read(room->customProperties);
        } catch (const std::exception&) {
            start.reset();
        }
    }
    return BattleRoyaleReward::ElapsedSeconds(start, net::Network::Time());
}

}  // namespace

// --- death screen ----------------------------------------------------------------------------

void PlayerCanvasController::ShowDieMenu(const std::string& killer, int weaponId,
                                         const std::string& rank, int kills, int deaths, int flag,
                                         bool isZone) {
    const bool battleRoyale = IsBattleRoyale();
    // The winner's screen stays: a grenade or missile that lands after the win is no
    // second end of the match.
    if (battleRoyale && (m_WinPanel || m_ResultPaid)) return;
    // The kill camera takes over the view; without one the own view stays behind the screen.
    if (PC && PC->m_Camera && KillCameraShown()) PC->m_Camera->SetEnabled(false);
    UIContainer& ui = *m_UI;
    SetCard(ui.m_KillerName, ui.m_KillerWeaponName, ui.m_KillerWeapon, ui.m_KD, ui.m_KillerRank,
            ui.m_KillerFlag, killer, weaponId, kills, deaths, rank, flag);
    // The panel's order matters: the result block is its last child and the respawn block the one
    // before it.
    GameObject* result = LastChild(ui.m_KillPanel);
    GameObject* respawn = LastChild(ui.m_KillPanel, 1);
    Show(ui.m_KillPanel, true);
    if (!battleRoyale) {
        // Turned on again here because a battle royale death by the zone hides these details on
        // the same panel.
        ShowKillerDetails(true);
        Show(respawn, true);
        Show(result, false);
        // Cancelled before it is started, so a second death cannot leave two timers counting down
        // at double speed.
        CancelInvoke("AutoRespawn");
        InvokeRepeating("AutoRespawn", 0, 1);
        return;
    }
    Show(respawn, false);
    // The own copy is hidden already: the place is one behind everyone still shown.
    int alive = 0;
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
        if (p->m_IsVisible) ++alive;
    // With four players still visible the place is 5.
    const int place = alive + 1;
    NetPlayer* own = PC ? PC->m_Owner : nullptr;
    const int points = BattleRoyaleReward::Points(own ? own->PointCount() : 0, place, Elapsed());
    // Must come before PayResult, which pays the m_Result computed in here.
    ShowResult(result, place, points, own ? own->KillCount() : 0);
    // A death by the zone has no killer to show, so the notice takes the place of the card.
    ShowKillerDetails(!isZone);
    Show(Child(result, kZoneNotice), isZone);
    PayResult(ui.m_KillPanel, own ? own->KillCount() : 0);
    EndSounds(false);
    Show(result, true);
}

// Besides the card's own fields this switches the first child of the flag's parent, which is not
// held in UIContainer.
void PlayerCanvasController::ShowKillerDetails(bool show) {
    UIContainer& ui = *m_UI;
    Show(ui.m_KillerName, show);
    Show(ui.m_KillerWeaponName, show);
    Show(ui.m_KillerWeapon, show);
    Show(ui.m_KD, show);
    Show(ui.m_KillerRank, show);
    if (ui.m_KillerFlag) {
        Show(ui.m_KillerFlag, show);
        engine::Transform* parent = ui.m_KillerFlag->transform().Parent();
        Show(parent ? Child(&parent->gameObject(), 0) : nullptr, show);
    }
}

// Runs once a second from ShowDieMenu. A timer of 3 shows 3, 2 and 1 on three ticks, and the
// fourth calls Respawn. The test is for exactly zero, so the timer must not start negative.
void PlayerCanvasController::AutoRespawn() {
    if (m_AutoSpawnTimer != 0) {
        if (m_UI->m_RespawnButtons)
            m_UI->m_RespawnButtons->text = "Auto Spawn in " + std::to_string(m_AutoSpawnTimer);
        --m_AutoSpawnTimer;
        return;
    }
    Respawn();
}

// True if some player's kill camera is active in the scene, whichever player it belongs to.
bool PlayerCanvasController::KillCameraShown() {
    for (NetPlayer* p : engine::Object::FindObjectsOfType<NetPlayer>())
        if (p->PC && p->PC->m_KillCamera && p->PC->m_KillCamera->ActiveInHierarchy()) return true;
    return false;
}

// --- win screen ------------------------------------------------------------------------------

void PlayerCanvasController::ShowPUBGWinPanel() {
    if (m_WinPanel) return;
    // Set before the rest: it stops a second call and also makes ShowDieMenu return early in a
    // battle royale.
    m_WinPanel = true;
    UIContainer& ui = *m_UI;
    NetPlayer* own = PC ? PC->m_Owner : nullptr;
    const auto& profile = InventoryController::m_PlayerData;
    // -1 stands for no weapon and gives an empty name and sprite in SetCard.
    const int weapon =
        PC && PC->m_WeaponController ? PC->m_WeaponController->m_CurrentWeaponID : -1;
    SetCard(ui.m_PUBGWInnerName, ui.m_PUBGWInnerWeaponName, ui.m_PUBGWInnerWeapon,
            ui.m_PUBGWInnerKD, ui.m_PUBGWInnerRank, ui.m_PUBGWInnerFlag,
            profile ? profile->m_PlayerName.value_or("") : "", weapon, own ? own->KillCount() : 0,
            own ? own->DeathCount() : 0, std::to_string(own ? own->Rank() : 0),
            profile ? profile->m_FlagID : -1);
    GameObject* result = LastChild(ui.WonPUBGPanel);
    // The winner's place is always 1, so nobody is counted here as on the death screen.
    const int points = BattleRoyaleReward::Points(own ? own->PointCount() : 0, 1, Elapsed());
    ShowResult(result, 1, points, own ? own->KillCount() : 0);
    Show(Child(result, kZoneNotice), false);
    Show(result, true);
    PayResult(ui.WonPUBGPanel, own ? own->KillCount() : 0);
    EndSounds(true);
    // The match is over for this player: its controls give way to the screen.
    Show(ui.m_PlayerUI, false);
    Show(ui.WonPUBGPanel, true);
}

// --- both end screens ------------------------------------------------------------------------

void PlayerCanvasController::ShowResult(GameObject* block, int place, int points, int kills) {
    // Kept in the member so that PayResult credits the same amounts that are shown.
    m_Result = BattleRoyaleReward::Compute(points);
    // Fifth of sixteen reads "Rank #5/16".
    SetChildText(block, kPlaceText,
                 "Rank #" + std::to_string(place) + "/" + std::to_string(BattleRoyaleStartCount()));
    SetChildText(block, kGemText, std::to_string(m_Result.gems) + "x");
    SetChildText(block, kCoinText, std::to_string(m_Result.coins) + "x");
    SetChildText(block, kXPText, std::to_string(m_Result.xp) + "x");
    SetChildText(block, kKillText, std::to_string(kills) + "x");
}

void PlayerCanvasController::PayResult(GameObject* panel, int kills) {
    // One battle royale pays one end screen.
    if (m_ResultPaid) return;
    // Set before anything is credited, so a nested or repeated call finds it already paid.
    m_ResultPaid = true;
    CreditPrize({m_Result.xp, m_Result.coins, m_Result.gems});
    // The sum is made in 64 bits and clamped to 0..INT_MAX, so a total near the limit stops there
    // instead of wrapping. A negative kill count adds nothing.
    if (auto& profile = InventoryController::m_PlayerData) {
        // Added to what an earlier, failed post still holds.
        profile->m_WeeklyPoints = static_cast<int>(
            std::clamp<int64_t>(int64_t(profile->m_WeeklyPoints) + std::max(0, kills), 0, INT_MAX));
    }
    // Called after the kills are added, so the update sees the new total.
    if (UsersController* users = UsersController::_Instance) users->UpdateWeeklyPoints();
    InventoryController::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    script::Events::Log("panel", {{"name", panel ? panel->Name() : std::string()},
                                  {"coins", m_Result.coins},
                                  {"gems", m_Result.gems},
                                  {"xp", m_Result.xp}});
}

// The in-air sound is stopped by RPC for all clients, not just here. Local playback is stopped
// before the win or lose sound starts, or that sound would be cut off too.
void PlayerCanvasController::EndSounds(bool won) {
    if (NetPlayer* own = PC ? PC->m_Owner : nullptr)
        if (net::NetworkView* view = own->networkView())
            view->RPC("StopInAirSound", net::RpcTarget::All);
    if (SoundManager* sound = SoundManager::Instance) {
        sound->StopSoundPlayBack();
        if (won)
            sound->PlayWinSound();
        else
            sound->PlayLoseSound();
    }
}

// Gives 0 when the current mode is not a GM_PUBG, and the rank then reads "/0".
int PlayerCanvasController::BattleRoyaleStartCount() const {
    const GM_PUBG* pubg = BattleRoyale();
    return pubg ? pubg->PlayerCountOnMatchStart : 0;
}
