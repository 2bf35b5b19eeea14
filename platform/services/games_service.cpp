/*
 * Keeps achievements and scores in a local JSON file behind a sign-in sequence. Configure,
 * Initialize, Activate and Authenticate have to succeed in that order before a report is accepted.
 * Each report loads the whole file, updates one entry, writes the file back and passes the outcome
 * to its handler through detail::Later. The read functions load the file afresh too, but need no
 * sign-in.
 */
#include "platform/services/games_service.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/services/services.h"

namespace services {

namespace {

struct State {
    bool configured = false;
    bool initialized = false;
    bool active = false;
    bool authenticated = false;
    bool failAuth = false;
    int achievementsUI = 0;
    int leaderboardUI = 0;
};

State& S() {
    static State s;
    return s;
}

nlohmann::json Load() {
    std::ifstream in(GamesService::FilePath(), std::ios::binary);
    if (!in) return nlohmann::json::object();
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad text yields a discarded value, which is not an object and so
    // lands in the warning branch below. A missing file has already returned an empty record
    // without a warning.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        engine::Log::Warning("Games service: unreadable " + GamesService::FilePath() +
                             ", starting a new record");
        return nlohmann::json::object();
    }
    return json;
}

bool Save(const nlohmann::json& json) {
    if (detail::WriteFileAtomically(GamesService::FilePath(), json.dump(2))) return true;
    engine::Log::Error("Games service: cannot write " + GamesService::FilePath());
    return false;
}

// The entry for `key` in section `section`, made an object whatever the file held.
nlohmann::json& Entry(nlohmann::json& json, const char* section, const std::string& key) {
    auto& part = json[section];
    if (!part.is_object()) part = nlohmann::json::object();
    auto& entry = part[key];
    if (!entry.is_object()) entry = nlohmann::json::object();
    return entry;
}

// A missing or non-integer counter reads as 0, so the next report starts it at 1.
long long Count(const nlohmann::json& entry) {
    const auto it = entry.find("reports");
    return it != entry.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

// The handler is optional; an empty one is skipped when the reply comes due.
void Reply(const GamesService::ResultHandler& done, bool ok) {
    detail::Later(0, [done, ok] {
        if (done) done(ok);
    });
}

}  // namespace

void GamesService::Configure() {
    detail::Hook();
    S().configured = true;
}

void GamesService::Initialize() {
    if (!S().configured) {
        engine::Log::Warning("Games service: initialised before being configured");
        return;
    }
    S().initialized = true;
}

void GamesService::Activate() {
    if (!S().initialized) {
        engine::Log::Warning("Games service: activated before being initialised");
        return;
    }
    S().active = true;
}

bool GamesService::IsActive() {
    return S().active;
}

void GamesService::Authenticate(ResultHandler done) {
    auto& s = S();
    // Recomputed on each call, so a failed attempt also ends an earlier sign-in.
    s.authenticated = s.active && !s.failAuth;
    Reply(done, s.authenticated);
}

bool GamesService::IsAuthenticated() {
    return S().authenticated;
}

void GamesService::ReportProgress(const std::string& achievementId, double progress,
                                  ResultHandler done) {
    if (!S().authenticated || achievementId.empty()) {
        Reply(done, false);
        return;
    }
    auto json = Load();
    auto& entry = Entry(json, "achievements", achievementId);
    const double before = entry.contains("progress") && entry["progress"].is_number()
                              ? entry["progress"].get<double>()
                              : 0.0;
    // Progress is limited to 0 to 100 and never falls below a stored number. With 60 stored, a
    // report of 40 leaves 60 and one of 150 gives 100; the report counter rises both times.
    entry["progress"] = std::max(before, std::clamp(progress, 0.0, 100.0));
    entry["reports"] = Count(entry) + 1;
    Reply(done, Save(json));
}

void GamesService::ReportScore(std::int64_t score, const std::string& boardId, ResultHandler done) {
    if (!S().authenticated || boardId.empty()) {
        Reply(done, false);
        return;
    }
    auto json = Load();
    auto& entry = Entry(json, "scores", boardId);
    const bool hasBest = entry.contains("best") && entry["best"].is_number_integer();
    // The first score is taken as it is, not compared with 0, so a negative one can be the best.
    // With a best of 500, a score of 300 keeps 500 as best and becomes last.
    entry["best"] = hasBest ? std::max(entry["best"].get<std::int64_t>(), score) : score;
    entry["last"] = score;
    entry["reports"] = Count(entry) + 1;
    Reply(done, Save(json));
}

void GamesService::ShowAchievementsUI() {
    ++S().achievementsUI;
    engine::Log::Info("Games service: achievements screen");
}

void GamesService::ShowLeaderboardUI() {
    ++S().leaderboardUI;
    engine::Log::Info("Games service: leaderboards screen");
}

int GamesService::AchievementsUIShown() {
    return S().achievementsUI;
}
int GamesService::LeaderboardUIShown() {
    return S().leaderboardUI;
}

namespace {

// Looks up without inserting, and gives null when a level is missing or a container is not an
// object. The pointer leads into json, so callers keep their loaded copy alive while they use it.
const nlohmann::json* Find(const nlohmann::json& json, const char* section, const std::string& key,
                           const char* field) {
    const auto part = json.find(section);
    if (part == json.end() || !part->is_object()) return nullptr;
    const auto entry = part->find(key);
    if (entry == part->end() || !entry->is_object()) return nullptr;
    const auto value = entry->find(field);
    return value == entry->end() ? nullptr : &*value;
}

}  // namespace

std::optional<double> GamesService::AchievementProgress(const std::string& achievementId) {
    const auto json = Load();
    const auto* v = Find(json, "achievements", achievementId, "progress");
    // An entry of the wrong type counts as no record, just like a missing one.
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> GamesService::BestScore(const std::string& boardId) {
    const auto json = Load();
    const auto* v = Find(json, "scores", boardId, "best");
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<std::int64_t>();
}

std::string GamesService::FilePath() {
    return (std::filesystem::path(DataDir()) / "games_service.json").string();
}

void GamesService::FailAuthentication(bool fail) {
    detail::Hook();
    // Takes effect at the next Authenticate; a sign-in already made stays valid.
    S().failAuth = fail;
}

// Clears the sign-in steps and screen counters but leaves the file, so stored progress and scores
// survive.
void ResetGamesService() {
    S() = State{};
}

}  // namespace services
