// A weapon bought and upgraded in the shop hits in a match for the level it was given there.
#include "core/SceneName.h"
#include "menus/ShopController.h"
#include "menus/ShopScene.h"
#include "tests/player/weapon_fixture.h"

namespace weapontest {
namespace {

constexpr int kAK47 = 2;

class ShopUpgrade : public WeaponTest {
protected:
    // Buys the AK47 in the shop and takes it up `levels` levels, a frame per press.
    void BuyAndUpgrade(int levels) {
        InventoryController::CoinBalance = 10000;
        menus::RegisterShopScene();
        engine::Runtime::Get().LoadSceneNow(SceneName::Shop);
        world.Step();
        ShopController* shop = ShopController::m_Instance;
        ASSERT_NE(shop, nullptr);
        shop->ChangeWeaponClass(ShopController::WeaponClass(kAK47));
        for (auto& row : shop->m_AllTabs[0]._Classes[0]._ItemsInPanel)
            if (row.Get() && row->Name() == std::to_string(kAK47))
                shop->WeaponButtonClicked(row.Get());
        ASSERT_EQ(shop->m_SelectedButtonID, kAK47);
        shop->BuyButtonClicked();
        world.Step();
        for (int i = 0; i < levels; ++i) {
            shop->UpgradeButtonClicked();
            world.Step();
        }
    }
};

TEST_F(ShopUpgrade, TheDamageInTheMatchFollowsTheLevelBoughtInTheShop) {
    // Our Weapons.csv: the AK47 hits for 17 at level 0, 18.7 at 2, 19.55 at 3.
    const struct {
        int levels;
        float damage;
    } cases[] = {{0, 17}, {2, 18.7f}, {3, 19.55f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        (*InventoryController::m_PlayerData->m_WeaponUpgrades)[kAK47] = 0;
        InventoryController::m_PlayerData->m_BoughtWeapons = std::vector<int>{0, 1, 7, 3, 4, 8};
        BuyAndUpgrade(c.levels);
        EXPECT_EQ((*InventoryController::m_PlayerData->m_WeaponUpgrades)[kAK47], c.levels);
        WeaponBase* w = Loose(kAK47);
        w->gameObject().SetActive(true);
        w->Init(-1, -1);
        EXPECT_NEAR(w->Damage(), c.damage, 1e-4);
        loose = nullptr;  // went with the scene
    }
}

}  // namespace
}  // namespace weapontest
