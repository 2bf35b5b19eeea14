#pragma once
// Who asked for a rewarded video and what it pays. A member's name is also the network's
// placement name and the analytics parameter.
#include <string>

enum class EVideoAdZones : int {
    mainMenu = 0,
    shop = 1,
    iAP = 2,
    weaponRent = 3,
    offerBoost = 4,
    skipMission = 5,
    incomeBooster = 6,
    getBack = 7,
    doubleReward = 8,
    doubleDailyReward = 9,
    Count = 10,
};

inline std::string ToString(EVideoAdZones zone) {
    static constexpr const char* kNames[] = {"mainMenu",          "shop",       "iAP",
                                             "weaponRent",        "offerBoost", "skipMission",
                                             "incomeBooster",     "getBack",    "doubleReward",
                                             "doubleDailyReward", "Count"};
    const int i = static_cast<int>(zone);
    return i >= 0 && i <= static_cast<int>(EVideoAdZones::Count) ? kNames[i] : "Count";
}
