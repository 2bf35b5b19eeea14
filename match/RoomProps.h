#pragma once
// Typed readers of room property tables. A value of another type than the room table says
// is an error that ends the step reading it: the readers throw RoomPropertyTypeError and
// the step's caller logs it.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/net/values.h"

class RoomPropertyTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Empty when the key is missing; throws when it holds another type.
template <class T>
std::optional<T> ReadRoomProperty(const net::Hashtable& ht, const std::string& key) {
    const net::Value* v = ht.Find(key);
    if (!v) return std::nullopt;
    const T* p = v->Get<T>();
    if (!p)
        throw RoomPropertyTypeError("room property \"" + key + "\" is " + net::TypeName(v->Type()) +
                                    ", not " + net::TypeName(net::Value(T{}).Type()));
    return *p;
}

// The GameProps readers of room properties.
class RoomProps {
public:
    RoomProps() = delete;

    // "IW" / "PU"; false when the key is missing.
    static bool IsWeeklyRoom(const net::Hashtable& ht);
    static bool IsPUBG(const net::Hashtable& ht);

    // "MN" (none when missing), "MD" (GameType::Count when missing), "IW", "PU".
    static void GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType,
                                      bool& _IsWeekly, bool& isPUBG);
    static void GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType);
    static void GetValueFromHashTable(const net::Hashtable& ht, bool& isPUBG);

    // The current room's table; null outside a room.
    static const net::Hashtable* CurrentRoomProperties();
};
