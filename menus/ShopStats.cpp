/*
 * Turns one weapon's per-level lists into the strings and bar fractions of the stats panel. The
 * level is clamped first and the rest works from that index: the current figures are written,
 * then, for an owned weapon that can still be upgraded, the change to the next level is appended
 * in yellow. Figures that are not finite print as zero.
 */
#include "menus/ShopStats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kGrenadeID = 8;

// A list shorter than the level count repeats its last entry, so a delta past its end comes out as
// zero.
float At(const std::vector<float>& list, int i) {
    if (list.empty()) return 0;
    return list[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(list.size()) - 1))];
}

std::string Yellow(char sign, const std::string& value) {
    return std::string("<color=yellow>") + sign + value + "</color>";
}

// A change written with its own sign: "+" for a rise, "-" for a fall.
std::string Rise(double rise, std::string (*format)(double)) {
    return rise >= 0 ? Yellow('+', format(rise)) : Yellow('-', format(-rise));
}

}  // namespace

std::string ShopStats::OneDecimal(double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string s(buf, r.ptr);
    // A value such as -0.04 rounds to "-0.0", which would put a sign on nothing.
    return s == "-0.0" ? "0.0" : s;
}

std::string ShopStats::Rounded(double v) {
    if (!std::isfinite(v)) v = 0;
    double r = std::nearbyint(v * 10) / 10;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, r).ptr;
    return std::string(buf, end);
}

int ShopStats::Levels(const Weapon& w) {
    return static_cast<int>(w.m_BaseDamage.size());
}

bool ShopStats::CanUpgrade(const Weapon& w, int level) {
    return level >= 0 && level < Levels(w) - 1 && level < static_cast<int>(w.m_UpgradePrice.size());
}

ShopStats ShopStats::For(const Weapon& w, int id, int level, bool bought) {
    ShopStats s;
    const int n = Levels(w);
    // The inner max keeps the upper bound at 0 for a weapon without levels; std::clamp needs its
    // bounds in order.
    const int l = std::clamp(level, 0, std::max(n - 1, 0));
    s.topLevel = !CanUpgrade(w, l);
    if (n >= 2) {
        // With five levels, level 2 fills 0.5 now and 0.75 next.
        s.currentFill = static_cast<float>(l) / static_cast<float>(n - 1);
        s.nextFill = s.currentFill + 1.0f / static_cast<float>(n - 1);
    } else {
        s.currentFill = s.nextFill = 1;  // one level: always at the top
    }
    if (!s.topLevel) s.upgradePrice = w.m_UpgradePrice[static_cast<std::size_t>(l)];

    const double d = At(w.m_FireDelay, l);
    const double sp = At(w.m_Spread, l);
    const double t = At(w.m_LoadingTime, l);
    s.damage = OneDecimal(At(w.m_BaseDamage, l));
    s.rate = d == 0 ? "100" : OneDecimal(60 / (d * 100) * 10);
    s.weight =
        w.m_Weight == 0 ? "100" : OneDecimal(10 / (static_cast<double>(w.m_Weight) * 100) * 10);
    // A clip of 0 or 1 falls back to the total bullet count.
    if (w.m_BulltersInClip != 0 && w.m_BulltersInClip != 1)
        s.capacity = std::to_string(w.m_BulltersInClip);
    else if (w.m_AllBullets != 0)
        s.capacity = std::to_string(w.m_AllBullets);
    else
        s.capacity = id == kGrenadeID ? "1" : "INF";
    s.accuracy = (sp == 1 || sp == 0) ? "0" : Rounded(sp * 100);
    s.reload = (t == 1 || t == 0) ? "0" : Rounded(t * 10);

    // A weapon not owned shows its plain figures and no next fill, but keeps the topLevel and
    // upgradePrice set above.
    if (!bought) {
        s.nextFill = 0;
        return s;
    }
    if (s.topLevel) return s;
    const int next = l + 1;
    s.damage += Rise(At(w.m_BaseDamage, next) - At(w.m_BaseDamage, l), &OneDecimal);
    const double e = At(w.m_FireDelay, next);
    // A zero delay at either level has no finite rate to compare, so no delta is added. A delay of
    // 0.5 shows "12.0"; 0.25 next gives 24, so "+12.0" follows.
    if (d != 0 && e != 0) s.rate += Rise((60 / (e * 100) - 60 / (d * 100)) * 10, &OneDecimal);
    // Spread and loading time shrink with a level: the drop is shown with "-".
    if (sp != 0 && sp != 1) s.accuracy += Rise((At(w.m_Spread, next) - sp) * 100, &Rounded);
    if (t != 0 && t != 1) s.reload += Rise((At(w.m_LoadingTime, next) - t) * 10, &Rounded);
    return s;
}
