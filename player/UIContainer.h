#pragma once
// Every scene reference, sprite and team colour of the in-match HUD, on the HUD object.
// The layout (PlayerCanvasLayout) fills it; the HUD and its neighbours read it.
#include <array>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"

class PlayerMessenger;

class UIContainer : public engine::Component {
public:
    static constexpr int kSlotCount = 5;
    // The grenade's button stands in for slot 5 (its weapon type).
    static constexpr int kGrenadeSlot = 5;

    // Mode panels: child 1 blue score, 2 red score or kills, 3 time, 4 player count.
    engine::GameObject *m_CTFInGameMenu = nullptr, *m_TDMInGameMenu = nullptr,
                       *m_DMInGameMenu = nullptr, *m_PUBGInGameMenu = nullptr;
    // The in-game controls (hidden while dead) and, inside them, the touch-only ones.
    engine::GameObject* m_PlayerUI = nullptr;
    engine::GameObject* m_TouchControls = nullptr;
    ui::Image *m_HealthBar = nullptr, *m_ArmorBar = nullptr;
    ui::Text *m_HealthText = nullptr, *m_ArmorText = nullptr;
    // Slot objects 0-4 in the slot container: child 0 the selected look (its child 0 the
    // icon), child 1 the slot button named by its weapon id (its child 0 the icon), child 2
    // the ammunition text. Slot 5 is the grenade button, laid out the same.
    engine::GameObject* m_SlotContainer = nullptr;
    std::array<engine::GameObject*, kSlotCount + 1> m_Slots{};
    ui::Text* m_WeaponInfo = nullptr;
    engine::GameObject* m_KnifeForCustomGM = nullptr;
    engine::GameObject* m_Sight = nullptr;
    engine::GameObject* m_ZoomScope = nullptr;
    // Element 3 of its group; element 4 of the group is the grenade button.
    engine::GameObject* m_ZoomButton = nullptr;
    engine::GameObject *m_ChatButton = nullptr, *m_MapButton = nullptr;
    engine::GameObject* m_PausePanel = nullptr;
    engine::GameObject* m_LeaderboardPanel = nullptr;
    // The death screen: the killer's card, then the countdown with the respawn button
    // (hidden in the battle royale), then the result block (PlayerCanvasLayout_Panels).
    engine::GameObject* m_KillPanel = nullptr;
    ui::Text *m_KillerName = nullptr, *m_KillerWeaponName = nullptr, *m_KD = nullptr,
             *m_KillerRank = nullptr;
    ui::Image* m_KillerWeapon = nullptr;
    ui::RawImage* m_KillerFlag = nullptr;
    ui::Text* m_RespawnButtons = nullptr;
    // The battle royale's win screen, laid out as the death screen without the countdown.
    engine::GameObject* WonPUBGPanel = nullptr;
    ui::Text *m_PUBGWInnerName = nullptr, *m_PUBGWInnerWeaponName = nullptr,
             *m_PUBGWInnerKD = nullptr, *m_PUBGWInnerRank = nullptr;
    ui::Image* m_PUBGWInnerWeapon = nullptr;
    ui::RawImage* m_PUBGWInnerFlag = nullptr;
    engine::GameObject *m_SwitchTeamPause = nullptr, *m_SwitchTeamDeath = nullptr;
    ui::Text* m_TeamName = nullptr;
    ui::Text* m_ServerName = nullptr;
    // Shown by the pause panel's mission board from a claim until its countdown shows.
    engine::GameObject* m_Waiting = nullptr;
    engine::GameObject *m_PubgWeaponTakePanel = nullptr, *m_PubgWeaponSwapPanel = nullptr;
    // The swap's touch button: element 5 of the zoom button's group, shown with the offer.
    engine::GameObject* m_TakeWeaponButton = nullptr;

    // Kill feed, chat, pop-ups.
    PlayerMessenger *m_PlayerMessenger = nullptr, *m_PlayerChatMessenger = nullptr;
    engine::GameObject* m_ChatMenu = nullptr;
    ui::InputField* m_ChatInputField = nullptr;
    engine::GameObject* m_ContentPanel = nullptr;
    // Children 0 kill icon, 1 head-shot icon, 2 flag icon, 3 the point text.
    engine::GameObject* m_KillPoint = nullptr;
    // One banner per streak length, in order.
    engine::GameObject* m_KillCountInfo = nullptr;
    engine::GameObject* m_HitDir = nullptr;
    anim::Animator* m_HitAnimator = nullptr;
    engine::GameObject* m_HitEnemy = nullptr;
    // From child 2 on: one banner per mission slot.
    engine::GameObject* m_MissionComplete = nullptr;

    engine::Color m_RedTeamColor{0.86f, 0.25f, 0.22f, 1};
    engine::Color m_BlueTeamColor{0.22f, 0.47f, 0.90f, 1};
    engine::Color m_DefaultButtonColor{0.55f, 0.55f, 0.58f, 1};
    std::string m_DefaultButton = "button", m_ClickedButton = "button_pressed";
};
