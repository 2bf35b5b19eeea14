#pragma once
// Keys of the room property table, each with the one type its value has. Every room we
// create carries all nine from the start.
//
// key   type            meaning
// "MN"  text            the map's scene name
// "MD"  int             the GameType
// "RS"  int             red score
// "BS"  int             blue score
// "ST"  double          round start in network time; -1.0 = no round running
// "WT"  float           round length in seconds (battle royale: lobby time)
// "RL"  float           average player level; -1.0 = none recorded
// "IW"  bool            weekly-tournament room
// "PU"  bool            battle-royale room
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/net/values.h"

// A value of another type than its key says is an error that ends the step reading it:
// the readers throw this and the step's caller logs it.
class RoomPropertyTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A room-property key that knows its value's type, so no call site repeats it. It stands
// for its text wherever a key text is taken (tables, lobby key lists, tests).
template <class T>
class RoomKey {
public:
    constexpr explicit RoomKey(const char* name) : m_Name(name) {}

    constexpr const char* Name() const { return m_Name; }
    operator std::string() const { return m_Name; }

    // Empty when the key is missing; throws RoomPropertyTypeError when it holds another type.
    std::optional<T> Read(const net::Hashtable& ht) const {
        const net::Value* v = ht.Find(m_Name);
        if (!v) return std::nullopt;
        const T* p = v->Get<T>();
        if (!p) {
            throw RoomPropertyTypeError(std::string("room property \"") + m_Name + "\" is " +
                                        net::TypeName(v->Type()) + ", not " +
                                        net::TypeName(net::Value(T{}).Type()));
        }
        return *p;
    }

    void Write(net::Hashtable& ht, T value) const { ht.Set(m_Name, net::Value(std::move(value))); }

private:
    const char* m_Name;
};

class RoomProperty {
public:
    RoomProperty() = delete;
    static constexpr RoomKey<int32_t> RedScore{"RS"};
    static constexpr RoomKey<int32_t> BlueScore{"BS"};
    static constexpr RoomKey<double> StartTime{"ST"};
    static constexpr RoomKey<std::string> Map{"MN"};
    static constexpr RoomKey<int32_t> Mode{"MD"};
    static constexpr RoomKey<float> RoundTime{"WT"};
    static constexpr RoomKey<float> RoomLevel{"RL"};
    static constexpr RoomKey<bool> IsWeekly{"IW"};
    static constexpr RoomKey<bool> IsPUBG{"PU"};
};
