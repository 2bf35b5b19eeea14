#pragma once

// Currency of a price or reward in the tables, the catalogues and the profile.
enum class MoneyType : int { Coin = 0, Gem = 1 };
