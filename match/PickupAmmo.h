/*
 * Timed pickup that differs from its siblings in its kind string.
 */
#pragma once
#include "match/TimedPickup.h"

class PickupAmmo : public TimedPickup {
protected:
    const char* Kind() const override { return "ammo"; }
};
