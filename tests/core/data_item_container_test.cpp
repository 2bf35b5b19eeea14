/*
 * Checks the item registry in two ways: as a scene object built from its registered template, and
 * as a plain local object filled with default assets. The first way follows the m_Instance pointer
 * from creation through a scene change to destruction. The second looks up flags and skins, where
 * the skin may come from the player's profile in InventoryController.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

namespace {

class ItemContainerTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(ItemContainerTest, TemplateBuildsThePersistentRegistry) {
    // The template is found by name, so it must be registered before Instantiate.
    ItemContainer::RegisterTemplate();
    engine::GameObject* go = engine::Object::Instantiate(ItemContainer::kTemplateName);
    ASSERT_NE(go, nullptr);
    ASSERT_NE(ItemContainer::m_Instance, nullptr);
    EXPECT_EQ(&ItemContainer::m_Instance->gameObject(), go);

    engine::SceneManager::Register("Empty", [] {});
    engine::SceneManager::LoadScene("Empty");
    world.Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Empty");
    // Finding the registry after the scene change proves that it outlived its first scene.
    EXPECT_NE(engine::Object::FindObjectOfType<ItemContainer>(), nullptr);

    engine::Object::Destroy(go);
    world.Step();
    // The pointer must be cleared with the object, or later users would follow it to a destroyed
    // registry.
    EXPECT_EQ(ItemContainer::m_Instance, nullptr);
}

TEST_F(ItemContainerTest, FlagsAreUniqueByNameAndLookedUpByName) {
    ItemContainer items;
    items.FillDefaultAssets();
    const auto& flags = items.GetFlag();
    ASSERT_GE(flags.size(), 219u);
    // A set drops duplicates, so equal sizes mean unique names. Without that, looking up a name
    // could return another flag's index.
    EXPECT_EQ(std::set<std::string>(flags.begin(), flags.end()).size(), flags.size());
    EXPECT_EQ(items.GetFlagIndex(flags[ItemContainer::kDefaultFlag]), 218);
    EXPECT_EQ(items.GetFlagIndex(flags[5]), 5);
    // An unknown name gives 0, which is also a valid index.
    EXPECT_EQ(items.GetFlagIndex("Atlantis"), 0);
    EXPECT_EQ(items.GetClearSprite(), "Clear");
}

TEST_F(ItemContainerTest, SkinMaterialByIdAndByProfile) {
    ItemContainer items;
    items.FillDefaultAssets();
    EXPECT_EQ(items.GetPlayerSkin(3).name, items.m_PlayerSkins[3].name);
    EXPECT_EQ(items.GetPlayerSkin(-1).name, "");
    EXPECT_EQ(items.GetPlayerSkin(10000).name, "");
    EXPECT_EQ(items.GetPlayerSkin().name, items.m_PlayerSkins[0].name);  // no profile yet
    InventoryController::m_PlayerData.emplace();
    InventoryController::m_PlayerData->m_PlayerSkinID = 4;
    EXPECT_EQ(items.GetPlayerSkin().name, items.m_PlayerSkins[4].name);
    // If the two skins shared a name, the checks above could not tell them apart.
    EXPECT_NE(items.m_PlayerSkins[3].name, items.m_PlayerSkins[4].name);
}

}  // namespace
