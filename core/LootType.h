#pragma once

// Rarity of a box, a key, a skin or a gear; a box holds (type + 1) cards.
enum class LootType : int { Common = 0, Epic = 1, Legendary = 2 };
