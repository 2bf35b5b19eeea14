#pragma once
// The HUD the own player gets from the "PlayerCanvas" template until the in-match HUD
// takes the template over: it keeps the weapon slots (one per weapon type, so the number
// keys and the wheel switch weapons), the menu states and the chat lines, and draws
// nothing.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "player/PlayerHud.h"

class BasicHud : public engine::Component, public PlayerHud {
public:
    static constexpr const char* kTemplateName = "PlayerCanvas";
    static void RegisterTemplate();

    PlayerController* PC = nullptr;
    // Weapon ids by slot (the weapon type), -1 for an empty slot.
    std::array<int, 6> m_Slots{-1, -1, -1, -1, -1, -1};
    std::vector<std::string> m_ChatLines;
    std::string m_ChatInput;
    bool m_Paused = false, m_ChatOpen = false, m_MapOpen = false, m_Scope = false;
    bool m_Leaderboard = false, m_WinPanel = false;
    int m_Respawns = 0;

    void Init(PlayerController* pc) override { PC = pc; }

    void SetWeaponUI(const std::string& image, WeaponType type, int id) override;
    std::vector<int> GetCurrentWeapons() const override;
    void ChangeWeaponAmmoStatus(int, int) override {}
    void ChangeWeaponAmmoStatus(const std::string&, int) override {}
    void SetWeaponInfo(int, float) override {}
    void SelectDefaultButtons() override {}
    void SetSightScale(engine::Vector3) override {}
    void ShowZoomButton(bool) override {}

    bool IsPaused() const override { return m_Paused; }
    bool IsChatMenuOpen() const override { return m_ChatOpen; }
    bool IsMapOpen() const override { return m_MapOpen; }
    bool IsPausePanelShown() const override { return m_Paused; }
    bool IsDeathPanelShown() const override { return false; }
    bool IsWinPanelShown() const override { return m_WinPanel; }
    bool IsKnifeButtonShown() const override { return false; }
    std::string ChatInput() const override { return m_ChatInput; }

    void Pause() override { m_Paused = !m_Paused; }
    void ShowChatMenu(bool show) override { m_ChatOpen = show; }
    void ShowMap() override { m_MapOpen = !m_MapOpen; }
    void ShowLeaderboard(bool show) override { m_Leaderboard = show; }
    void ShowZoomScope(bool show) override { m_Scope = show; }
    void ShowInGameMenu() override {}
    void ShowPUBGWinPanel() override { m_WinPanel = true; }
    void ChangeWeapon(int slot) override;
    void CustomKnifeButton() override {}
    void SendChatText() override;
    void Respawn() override { ++m_Respawns; }
    void AddChatText(const std::string& line) override;
    void SetTeamColor() override {}
    void OnClean() override;
    void HideInGameMenu() override { m_Scope = m_ChatOpen = false; }
    void SetKiller(const std::string&, const std::string&, int, int, int, int) override {}
    void SetPointToUI(int, int, bool, bool) override {}
    void SetKillInfo(int) override {}
    void ShowHitDir(float) override {}
    void ShowHit() override {}
    void ShowEnemyHit() override {}
    void PlayUISphereResize(int) override {}

    engine::Color RedTeamColor() const override { return {0.85f, 0.2f, 0.15f, 1}; }
    engine::Color BlueTeamColor() const override { return {0.2f, 0.4f, 0.9f, 1}; }
};
