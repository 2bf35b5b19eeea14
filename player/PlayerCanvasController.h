#pragma once
// The own player's in-match HUD: the mode panel (scores or kills, the round or zone clock,
// the player count), health and armour bars, the weapon slots with their ammunition and the
// info line, the sight and zoom scope, pause, chat, the scoreboard and the team-switch
// offer; the kill feed, chat lines and pop-ups; the mini-map and the on-screen controls.
// Its touch buttons drive the player controller. One per local player, made from the
// "PlayerCanvas" template by the controller.
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "player/PlayerHud.h"
#include "rewards/MatchReward.h"

class DrawMap;
class GM_PUBG;
namespace ui {
class Text;
}
class Joystick;
class SettingsPanel;
class MissionsUI;
class UIContainer;
class NetPlayer;

class PlayerCanvasController : public engine::Component, public PlayerHud {
public:
    static constexpr const char* kTemplateName = "PlayerCanvas";
    static constexpr int kAutoSpawnTime = 5;
    static constexpr float kPointSeconds = 1.5f;
    static constexpr float kStreakSeconds = 1.5f;
    static constexpr float kHitDirSeconds = 0.1f;
    static constexpr float kEnemyHitSeconds = 0.5f;
    static constexpr float kMissionSeconds = 4;
    static constexpr size_t kMaxRoomNameLength = 32;

    static void RegisterTemplate();
    // The HUD of the own player, or null.
    static PlayerCanvasController* Current();

    DrawMap* m_MapDawer = nullptr;
    Joystick* MoveJoystick = nullptr;
    SettingsPanel* m_SettingsPanel = nullptr;
    // The pause panel's mission board; may be absent.
    engine::Ref<MissionsUI> m_Missions;
    UIContainer* m_UI = nullptr;
    PlayerController* PC = nullptr;
    engine::GameObject* m_FirstWeaponButton = nullptr;
    engine::GameObject* m_OldSelectedButton = nullptr;
    engine::GameObject* m_CurrentActiveInGameMenu = nullptr;
    bool m_ShowLeaderboard = false;
    bool m_WinPanel = false;
    int m_AutoSpawnTimer = kAutoSpawnTime;
    // The battle royale's end screen paid already (one pays per match).
    bool m_ResultPaid = false;
    // What the end screen shows and pays.
    MatchReward m_Result;

    // PlayerHud
    void Init(PlayerController* pc) override;
    bool IsPaused() const override;
    bool IsChatMenuOpen() const override;
    bool IsMapOpen() const override;
    bool IsPausePanelShown() const override;
    bool IsDeathPanelShown() const override;
    bool IsWinPanelShown() const override { return m_WinPanel; }
    bool IsKnifeButtonShown() const override;
    std::string ChatInput() const override;
    void Pause() override { Pause(IsPaused()); }
    void Pause(bool isPaused);
    void ShowChatMenu(bool show) override;
    void ShowMap() override;
    void ShowLeaderboard(bool show) override;
    void ShowZoomScope(bool isZoom) override;
    void ShowInGameMenu() override;
    void HideInGameMenu() override;
    void ShowPUBGWinPanel() override;
    void ChangeWeapon(int slot) override;
    void ChangeWeaponButton(engine::GameObject* button);
    void CustomKnifeButton() override;
    void SendChatText() override;
    void Respawn() override;
    void AddChatText(const std::string& msg) override;
    void SetTeamColor() override;
    void OnClean() override;
    void SetKiller(const std::string& killer, const std::string& killed, int weaponId,
                   int killerTeam, int killerFlag, int killedFlag) override;
    void SetPointToUI(int point, int bonusPoint, bool isHeadShot, bool isFlag) override;
    void SetKillInfo(int count) override;
    void ShowHitDir(float angle) override;
    void ShowHit() override;
    void ShowEnemyHit() override;
    void PlayUISphereResize(int stage) override;
    // The death screen (PlayerCanvasController_Death.cpp); outside the battle royale it
    // counts the respawn down, in it the result is shown and paid.
    void ShowDieMenu(const std::string& killer, int weaponId, const std::string& rank, int kills,
                     int deaths, int flag, bool isZone) override;
    void AutoRespawn();
    // Children of the end screens' result block.
    static constexpr int kPlaceText = 1, kGemText = 3, kCoinText = 4, kXPText = 5, kKillText = 6,
                         kZoneNotice = 7;
    engine::Color RedTeamColor() const override;
    engine::Color BlueTeamColor() const override;

    // WeaponHud
    void SetWeaponUI(const std::string& _image, WeaponType _WeaponType, int _WeaponID) override;
    std::vector<int> GetCurrentWeapons() const override;
    void ChangeWeaponAmmoStatus(int _AmmoStatus, int _WeaponIndex) override;
    void ChangeWeaponAmmoStatus(const std::string& _AmmoStatus, int _WeaponIndex) override;
    void SetWeaponInfo(int _ID, float _ClearTime) override;
    void SelectDefaultButtons() override;
    void SetSightScale(engine::Vector3 scale) override;
    void ShowZoomButton(bool _Zoom) override;

    // Buttons.
    void FireButtonClicked(bool isClicked);
    void ReloadButtonClicked();
    void Zoom();
    void ThrowGranade();
    void Jump();
    void LeaveRoom();
    void ChangeTeam();
    void ClearWeaponInfo();
    void ShowCustomKnifeButton(bool _Show);
    void ShowWeaponSwap(bool show, int takeWeaponID, int swapWeaponID);
    // The swap's touch button: what the key E does.
    void TakeWeaponButtonClicked();
    // The mission banner of a slot (the experience is credited by the missions).
    void ShowMissionComplete(int slot);

    void SetTouchInput();
    void CalculateGameStats();
    // The zone's countdown of r seconds (PlayerCanvasController_Zone.cpp): yellow above 6 up
    // to 10, red below 6 with the siren once as it turns red, else white; left as it was at
    // 0 or below.
    void ShowZoneTime(ui::Text* text, float r);
    static constexpr engine::Color kZoneSoon{1, 0.92f, 0.016f, 1};
    static constexpr engine::Color kZoneNow{1, 0, 0, 1};
    // From this zone stage on the zone no longer moves and its clock hides.
    static constexpr int kLastZoneStage = 9;
    void CheckTeamSwitch();

    // The weapon id a slot's button holds, -1 when empty or not a number.
    int SlotWeaponId(int slot) const;
    bool IsZoomScopeShown() const;
    // The chat history as received, oldest first, without its colour markup.
    std::vector<std::string> ChatLines() const;

    void Update() override;
    void OnDestroy() override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::Routine SetKillerPoint();
    engine::Routine HideKillCountInfo(int index);
    engine::Routine HideHitDir();
    engine::Routine ShowEnemyHitRoutine();
    engine::Routine ShowMissionComlete(int _ID);
    int SlotOf(int index) const;
    engine::GameObject* SlotButton(int slot) const;
    NetPlayer* Own() const;
    void TurnOffKillCam();
    void RefreshMates();
    void PlayClick() const;
    void FocusChat();
    void ShowKillerDetails(bool show);
    static bool KillCameraShown();
    void ShowResult(engine::GameObject* block, int place, int points, int kills);
    void PayResult(engine::GameObject* panel, int kills);
    void EndSounds(bool won);
    int BattleRoyaleStartCount() const;
    static GM_PUBG* BattleRoyale();
    bool ShowsBattleRoyaleStats() const;
    void CalculatePUBGStats(engine::GameObject* panel, float passed);
};
