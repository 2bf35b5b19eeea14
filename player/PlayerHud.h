#pragma once
// The own player's HUD as the player controller and the networked player see it: the
// weapon part, the pause, chat and map menus, the scoreboard, the zoom scope, the death and
// win panels, the chat lines and the team colours. The in-match HUD implements it.
#include <string>

#include "platform/engine/math.h"
#include "player/WeaponHud.h"

class PlayerController;

class PlayerHud : public WeaponHud {
public:
    // Made by the owner's copy of the player, which hands itself over here.
    virtual void Init(PlayerController* pc) = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsChatMenuOpen() const = 0;
    virtual bool IsMapOpen() const = 0;
    virtual bool IsPausePanelShown() const = 0;
    virtual bool IsDeathPanelShown() const = 0;
    virtual bool IsWinPanelShown() const = 0;
    virtual bool IsKnifeButtonShown() const = 0;
    // The chat line being typed.
    virtual std::string ChatInput() const = 0;

    virtual void Pause() = 0;
    virtual void ShowChatMenu(bool show) = 0;
    virtual void ShowMap() = 0;
    virtual void ShowLeaderboard(bool show) = 0;
    virtual void ShowZoomScope(bool show) = 0;
    virtual void ShowInGameMenu() = 0;
    virtual void ShowPUBGWinPanel() = 0;
    // The HUD weapon slot's button: switches to that slot's weapon.
    virtual void ChangeWeapon(int slot) = 0;
    virtual void CustomKnifeButton() = 0;
    virtual void SendChatText() = 0;
    // The respawn button of the death panel.
    virtual void Respawn() = 0;
    // A line of the room's chat, plain text.
    virtual void AddChatText(const std::string& line) = 0;
    virtual void SetTeamColor() = 0;
    virtual void OnClean() = 0;

    // Death: the zoom scope, the in-game controls and the chat menu hide.
    virtual void HideInGameMenu() = 0;
    // A kill-feed line. Names are shown as plain text; the team is 0 red, 1 blue, 2 none;
    // ids out of range show no icon or flag.
    virtual void SetKiller(const std::string& killer, const std::string& killed, int weaponId,
                           int killerTeam, int killerFlag, int killedFlag) = 0;
    // The point pop-up after a kill (15, 25 for a head shot, plus the streak bonus) or a
    // flag capture.
    virtual void SetPointToUI(int point, int bonusPoint, bool isHeadShot, bool isFlag) = 0;
    // The streak banner for the kills of the current life.
    virtual void SetKillInfo(int count) = 0;
    // Damage taken: the marker turned to where it came from (degrees), and the flash.
    virtual void ShowHitDir(float angle) = 0;
    virtual void ShowHit() = 0;
    // One of the own shots or blasts hit a player.
    virtual void ShowEnemyHit() = 0;
    // The battle royale's zone reached a new stage: the map's zone icon shrinks to it.
    virtual void PlayUISphereResize(int stage) = 0;
    // The death screen with the killer's name, weapon, rank, kills, deaths and flag; the
    // zone variant when `isZone`. Outside the battle royale it counts the respawn down.
    virtual void ShowDieMenu(const std::string& killer, int weaponId, const std::string& rank,
                             int kills, int deaths, int flag, bool isZone) = 0;

    virtual engine::Color RedTeamColor() const = 0;
    virtual engine::Color BlueTeamColor() const = 0;
};
