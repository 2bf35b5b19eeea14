#pragma once
// The "Shop" scene built in code: the controller on its canvas with the three tabs, the
// weapon rows by class, the stats panel, the action buttons, the purchase overlay and the
// cover shown when leaving. Buttons are named after the controller method their click
// calls; rows are named by their catalogue id.

namespace menus {

void RegisterShopScene();
void BuildShopScene();

}  // namespace menus
