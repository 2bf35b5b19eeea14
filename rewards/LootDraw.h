#pragma once
// Loot indices run over one list: every skin, then head, body and foot gears. The draw itself
// is GameProps::ChooseLoot.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/LootType.h"

// Category digits of a card: 1 skin, 2 head gear, 3 body gear, 4 foot gear.
struct LootItemRef {
    int category = 0;
    int index = 0;  // within its own list
};

// None when the index names no item of the catalogues.
std::optional<LootItemRef> DecodeLootIndex(int lootIndex);
// The rarity of the item, none when the reference names no item.
std::optional<LootType> LootItemType(const LootItemRef& item);
// The loot indices of a draw result ("4_4_17"); none when a piece is not a decimal index of
// the catalogues, so a bad result is never read as an id.
std::optional<std::vector<int>> ParseLootResult(std::string_view result);
// Cards of a box of this rarity: 1, 2 or 3; 0 for a value that is no rarity.
int LootCardCount(int lootType);
