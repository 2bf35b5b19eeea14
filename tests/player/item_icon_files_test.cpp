// Each weapon's icon is the picture of its kind, for every weapon id the registry names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "platform/ui/sprite_files.h"
#include "player/ItemIconFiles.h"
#include "player/WeaponCatalogue.h"

namespace {

// The fixture registers this as the sprite directory, while the gear test, which has no fixture,
// joins file names onto it by hand.
const std::string kIcons = std::string(GAME_SOURCE_DIR) + "/assets/icons";

class ItemIconFilesTest : public ::testing::Test {
protected:
    // The sprite registry is static, so it is cleared before use in case an earlier test left
    // entries behind. The default assets come before the registration, which ties files to the
    // sprite names held in items.
    void SetUp() override {
        ui::SpriteFiles::Clear();
        ui::SpriteFiles::SetDirectory(kIcons);
        items.FillDefaultAssets();
        RegisterItemIconFiles(items);
    }
    // The registry outlives the fixture, so it is emptied again for whichever test runs next.
    void TearDown() override { ui::SpriteFiles::Clear(); }
    ItemContainer items;
};

TEST_F(ItemIconFilesTest, EveryWeaponIdDrawsAnExistingPictureOfItsKind) {
    const auto& sprites = items.GetWeaponSprite();
    // The sprite list may be longer than the catalogue but not shorter, or the loop below would
    // index past its end.
    ASSERT_GE(sprites.size(), static_cast<size_t>(kWeaponClassCount));
    for (int id = 0; id < kWeaponClassCount; ++id) {
        const std::string& sprite = sprites[static_cast<size_t>(id)];
        const std::string* file = ui::SpriteFiles::Find(sprite);
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(file, nullptr) << "weapon " << id << " (" << sprite << ")";
        EXPECT_EQ(*file, WeaponIconFile(id)) << id;
        EXPECT_TRUE(std::filesystem::is_regular_file(ui::SpriteFiles::PathOf(sprite))) << *file;
    }
    // The registry's spare ids past the catalogue have no weapon, so no picture.
    for (size_t id = kWeaponClassCount; id < sprites.size(); ++id)
        EXPECT_EQ(ui::SpriteFiles::Find(sprites[id]), nullptr) << id;
    // The ids just outside both ends of the catalogue give an empty name.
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
    // Rows that are not in the map are skipped, so a renamed weapon would drop out of the test
    // unnoticed. The count at the end catches that: all 17 names must have been met.
    int seen = 0;
    for (int id = 0; id < kWeaponClassCount; ++id) {
        auto it = kinds.find(WeaponCatalogue()[static_cast<size_t>(id)].rowName);
        if (it == kinds.end()) continue;
        ++seen;
        EXPECT_EQ(WeaponIconFile(id), it->second) << it->first;
    }
    EXPECT_EQ(seen, static_cast<int>(kinds.size()));
}

TEST(GearIconFile, EachPieceShowsWhatItsNameCallsIt) {
    struct Case {
        int slot;
        std::string_view name, file;
    };
    // Slot 0 is the head, 1 the body and 2 the feet. An empty name falls back to the slot's usual
    // piece, and slot 3 gives no file even for "Cap", a name that slot 0 knows.
    const Case cases[] = {
        {0, "Cap", "cap.svg"},
        {0, "Bandana", "cap.svg"},
        {0, "Beanie", "cap.svg"},
        {0, "Tactical Helmet", "helmet.svg"},
        {0, "Night Vision", "helmet.svg"},
        {0, "Crown", "crown.svg"},
        {0, "", "helmet.svg"},
        {1, "Hoodie", "jacket.svg"},
        {1, "Leather Jacket", "jacket.svg"},
        {1, "Ghillie Suit", "jacket.svg"},
        {1, "Kevlar Vest", "armour.svg"},
        {1, "Golden Armor", "armour.svg"},
        {1, "", "armour.svg"},
        {2, "Sneakers", "shoe.svg"},
        {2, "Speed Shoes", "shoe.svg"},
        {2, "Combat Boots", "boot.svg"},
        {2, "", "boot.svg"},
        {3, "Cap", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GearIconFile(c.slot, c.name), c.file) << c.slot << " " << c.name;
        // The slot 3 row expects no file, so there is nothing to look for on disk.
        if (!c.file.empty()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(kIcons + "/" + std::string(c.file)))
                << c.file;
        }
    }
}

TEST_F(ItemIconFilesTest, GearIconsFollowTheLoadedCatalogueAndSkinsShowAFigure) {
    using IC = InventoryController;
    // The head gear catalogue is static and shared with other tests, so it is copied here and put
    // back below.
    const auto saved = IC::m_HeadGears;
    IC::m_HeadGears.assign(2, Gear{});
    IC::m_HeadGears[0].m_Name = "Crown";
    IC::m_HeadGears[1].m_Name = "Beanie";
    // SetUp registered the icons before these two names existed. Registering again must replace
    // the earlier entries.
    RegisterItemIconFiles(items);
    const auto& heads = items.GetHeadGears();
    EXPECT_EQ(*ui::SpriteFiles::Find(heads[0]), "crown.svg");
    EXPECT_EQ(*ui::SpriteFiles::Find(heads[1]), "cap.svg");
    // Ids past the catalogue keep the slot's usual piece.
    EXPECT_EQ(*ui::SpriteFiles::Find(heads.back()), "helmet.svg");
    // Put back as soon as the head icons are checked, since the skin, flag and clear sprites do
    // not depend on it.
    IC::m_HeadGears = saved;
    for (const std::string& sprite : items.GetSkinGears())
        EXPECT_EQ(*ui::SpriteFiles::Find(sprite), "figure.svg") << sprite;
    // Flags and the clear sprite keep their own drawing.
    EXPECT_EQ(ui::SpriteFiles::Find(items.GetClearSprite()), nullptr);
    EXPECT_EQ(ui::SpriteFiles::Find(items.GetFlag().front()), nullptr);
}

}  // namespace
