#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/engine/component.h"
#include "platform/engine/rendering.h"

// The registry of visual assets by catalogue id: skin materials, gear, skin and weapon
// icons, and the flag textures (a texture's name is its flag's name). Sprites and textures
// are known by name. Lives on a persistent object made from the "ItemContainer" template.
class ItemContainer : public engine::Component, private SceneSingleton<ItemContainer> {
public:
    static constexpr const char* kTemplateName = "ItemContainer";
    // Room for every id the tables may name; the shipped tables stay within these.
    static constexpr int kSkinCapacity = 64;
    static constexpr int kGearCapacity = 64;  // per slot
    static constexpr int kWeaponCapacity = 47;
    static constexpr int kDefaultFlag = 218;

    static inline ItemContainer*& m_Instance = s_Instance;

    std::string m_ClearSprite;
    std::vector<engine::Material> m_PlayerSkins;
    std::vector<std::string> m_HeadGears;
    std::vector<std::string> m_BodyGears;
    std::vector<std::string> m_FootGears;
    std::vector<std::string> m_SkinSprites;
    std::vector<std::string> m_FlagTexturs;
    std::vector<std::string> m_WeaponSprites;

    // Registers the template that builds the registry object with its assets.
    static void RegisterTemplate();
    // Fills the asset arrays with the game's placeholder assets.
    void FillDefaultAssets();

    void Awake() override;
    void OnDestroy() override;

    // An id outside the array gives an empty material.
    const engine::Material& GetPlayerSkin(int _ID) const;
    const engine::Material& GetPlayerSkin() const;
    const std::vector<std::string>& GetFlag() const { return m_FlagTexturs; }
    const std::vector<std::string>& GetHeadGears() const { return m_HeadGears; }
    const std::vector<std::string>& GetBodyGears() const { return m_BodyGears; }
    const std::vector<std::string>& GetFootGears() const { return m_FootGears; }
    const std::vector<std::string>& GetSkinGears() const { return m_SkinSprites; }
    const std::vector<std::string>& GetWeaponSprite() const { return m_WeaponSprites; }
    const std::string& GetClearSprite() const { return m_ClearSprite; }
    // The first flag bearing the name; 0 when none does.
    int GetFlagIndex(std::string_view _Name) const;

    // The names of the game's flags, in flag id order.
    static const std::vector<std::string>& FlagNames();
};
