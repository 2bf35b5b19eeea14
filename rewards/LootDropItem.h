#pragma once

// One entry of a loot draw list; its position in the list is its loot index.
struct LootDropItem {
    float probabilityWeight = 0;
    float probabilityPercent = 0;
    float probabilityRangeFrom = 0;
    float probabilityRangeTo = 0;
};
