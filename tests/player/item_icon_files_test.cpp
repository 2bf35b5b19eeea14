// Each weapon's icon is the picture of its kind, for every weapon id the registry names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/ItemContainer.h"
#include "platform/ui/sprite_files.h"
#include "player/ItemIconFiles.h"
#include "player/WeaponCatalogue.h"

namespace {

const std::string kIcons = std::string(GAME_SOURCE_DIR) + "/assets/icons";

class ItemIconFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SpriteFiles::Clear();
        ui::SpriteFiles::SetDirectory(kIcons);
        items.FillDefaultAssets();
        RegisterItemIconFiles(items);
    }
    void TearDown() override { ui::SpriteFiles::Clear(); }
    ItemContainer items;
};

TEST_F(ItemIconFilesTest, EveryWeaponIdDrawsAnExistingPictureOfItsKind) {
    const auto& sprites = items.GetWeaponSprite();
    ASSERT_GE(sprites.size(), static_cast<size_t>(kWeaponClassCount));
    for (int id = 0; id < kWeaponClassCount; ++id) {
        const std::string& sprite = sprites[static_cast<size_t>(id)];
        const std::string* file = ui::SpriteFiles::Find(sprite);
        ASSERT_NE(file, nullptr) << "weapon " << id << " (" << sprite << ")";
        EXPECT_EQ(*file, WeaponIconFile(id)) << id;
        EXPECT_TRUE(std::filesystem::is_regular_file(ui::SpriteFiles::PathOf(sprite))) << *file;
    }
    // The registry's spare ids past the catalogue have no weapon, so no picture.
    for (size_t id = kWeaponClassCount; id < sprites.size(); ++id)
        EXPECT_EQ(ui::SpriteFiles::Find(sprites[id]), nullptr) << id;
    EXPECT_EQ(WeaponIconFile(-1), "");
    EXPECT_EQ(WeaponIconFile(kWeaponClassCount), "");
}

TEST_F(ItemIconFilesTest, EachKindShowsItsOwnPicture) {
    // One weapon of every kind, by its row name in the table.
    const std::map<std::string_view, std::string_view> kinds = {
        {"Knife", "knife.svg"},
        {"Baseball Bat", "knife.svg"},
        {"HS9", "pistol.svg"},
        {"Desert Eagle", "pistol.svg"},
        {"Magnum", "revolver.svg"},
        {"Anaconda", "revolver.svg"},
        {"UZI", "smg.svg"},
        {"M4A", "assault_rifle.svg"},
        {"AK47", "assault_rifle.svg"},
        {"Shotgun", "shotgun.svg"},
        {"DBS", "shotgun.svg"},
        {"Sniper Rifle", "sniper_rifle.svg"},
        {"Steampunk Rifle", "sniper_rifle.svg"},
        {"Minigun", "machine_gun.svg"},
        {"Rocket Launcher", "rocket_launcher.svg"},
        {"RPG", "rocket_launcher.svg"},
        {"Grenade", "grenade.svg"},
    };
    int seen = 0;
    for (int id = 0; id < kWeaponClassCount; ++id) {
        auto it = kinds.find(WeaponCatalogue()[static_cast<size_t>(id)].rowName);
        if (it == kinds.end()) continue;
        ++seen;
        EXPECT_EQ(WeaponIconFile(id), it->second) << it->first;
    }
    EXPECT_EQ(seen, static_cast<int>(kinds.size()));
}

TEST_F(ItemIconFilesTest, GearAndSkinIconsShowTheirSlot) {
    const std::pair<const std::vector<std::string>*, const char*> slots[] = {
        {&items.GetHeadGears(), "helmet.svg"},
        {&items.GetBodyGears(), "armour.svg"},
        {&items.GetFootGears(), "boot.svg"},
        {&items.GetSkinGears(), "figure.svg"},
    };
    for (auto [sprites, file] : slots) {
        ASSERT_FALSE(sprites->empty());
        for (const std::string& sprite : {sprites->front(), sprites->back()}) {
            ASSERT_NE(ui::SpriteFiles::Find(sprite), nullptr) << sprite;
            EXPECT_EQ(*ui::SpriteFiles::Find(sprite), file) << sprite;
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(kIcons + "/" + file)) << file;
    }
    // Flags and the clear sprite keep their own drawing.
    EXPECT_EQ(ui::SpriteFiles::Find(items.GetClearSprite()), nullptr);
    EXPECT_EQ(ui::SpriteFiles::Find(items.GetFlag().front()), nullptr);
}

}  // namespace
