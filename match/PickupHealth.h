/*
 * Timed pickup whose kind string tells it from its siblings.
 */
#pragma once
#include "match/TimedPickup.h"

class PickupHealth : public TimedPickup {
protected:
    const char* Kind() const override { return "health"; }
};
