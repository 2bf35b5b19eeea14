#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace store {

// A key-value store of ints and texts kept in one JSON file. Changes live in memory until
// Save, which replaces the file atomically (temporary file, flush, rename), so a crash
// mid-write leaves the previous file whole.
class PrefsFile {
public:
    // An empty path keeps the store in memory only.
    explicit PrefsFile(std::string path);
    virtual ~PrefsFile() = default;

    // Reads the file. A missing file is an empty store. An unreadable one is moved aside
    // (".bad" next to it) and the store starts empty; Warning() then says what happened.
    void Load();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    virtual void SetInt(const std::string& key, int value);
    virtual void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the whole store; false (and Error()) when the file could not be replaced.
    virtual bool Save();

    const std::string& Path() const { return m_Path; }
    // The last load's warning (an unreadable file moved aside), empty when none.
    const std::string& Warning() const { return m_Warning; }
    // The last save's failure, empty when it succeeded.
    const std::string& Error() const { return m_Error; }

private:
    using Value = std::variant<int, std::string>;

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    std::string m_Warning;
    std::string m_Error;
};

}  // namespace store
