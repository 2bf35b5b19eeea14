#pragma once

// A tab the shop opens on entry; Count means no request.
enum class ShopTabID : int { Flag = 0, Count = 1 };
