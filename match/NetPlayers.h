#pragma once
// The networked players of the scene, as the match code needs them: their view ids. The
// networked player component will stand here; until it exists, every network view made
// from the "NetPlayer" template counts.
#include <vector>

namespace match {

inline constexpr const char* kNetPlayerTemplate = "NetPlayer";

// View ids of the scene's networked players, in creation order.
std::vector<int> NetPlayerViewIds();

}  // namespace match
