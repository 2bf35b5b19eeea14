/*
 * Holds preferences in a map of ints and texts and stores them as one JSON object. Load fills the
 * map, skips values of other kinds with a warning and tries to move an unreadable file aside.
 * Getters and setters work in memory only. Save writes the whole map to a temporary file, forces
 * it to disk and renames it over the old one, so a failed write leaves the previous file in place.
 */
#include "platform/store/prefs_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace store {

namespace fs = std::filesystem;

namespace {

// Writes all of `data` to a new file at `path` and forces it to disk.
bool WriteDurably(const std::string& path, const std::string& data, std::string& error) {
    // Truncating discards what an interrupted save may have left. A newly created file is readable
    // and writable by its owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // One write may take only part of the data: if 600 of 1000 bytes go through, the next call
    // starts at offset 600 with 400 left.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written; `done` is unchanged, so the same bytes
            // are tried again.
            if (errno == EINTR) continue;
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Must succeed before the caller renames the file, or a crash could leave the final name on
    // data that never reached the disk.
    if (::fsync(fd) != 0) {
        error = "cannot flush " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// A stored value as the store holds it: a text, or an integer that fits an int.
std::optional<std::variant<int, std::string>> ReadValue(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // Tested first because is_number_integer is also true for unsigned values. Read as signed,
    // 18446744073709551615 would become -1 and pass the range check.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(kMax)) return static_cast<int>(n);
    } else if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n >= kMin && n <= kMax) return static_cast<int>(n);
    }
    // Reached by integers outside the int range, such as 2147483648, by fractional types, even
    // 3.0, and by booleans, null, arrays and objects.
    return std::nullopt;
}

// What an unreadable value is, short enough for a log line.
std::string Describe(const nlohmann::json& v) {
    if (v.is_number()) {
        std::string text = v.dump();
        if (text.size() > 32) text = text.substr(0, 32) + "...";
        return "the number " + text;
    }
    return std::string("a ") + v.type_name();
}

// Makes the rename itself durable, as the directory entry is stored apart from the file's data.
// Errors are ignored because the new file is already in place by then.
void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

PrefsFile::PrefsFile(std::string path) : m_Path(std::move(path)) {}

void PrefsFile::Load() {
    m_Values.clear();
    m_Warnings.clear();
    std::error_code ec;
    // A missing file is the normal first start: the store stays empty and no warning is given.
    if (m_Path.empty() || !fs::exists(m_Path, ec)) return;

    std::string problem;
    std::ifstream in(m_Path, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
    } else {
        std::stringstream buf;
        buf << in.rdbuf();
        in.close();
        const nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
        if (j.is_discarded()) {
            problem = "is not valid JSON";
        } else if (!j.is_object()) {
            problem = "is not a JSON object";
        } else {
            for (const auto& [key, value] : j.items()) {
                if (auto v = ReadValue(value)) {
                    m_Values[key] = std::move(*v);
                } else {
                    // One odd value must not cost the sign-in and the profile beside it.
                    m_Warnings.push_back("preference \"" + key + "\" in " + m_Path + " holds " +
                                         Describe(value) +
                                         ", neither an int nor a text; it falls back to its "
                                         "default");
                }
            }
        }
    }
    if (problem.empty()) return;

    m_Values.clear();
    std::string aside = m_Path + ".bad";
    // Looks for a free name, .bad, then .bad1, .bad2 and so on, so files moved aside earlier are
    // kept.
    for (int n = 1; fs::exists(aside, ec); ++n) aside = m_Path + ".bad" + std::to_string(n);
    fs::rename(m_Path, aside, ec);
    m_Warnings.push_back(
        "preference file " + m_Path + " " + problem + "; " +
        (ec ? "could not move it aside (" + ec.message() + ")" : "moved to " + aside) +
        "; starting with an empty store");
}

int PrefsFile::GetInt(const std::string& key, int defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    // Null when the key holds a text. Nothing is converted, so a stored "5" yields the default
    // here although HasKey is true.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsFile::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void PrefsFile::SetInt(const std::string& key, int value) {
    m_Values[key] = value;
}

void PrefsFile::SetString(const std::string& key, const std::string& value) {
    m_Values[key] = value;
}

bool PrefsFile::HasKey(const std::string& key) const {
    return m_Values.count(key) != 0;
}

void PrefsFile::DeleteKey(const std::string& key) {
    m_Values.erase(key);
}

void PrefsFile::DeleteAll() {
    m_Values.clear();
}

bool PrefsFile::Save() {
    m_Error.clear();
    if (m_Path.empty()) return true;
    nlohmann::json j = nlohmann::json::object();
    // Values that Load skipped are not in the map, so saving drops them from the file.
    for (const auto& [key, value] : m_Values) {
        if (const int* i = std::get_if<int>(&value)) {
            j[key] = *i;
        } else {
            j[key] = std::get<std::string>(value);
        }
    }
    // Texts are whatever the game stored; replace invalid UTF-8 rather than fail the save.
    const std::string data = j.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);

    const fs::path target(m_Path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Kept beside the target because a rename can replace a file in one step only within the same
    // file system.
    const std::string tmp = m_Path + ".tmp";
    if (!WriteDurably(tmp, data, m_Error)) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        // Built before the remove below overwrites ec.
        m_Error = "cannot replace " + m_Path + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    SyncDirectory(target.parent_path());
    return true;
}

}  // namespace store
