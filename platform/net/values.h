#pragma once
// Typed values that cross the network. Every value keeps its exact type: a remote call,
// a stream read or a property read sees the type the sender wrote, never a conversion.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/math.h"

namespace net {

using Vector3 = engine::Vector3;
using Quaternion = engine::Quaternion;
using ByteArray = std::vector<uint8_t>;
using IntArray = std::vector<int32_t>;

// Order matches the wire tags; do not reorder.
enum class ValueType : uint8_t {
    Bool = 0,
    Byte,
    Short,
    Int,
    Long,
    Float,
    Double,
    Text,
    Bytes,
    Ints,
    Vector3,
    Quaternion,
};
inline constexpr int kValueTypeCount = 12;

const char* TypeName(ValueType t);

class Value {
public:
    // Byte is unsigned 0..255: every id that can be -1 travels as a short.
    using Storage = std::variant<bool, uint8_t, int16_t, int32_t, int64_t, float, double,
                                 std::string, ByteArray, IntArray, Vector3, Quaternion>;

    Value() : v_(false) {}
    Value(bool b) : v_(b) {}
    Value(uint8_t b) : v_(b) {}
    Value(int16_t s) : v_(s) {}
    Value(int32_t i) : v_(i) {}
    Value(int64_t l) : v_(l) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(ByteArray b) : v_(std::move(b)) {}
    Value(IntArray a) : v_(std::move(a)) {}
    Value(Vector3 v) : v_(v) {}
    Value(Quaternion q) : v_(q) {}

    ValueType Type() const { return static_cast<ValueType>(v_.index()); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v_);
    }
    // Null when the type differs: callers treat that as the read error the game expects.
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&v_);
    }
    const Storage& Raw() const { return v_; }

    // Exact equality: same type and same bits of every component (compare-and-set uses it).
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    std::string ToString() const;

private:
    Storage v_;
};

using ValueList = std::vector<Value>;
std::vector<ValueType> TypesOf(const ValueList& values);

// A property table: keys in insertion order, one entry per key.
class Hashtable {
public:
    Hashtable() = default;
    Hashtable(std::initializer_list<std::pair<std::string, Value>> init);

    void Set(const std::string& key, Value v);
    const Value* Find(const std::string& key) const;
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    bool Remove(const std::string& key);
    // Writes every key of `other` over this table (the plain merge).
    void Merge(const Hashtable& other);
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    const std::vector<std::pair<std::string, Value>>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const Hashtable& o) const { return entries_ == o.entries_; }

    template <class T>
    std::optional<T> GetAs(const std::string& key) const {
        const Value* v = Find(key);
        if (!v) return std::nullopt;
        const T* p = v->Get<T>();
        if (!p) return std::nullopt;
        return *p;
    }

private:
    std::vector<std::pair<std::string, Value>> entries_;
};

}  // namespace net
