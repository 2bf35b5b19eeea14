/*
 * Names its kind to the shared timed pickup behaviour, nothing more.
 */
#pragma once
#include "match/TimedPickup.h"

class PickupArmor : public TimedPickup {
protected:
    const char* Kind() const override { return "armor"; }
};
