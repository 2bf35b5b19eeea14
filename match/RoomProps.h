#pragma once
// Typed readers of room property tables. A value of another type than the room table says
// is an error that ends the step reading it: the readers throw RoomPropertyTypeError and
// the step's caller logs it.
#include <optional>
#include <stdexcept>
#include <string>

#include "core/GameProps.h"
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

// The room-property readers are GameProps members; match code names them RoomProps.
using RoomProps = GameProps;
