/*
 * Implements the typed value and the small property table built from it. A value's type is the
 * index of its variant alternative cast to ValueType, so the Storage list and the enum must keep
 * the same order. Tables are a plain vector of pairs searched from the front; the list constructor
 * and Merge both go through Set, which keeps one entry per key.
 */
#include "platform/net/values.h"

#include <cstring>
#include <sstream>

namespace net {

const char* TypeName(ValueType t) {
    switch (t) {
        case ValueType::Bool:
            return "bool";
        case ValueType::Byte:
            return "byte";
        case ValueType::Short:
            return "short";
        case ValueType::Int:
            return "int";
        case ValueType::Long:
            return "long";
        case ValueType::Float:
            return "float";
        case ValueType::Double:
            return "double";
        case ValueType::Text:
            return "string";
        case ValueType::Bytes:
            return "byte[]";
        case ValueType::Ints:
            return "int[]";
        case ValueType::Vector3:
            return "Vector3";
        case ValueType::Quaternion:
            return "Quaternion";
    }
    return "?";
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

bool Value::operator==(const Value& o) const {
    // Settles the type first, so Short 5 never equals Int 5 and the std::get below cannot throw.
    if (v_.index() != o.v_.index()) return false;
    return std::visit(
        [&](const auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(o.v_);
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return SameBits(a, b);
            } else if constexpr (std::is_same_v<T, Vector3>) {
                return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
            } else if constexpr (std::is_same_v<T, Quaternion>) {
                return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) &&
                       SameBits(a.w, b.w);
            } else {
                return a == b;
            }
        },
        v_);
}

// Meant for display, not for reading back: streams print six significant digits by default, so
// 1234567.0f becomes 1.23457e+06, and arrays show only type and length, such as byte[](3).
std::string Value::ToString() const {
    std::ostringstream out;
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, bool>) {
                out << (a ? "True" : "False");
            } else if constexpr (std::is_same_v<T, uint8_t>) {
                // A uint8_t would be streamed as a character, so 65 would print as A.
                out << int(a);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << a;
            } else if constexpr (std::is_same_v<T, ByteArray> || std::is_same_v<T, IntArray>) {
                out << TypeName(Type()) << "(" << a.size() << ")";
            } else if constexpr (std::is_same_v<T, Vector3>) {
                out << "(" << a.x << ", " << a.y << ", " << a.z << ")";
            } else if constexpr (std::is_same_v<T, Quaternion>) {
                out << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ")";
            } else {
                out << a;
            }
        },
        v_);
    return out.str();
}

std::vector<ValueType> TypesOf(const ValueList& values) {
    std::vector<ValueType> t;
    t.reserve(values.size());
    for (const auto& v : values) t.push_back(v.Type());
    return t;
}

Hashtable::Hashtable(std::initializer_list<std::pair<std::string, Value>> init) {
    for (const auto& [k, v] : init) Set(k, v);
}

// Replaces an existing value in place, so the key keeps its position; that matters because
// operator== on tables compares entries in order.
void Hashtable::Set(const std::string& key, Value v) {
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = std::move(v);
            return;
        }
    }
    entries_.emplace_back(key, std::move(v));
}

// The pointer aims into the entry vector, so a later Set that adds a key, a Remove or a Clear can
// leave it dangling.
const Value* Hashtable::Find(const std::string& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

bool Hashtable::Remove(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

// Merging {b:3, c:4} into {a:1, b:2} gives {a:1, b:3, c:4}.
void Hashtable::Merge(const Hashtable& other) {
    for (const auto& [k, v] : other.entries_) Set(k, v);
}

}  // namespace net
