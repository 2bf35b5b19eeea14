#include "player/Weapon.h"

// The record is plain data; its behaviour lives with the weapon base.
