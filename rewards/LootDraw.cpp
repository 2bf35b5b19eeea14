/*
 * Draws the cards of a box by weight and turns the resulting loot indices back into catalogue
 * items. ChooseLoot lays skins and gears out in one list, draws from it once per card and joins
 * the indices with '_'; ParseLootResult splits such a string, and DecodeLootIndex maps an index to
 * a category and a place in its own list. The steps rely on one order of the catalogues (skins,
 * head, body, foot), so a change of order in one place must be made in the others. An index kept
 * in a string changes its meaning when an earlier catalogue grows.
 */
#include "rewards/LootDraw.h"

#include <charconv>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/TextParse.h"
#include "core/UsersController.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "rewards/LootDropItem.h"

using IC = InventoryController;

namespace {

std::vector<LootDropItem> BuildDrawList() {
    std::vector<LootDropItem> list;
    auto add = [&list](int weight) {
        LootDropItem item;
        item.probabilityWeight = static_cast<float>(weight);
        list.push_back(item);
    };
    for (const Skin& s : IC::m_Skins) add(s.m_LootWeight);
    for (const auto* gears : {&IC::m_HeadGears, &IC::m_BodyGears, &IC::m_FootGears})
        for (const Gear& g : *gears) add(g.m_LootWeight);
    return list;
}

std::size_t DrawListSize() {
    return IC::m_Skins.size() + IC::m_HeadGears.size() + IC::m_BodyGears.size() +
           IC::m_FootGears.size();
}

const std::vector<Gear>* GearList(int category) {
    switch (category) {
        case 2:
            return &IC::m_HeadGears;
        case 3:
            return &IC::m_BodyGears;
        case 4:
            return &IC::m_FootGears;
        default:
            return nullptr;
    }
}

}  // namespace

// Lays the weights end to end and picks the entry whose range holds a random point: weights 50,
// 30, 20 give the ranges 0-50, 50-80, 80-100, so r = 65 returns index 1. The list is changed in
// place.
int GameProps::GetPrediction(std::vector<LootDropItem>& _Weights) {
    float total = 0;
    for (LootDropItem& item : _Weights) {
        if (item.probabilityWeight < 0) {
            engine::Log::Warning(
                "You can't have negative weight on an item. Reseting item's weight to 0.");
            item.probabilityWeight = 0;
            continue;
        }
        item.probabilityRangeFrom = total;
        total += item.probabilityWeight;
        item.probabilityRangeTo = total;
    }
    for (LootDropItem& item : _Weights)
        item.probabilityPercent = total > 0 ? item.probabilityWeight / total * 100.0f : 0.0f;
    const float r = _Weights.empty() ? 0.0f : engine::Random::Range(0.0f, total);
    // An entry of weight 0 has equal range ends, so no r lies strictly between them.
    for (std::size_t i = 0; i < _Weights.size(); ++i) {
        if (_Weights[i].probabilityRangeFrom < r && _Weights[i].probabilityRangeTo > r)
            return static_cast<int>(i);
    }
    engine::Log::Error(
        "Item couldn't be picked... Be sure that all of your active loot drop tables have "
        "assigned at least one item!");
    return 0;
}

std::string GameProps::ChooseLoot(LootType _Type) {
    std::string result;
    const int cards = LootCardCount(static_cast<int>(_Type));
    std::vector<LootDropItem> list = BuildDrawList();
    // Without any item index 0 would name nothing; such a draw gives no card.
    if (!list.empty()) {
        // The draws are independent, so one box can hold the same index twice, as in "4_4_17".
        for (int i = 0; i < cards; ++i) {
            if (i > 0) result += '_';
            result += std::to_string(GetPrediction(list));
        }
    }
    IC::Save();
    if (UsersController::_Instance) UsersController::_Instance->UpdateUserStats();
    return result;
}

std::optional<LootItemRef> DecodeLootIndex(int lootIndex) {
    if (lootIndex < 0) return std::nullopt;
    std::size_t i = static_cast<std::size_t>(lootIndex);
    if (i < IC::m_Skins.size()) return LootItemRef{1, static_cast<int>(i)};
    i -= IC::m_Skins.size();
    for (int category = 2; category <= 4; ++category) {
        // With 10 skins and 5 head gears, index 12 becomes head gear 2 and index 15 body gear 0.
        const std::vector<Gear>& gears = *GearList(category);
        if (i < gears.size()) return LootItemRef{category, static_cast<int>(i)};
        i -= gears.size();
    }
    return std::nullopt;
}

std::optional<LootType> LootItemType(const LootItemRef& item) {
    if (item.index < 0) return std::nullopt;
    const auto j = static_cast<std::size_t>(item.index);
    if (item.category == 1)
        return j < IC::m_Skins.size() ? std::optional(IC::m_Skins[j].m_Type) : std::nullopt;
    const std::vector<Gear>* gears = GearList(item.category);
    if (!gears || j >= gears->size()) return std::nullopt;
    return (*gears)[j].m_Type;
}

std::optional<std::vector<int>> ParseLootResult(std::string_view result) {
    std::vector<int> out;
    // An empty result is valid and gives no cards, unlike nullopt.
    if (result.empty()) return out;
    for (std::string_view piece : TextParse::Split(result, '_')) {
        int v = -1;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        // from_chars stops at the first character that is no digit, so "4x" is caught by end,
        // while "-1" parses and falls to v < 0.
        if (ec != std::errc() || end != piece.data() + piece.size() || v < 0 ||
            static_cast<std::size_t>(v) >= DrawListSize())
            return std::nullopt;
        out.push_back(v);
    }
    return out;
}

int LootCardCount(int lootType) {
    return lootType >= 0 && lootType <= 2 ? lootType + 1 : 0;
}
