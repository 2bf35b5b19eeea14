/*
 * Gives the process one current PrefsFile and forwards reads and writes to it. Open, OpenInMemory
 * and Use swap in another store without saving the old one, so call Save first if its changes
 * matter.
 */
#include "platform/store/prefs.h"

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace store {

namespace {

struct State {
    std::shared_ptr<PrefsFile> file;
};

State& GetState() {
    State& state = engine::Runtime::Shared<State>();
    // Registers the reset hook once, on first access to the state.
    static const bool registered = [] {
        engine::OnReset([] { Prefs::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

}  // namespace

void Prefs::Open(const std::string& directory) {
    // An empty directory gives a bare file name, relative to the working directory.
    auto file = std::make_shared<PrefsFile>(directory.empty() ? std::string(kFileName)
                                                              : directory + "/" + kFileName);
    file->Load();
    for (const auto& warning : file->Warnings()) engine::Log::Warning(warning);
    GetState().file = std::move(file);
}

void Prefs::OpenInMemory() {
    // The empty path marks a store without a file; its Save reports success.
    GetState().file = std::make_shared<PrefsFile>(std::string());
}

void Prefs::Use(std::shared_ptr<PrefsFile> file) {
    GetState().file = std::move(file);
}

PrefsFile& Prefs::File() {
    State& s = GetState();
    // Also covers the time after Reset and a null pointer given to Use. Do not keep the returned
    // reference across a change of store, which may destroy the object.
    if (!s.file) Open(engine::Application::DataPath());
    return *s.file;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    return File().GetInt(key, defaultValue);
}

void Prefs::SetInt(const std::string& key, int value) {
    File().SetInt(key, value);
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return File().GetString(key, defaultValue);
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    File().SetString(key, value);
}

bool Prefs::HasKey(const std::string& key) {
    return File().HasKey(key);
}

void Prefs::DeleteKey(const std::string& key) {
    File().DeleteKey(key);
}

void Prefs::DeleteAll() {
    File().DeleteAll();
}

bool Prefs::Save() {
    PrefsFile& file = File();
    if (file.Save()) return true;
    engine::Log::Error("Preferences not saved: " + file.Error());
    return false;
}

void Prefs::Reset() {
    GetState().file.reset();
}

}  // namespace store
