#pragma once
// A shop tab: its own button and panel, and the class buttons under it.
#include <vector>

#include "menus/CustomButton.h"

struct Tab {
    CustomButton _Tab;
    std::vector<CustomButton> _Classes;
};
