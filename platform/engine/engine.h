#pragma once
// Everything game code needs of the engine core.
#include "platform/engine/application.h"
#include "platform/engine/collider.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/methods.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
