/*
 * Builds the game's links from GameSettings and fixed pieces, and converts lists, positions,
 * rewards and dates between their text or packed forms and values. Most functions keep nothing
 * between calls; the shared state is s_State, which Reset restores, and the round length source,
 * which Reset leaves alone. Reward and date readers take their text from
 * InventoryController::m_PlayerData and report failure while there is no profile. Bad input mostly
 * yields an empty or default result, but StringToList throws.
 */
#include "core/GameProps.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/GameSettings.h"
#include "core/InventoryController.h"
#include "core/ProcessReset.h"
#include "core/TextParse.h"
#include "platform/engine/random.h"
#include "platform/engine/runtime.h"
#include "platform/input/input.h"
#include "platform/net/network.h"
#include "platform/net/network_view.h"
#include "platform/services/app_exit.h"
#include "platform/ui/event_system.h"

// The count must match kMapCount. Too many names do not compile, while too few leave empty strings
// at the end, and IsMapName would then accept empty text.
const std::array<std::string, GameProps::kMapCount> GameProps::m_MapNames = {
    "Oasis",     "Italy", "Port",    "Desert",     "Arctic", "Planet69", "Arena",
    "Biohazard", "Town",  "Iceland", "Apocalypse", "Wild",   "Rust",     "Cargoship",
};

namespace {

// Wiring, not state: survives Reset like the match code that set it.
GameProps::RoundLengthSource s_RoundLengthSource = nullptr;

const ProcessReset kReset([] { GameProps::Reset(); });

// Nearest integer, a half going to the even neighbour.
int RoundHalfEven(double v) {
    // Working from the floor makes negative values follow the same path: 2.5 has floor 2, which is
    // even, and gives 2; 3.5 gives 4; -2.5 has floor -3, which is odd, and gives -2.
    const double floor = std::floor(v);
    const double diff = v - floor;
    double r = floor;
    if (diff > 0.5) {
        r = floor + 1;
    } else if (diff == 0.5) {
        r = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
    }
    // The cast is defined only for results that fit an int. With the factor 1000 of
    // Vector3ToIntArray, coordinates must stay within about 2.1 million of zero.
    return static_cast<int>(r);
}

}  // namespace

std::string_view ToString(E_Platform platform) {
    switch (platform) {
        case E_Platform::Android:
            return "Android";
        case E_Platform::Amazon:
            return "Amazon";
        case E_Platform::iOS:
            return "iOS";
        case E_Platform::WSA:
            return "WSA";
    }
    // Reached only by a number cast to the enum that matches no member.
    return "";
}

std::string_view ToString(ELocalNotification n) {
    // Indexed by the enum's number, so the order here must follow ELocalNotification; a member
    // added there needs its name at the same position.
    static constexpr std::string_view kNames[] = {
        "WheelOfFortune", "FreeCoinMainMenu",
        "FreeCoinsIAP",   "FreeCoinsShop",
        "DailyGift",      "Reminder",
        "day2",           "day7",
        "day20",          "day30",
        "day45",          "DailyQuest12",
        "DailyQuest24",   "Count",
    };
    const int i = static_cast<int>(n);
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : std::string_view();
}

bool GameProps::IsMapName(std::string_view name) {
    for (const std::string& map : m_MapNames) {
        if (map == name) return true;
    }
    return false;
}

namespace {
// The data host's address of a file in one of the game's folders.
std::string GameLink(std::string_view folder, std::string_view file) {
    // No separator is put between the host and GameTypes, so a slash there has to come from the
    // setting. The folders bring their own on both sides.
    return GameProps::ServerEndPoint() + std::string(GameProps::GameTypes) + std::string(folder) +
           std::string(file);
}
}  // namespace

std::string GameProps::ServerEndPoint() {
    return GameSettings::Current().m_DataHost;
}
std::string GameProps::m_GameID() {
    return GameSettings::Current().m_GameID;
}
std::string GameProps::m_ServerEndPoint() {
    return ServerEndPoint();
}

std::string GameProps::m_VersionLink() {
    return GameLink(VersionFolder, "");
}

std::string GameProps::m_StatusLink() {
    return GameLink(ScriptFolder, StatusLink);
}

std::string GameProps::m_TimeLink() {
    // Unlike the GameLink addresses, this one sits directly under the host, without GameTypes or a
    // folder.
    return ServerEndPoint() + std::string(TimeLink);
}

std::string GameProps::DataLink(int _ID) {
    // The position is the id callers pass: 0 weapons, 1 skins, 2 missions, 3 gears, 4 others.
    // Reordering would make callers load the wrong table.
    static constexpr std::string_view kTables[] = {WeaponsLink, SkinsLink, MissionsLink, GearsLink,
                                                   OthersLink};
    if (_ID < 0 || _ID >= static_cast<int>(std::size(kTables))) return "";
    return GameLink(DataFolder, kTables[_ID]);
}

std::string GameProps::m_UpdateLink() {
    return std::string(StoreURLFormat) + m_GameID();
}

std::string GameProps::m_BuyItemLink() {
    return GameLink(ScriptFolder, BuyItemLink);
}

std::string GameProps::m_BuyLootLink() {
    return GameLink(ScriptFolder, BuyLootLink);
}

bool GameProps::IsStoreId(std::string_view id) {
    // The package-id form: two or more dot-separated names, each a letter, then letters,
    // digits or underscores.
    int names = 0;
    // True at the beginning and after each dot, where a letter must follow. "com.game_1" counts
    // two names and passes, "com..x" fails at the second dot, and "game" fails at the end with one
    // name.
    bool atStart = true;
    for (char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (atStart) return false;
            atStart = true;
        } else if (atStart) {
            if (!letter) return false;
            atStart = false;
            ++names;
        } else if (!letter && !digit && c != '_') {
            return false;
        }
    }
    // Empty text and a trailing dot both leave atStart set and are refused here.
    return !atStart && names >= 2;
}

std::string GameProps::GetLinkToPromoGame() {
    // The id is downloaded; only a plain store id may shape the link that gets opened.
    if (!IsStoreId(InventoryController::m_PromoGameLink)) return "";
    return std::string(StoreURLFormat) + InventoryController::m_PromoGameLink;
}

std::string GameProps::GetApiBaseLink() {
    const GameSettings& s = GameSettings::Current();
    // Only the exact value 1 selects the debug host; any other number uses the normal one.
    return (InventoryController::m_IsDebugDB == 1 ? s.m_DebugApiHost : s.m_ApiHost) + "/api/";
}

std::string GameProps::ListToString(const std::vector<int>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(list[i]);
    }
    return out;
}

std::string GameProps::ListToString(const std::optional<std::vector<int>>& list) {
    // An absent list and an empty one give the same empty text, so the difference is lost when it
    // is read back.
    return list ? ListToString(*list) : std::string();
}

std::string GameProps::ListToString(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        // Elements are not escaped, so one that holds a comma reads back as two.
        out += list[i];
    }
    return out;
}

std::string GameProps::ListToString(const std::optional<std::vector<std::string>>& list) {
    return list ? ListToString(*list) : std::string();
}

std::vector<std::string> GameProps::StringToStringList(std::string_view text) {
    // Empty text means no entries, matching what ListToString writes for an empty list.
    if (text.empty()) return {};
    const std::vector<std::string_view> pieces = TextParse::Split(text, ',');
    return {pieces.begin(), pieces.end()};
}

std::vector<int> GameProps::StringToList(std::string_view text) {
    std::vector<int> out;
    for (const std::string& piece : StringToStringList(text)) {
        int value = 0;
        if (!TextParse::ReadInt(piece, value)) {
            // One bad piece rejects the whole text; the numbers read before it are dropped with
            // the local list.
            throw std::invalid_argument("not a list of integers: \"" + std::string(text) + "\"");
        }
        out.push_back(value);
    }
    return out;
}

bool GameProps::IsStringOnlySpaces(std::string_view text) {
    for (char c : text) {
        if (c != ' ') return false;
    }
    // Empty text also ends here and counts as blank; a tab or line end does not.
    return true;
}

bool GameProps::IsStringOnlySpaces(const std::optional<std::string>& text) {
    return !text || IsStringOnlySpaces(std::string_view(*text));
}

std::array<int, 3> GameProps::Vector3ToIntArray(const engine::Vector3& p) {
    // Keeps three decimals per axis: 1.25 becomes 1250, and 0.0625 becomes 62.5, which rounds to
    // the even 62. IntArrayToVector3 must divide by the same 1000.
    return {RoundHalfEven(static_cast<double>(p.x) * 1000.0),
            RoundHalfEven(static_cast<double>(p.y) * 1000.0),
            RoundHalfEven(static_cast<double>(p.z) * 1000.0)};
}

engine::Vector3 GameProps::IntArrayToVector3(const std::array<int, 3>& a) {
    return {static_cast<float>(a[0] / 1000.0), static_cast<float>(a[1] / 1000.0),
            static_cast<float>(a[2] / 1000.0)};
}

engine::Vector3 GameProps::IntArrayToVector3(const std::vector<int>& a) {
    // A short array gives the zero vector instead of reading past its end; entries after the third
    // are ignored.
    if (a.size() < 3) return engine::Vector3::zero();
    return IntArrayToVector3(std::array<int, 3>{a[0], a[1], a[2]});
}

int GameProps::FloatToInt(float value) {
    // Keeps two decimals: 0.125 becomes 12.5 and rounds to 12, while 0.375 becomes 37.5 and rounds
    // to 38.
    return RoundHalfEven(static_cast<double>(value) * 100.0);
}

float GameProps::IntToFloat(int value) {
    return static_cast<float>(value / 100.0);
}

int GameProps::GetCustomProperty(const net::NetworkView* view, const std::string& property,
                                 int defaultValue) {
    const net::Player* owner = view ? view->Owner() : nullptr;
    if (!owner) return defaultValue;
    return owner->customProperties.GetAs<int32_t>(property).value_or(defaultValue);
}

void GameProps::SetCustomProperty(const net::NetworkView* view, const std::string& property,
                                  int value) {
    const net::Player* owner = view ? view->Owner() : nullptr;
    if (!owner) return;
    // Stored as int32_t because GetCustomProperty asks for that type; another integer type would
    // read back as the default.
    net::Network::GetClient().SetPlayerProperties(
        owner->actorNumber, net::Hashtable{{property, net::Value(static_cast<int32_t>(value))}});
}

bool GameProps::IsOverUI() {
    const ui::EventSystem& events = ui::EventSystem::Get();
    if (input::Input::TouchCount() > 0) {
        const input::Touch touch = input::Input::GetTouch(0);
        // A first touch in any other phase, or one that is not over the UI, falls through to the
        // check without a finger id.
        if ((touch.phase == input::TouchPhase::Began || touch.phase == input::TouchPhase::Moved) &&
            events.IsPointerOverGameObject(touch.fingerId)) {
            return true;
        }
    }
    return events.IsPointerOverGameObject();
}

void GameProps::QuitNative() {
    services::AppExit::QuitNative();
}

std::string GameProps::GetRandomRoomName() {
    std::string name = "#";
    // The sum stays a digit only while Range leaves out its upper bound, as 10 would give ':'.
    for (int i = 0; i < 12; ++i) name += static_cast<char>('0' + engine::Random::Range(0, 10));
    return name;
}

void GameProps::SetRoundLengthSource(RoundLengthSource source) {
    s_RoundLengthSource = source;
}

std::string GameProps::GetTimeLeftString(float timePassed) {
    // Without a source the length is 0, so a round shows "0:00" for any passed time from 0 up.
    return GetTimeLeftString(timePassed, s_RoundLengthSource ? s_RoundLengthSource() : 0.0f);
}

std::string GameProps::GetTimeLeftString(float timePassed, float roundLength) {
    double left = static_cast<double>(roundLength) - static_cast<double>(timePassed);
    if (left < 0) left = 0;  // past the end shows 0:00, not negative pieces
    // Part seconds are dropped: a 180 second round with 54.5 passed leaves 125.5, cut to 125 and
    // shown as "2:05".
    const long long whole = static_cast<long long>(std::floor(left));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", whole / 60, whole % 60);
    return buf;
}

std::optional<DateTime> GameProps::GetServerDate() {
    // The web API's quoted ISO text, read to the minute; empty before the first reply.
    if (!InventoryController::m_PlayerData) return std::nullopt;
    std::string_view text = InventoryController::m_PlayerData->m_CurrentDate;
    // Only the opening quote is removed. When the text carries seconds, the closing quote lies in
    // a piece that is not read.
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    const std::size_t t = text.find('T');
    if (t == std::string_view::npos) return std::nullopt;
    // For 2024-03-05T14:07:33 the pieces are 2024, 03, 05 and 14, 07, 33, and the result is
    // 14:07:00 on that day.
    const std::vector<std::string_view> ymd = TextParse::Split(text.substr(0, t), '-');
    const std::vector<std::string_view> clock = TextParse::Split(text.substr(t + 1), ':');
    int year, month, day, hour, minute;
    if (ymd.size() < 3 || clock.size() < 2 || !TextParse::ReadInt(ymd[0], year) ||
        !TextParse::ReadInt(ymd[1], month) || !TextParse::ReadInt(ymd[2], day) ||
        !TextParse::ReadInt(clock[0], hour) || !TextParse::ReadInt(clock[1], minute)) {
        return std::nullopt;
    }
    // FromCivil does not check ranges, so it is done here. The month is tested before the day, so
    // DaysInMonth is asked only about months 1 to 12.
    if (month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return std::nullopt;
    }
    return DateTime::FromCivil(year, month, day, hour, minute, 0);
}

std::string GameProps::GetCustomDateTime() {
    const std::optional<DateTime> date = GetServerDate();
    if (!date) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%02d", date->Year(), date->Month());
    return buf;
}

bool GameProps::ParseReward(std::string_view text, int& coins, int& gems, int& place) {
    // Cleared first so that every failing return leaves zeros; the values are read into locals and
    // copied only once all of them are good.
    coins = gems = place = 0;
    if (text.empty()) return false;
    const std::vector<std::string> pieces = StringToStringList(text);
    int c = 0, g = 0, p = 0;
    // The place may be missing but not malformed: "100,5" gives place 0, while "100,5,x" fails as
    // a whole. Pieces after the third are ignored.
    if (pieces.size() < 2 || !TextParse::ReadInt(pieces[0], c) ||
        !TextParse::ReadInt(pieces[1], g) ||
        (pieces.size() >= 3 && !TextParse::ReadInt(pieces[2], p))) {
        return false;
    }
    coins = c;
    gems = g;
    place = p;
    return true;
}

bool GameProps::GetMonthlyReward(int& coins, int& gems, int& place) {
    const auto& profile = InventoryController::m_PlayerData;
    return ParseReward(profile ? std::string_view(profile->m_MonthlyReward) : std::string_view(),
                       coins, gems, place);
}

bool GameProps::GetWeeeklyReward(int& coins, int& gems, int& place) {
    const auto& profile = InventoryController::m_PlayerData;
    return ParseReward(profile ? std::string_view(profile->m_WeeklyReward) : std::string_view(),
                       coins, gems, place);
}

int GameProps::GetPlayerLevel() {
    return InventoryController::GetPlayerLevel();
}

void GameProps::Quicksort(std::vector<int>& elements, int left, int right) {
    // Both bounds are inclusive. An empty list called with right = -1 returns here, as does a
    // range of one element.
    if (left < 0 || right >= static_cast<int>(elements.size()) || left >= right) return;
    int i = left, j = right;
    // Copied by value, since the swaps below can move the element it came from. The midpoint is
    // formed without left + right, which could overflow.
    const int pivot = elements[static_cast<std::size_t>(left + (right - left) / 2)];
    while (i <= j) {
        while (elements[static_cast<std::size_t>(i)] < pivot) ++i;
        while (elements[static_cast<std::size_t>(j)] > pivot) --j;
        // Elements equal to the pivot are swapped too, so both indices move on and the loop ends.
        // {3, 1, 2} has pivot 1 and becomes {1, 3, 2} with i = 1 and j = 0, leaving only positions
        // 1 to 2 to sort.
        if (i <= j) {
            std::swap(elements[static_cast<std::size_t>(i)], elements[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (left < j) Quicksort(elements, left, j);
    if (i < right) Quicksort(elements, i, right);
}

void GameProps::Reset() {
    // Assigns into the existing object because the public references in GameProps are bound to its
    // members.
    s_State = GamePropsState{};
}
