#pragma once

#include <memory>
#include <string>

#include "platform/store/prefs_file.h"

namespace store {

// The process-wide preference store. Opens "prefs.json" in the application's data path on
// first use (or wherever Open points it); changes reach the disk on Save.
class Prefs {
public:
    static constexpr const char* kFileName = "prefs.json";

    // Opens the store file in `directory` and loads it (a warning is logged when an unreadable
    // file had to be moved aside).
    static void Open(const std::string& directory);
    // A store kept in memory only; Save writes nothing.
    static void OpenInMemory();
    // Uses the given store as it is (tests hand in their own).
    static void Use(std::shared_ptr<PrefsFile> file);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store; a failure is logged and returns false.
    static bool Save();

    static PrefsFile& File();
    // Forgets the open store without saving; the next use opens the default again.
    static void Reset();
};

}  // namespace store
