#pragma once
// The room-property readers are GameProps members (defined with the match code in
// GameProps_Room.cpp); match code names them RoomProps.
#include "core/GameProps.h"
#include "match/RoomProperty.h"

using RoomProps = GameProps;
