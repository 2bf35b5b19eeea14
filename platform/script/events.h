#pragma once
// The game's event log for whole-game tests: one JSON object a line,
// {"t": seconds since start, "ev": KIND, ...fields}, flushed per line. Game code writes an
// event where the thing happens, in one line:
//     script::Events::Log("panel", {{"name", "InfoPanel"}, {"text", message}});
// Without --events and without a listener (the script runner's "wait event") a call costs
// one test of a flag. The kinds and their fields are listed in docs/scripted-clients.md.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace script {

// A point in the world, written as [x, y, z].
using Vec3 = std::array<double, 3>;

// One field of an event: a name and a text, a number, a truth value or a point. Texts are
// only borrowed for the call.
struct Field {
    using Value = std::variant<std::string_view, std::int64_t, double, bool, Vec3>;
    std::string_view key;
    Value value;

    Field(std::string_view k, std::string_view v) : key(k), value(v) {}
    Field(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
    Field(std::string_view k, const std::string& v) : key(k), value(std::string_view(v)) {}
    Field(std::string_view k, bool v) : key(k), value(v) {}
    Field(std::string_view k, Vec3 v) : key(k), value(v) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Field(std::string_view k, T v) : key(k), value(static_cast<std::int64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Field(std::string_view k, T v) : key(k), value(static_cast<double>(v)) {}
};

class Events {
public:
    // Writes to the file (created or emptied), or to standard output for "-". False with
    // a reason when the file cannot be opened.
    static bool Open(const std::string& path, std::string* error);
    static void Close();

    static bool Enabled() { return s_On; }
    static void Log(std::string_view kind, std::initializer_list<Field> fields = {}) {
        if (s_On) Write(kind, fields);
    }

    // Sees every event in this process as it is logged, as written (with "t" and "ev").
    using Listener = std::function<void(const nlohmann::ordered_json& event)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

private:
    static void Write(std::string_view kind, std::initializer_list<Field> fields);
    static void Refresh();
    static inline bool s_On = false;
};

}  // namespace script
