#pragma once
// Counters in room and player properties that several clients raise at once (a killer's
// kills and points, the side scores). Each raise is a compare-and-set against the value
// this client last saw; a raise that loses is made again on the value that won, so two
// raises at the same moment both count.
#include <cstddef>
#include <string>

class PropertyCounter {
public:
    // Attempts per raise before it is given up with a log line.
    static constexpr int kMaxTries = 16;

    // Raises `key` of `actor`'s player properties (actor 0: the room's) by `delta`.
    // False when not in a room or the player is gone.
    static bool Raise(int actor, const std::string& key, int delta);
    // Raises the service has not yet answered.
    static size_t Pending();
};
