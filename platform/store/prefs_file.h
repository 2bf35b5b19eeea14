#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace store {

// A key-value store of ints and texts kept in one JSON file. Changes live in memory until
// Save, which replaces the file atomically (temporary file, flush, rename), so a crash
// mid-write leaves the previous file whole.
class PrefsFile {
public:
    // An empty path keeps the store in memory only.
    explicit PrefsFile(std::string path);
    virtual ~PrefsFile() = default;

    // Reads the file. A missing file is an empty store. A file that is not a JSON object is
    // moved aside (".bad" next to it) and the store starts empty. A value that is neither a
    // text nor an int (1.5, 1e10, true) is left out alone, so its key reads as its default.
    // Warnings() says what happened.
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
    // The last load's warnings (values left out, a file moved aside), empty when none.
    const std::vector<std::string>& Warnings() const { return m_Warnings; }
    // The last save's failure, empty when it succeeded.
    const std::string& Error() const { return m_Error; }

private:
    using Value = std::variant<int, std::string>;

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    std::vector<std::string> m_Warnings;
    std::string m_Error;
};

}  // namespace store
