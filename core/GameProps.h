#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/KVDAchievement.h"
#include "core/MoneyType.h"
#include "platform/engine/math.h"

namespace net {
class NetworkView;
class Hashtable;
}  // namespace net
namespace engine {
class GameObject;
}  // namespace engine
struct KDPlayer;
struct LootDropItem;
enum class LootType : int;

// The member name travels as text (version link, player object names).
enum class E_Platform : int { Android = 0, Amazon = 1, iOS = 2, WSA = 3 };

// Index of a counter in the profile's statistics list and the kind of an achievement.
enum class AchievementType : int {
    medkit = 0,
    armor = 1,
    ammo = 2,
    headshot = 3,
    demolition = 4,
    deathmatch = 5,
    captureTheFlag = 6,
    teamdeathmatch = 7,
    customizer = 8,
    collector = 9,
    killCount = 10,
    skinner = 11,
    Count = 12,
};

// Local notification ids; the member name is sent as the notification's "event_type".
enum class ELocalNotification : int {
    WheelOfFortune = 0,
    FreeCoinMainMenu = 1,
    FreeCoinsIAP = 2,
    FreeCoinsShop = 3,
    DailyGift = 4,
    Reminder = 5,
    day2 = 6,
    day7 = 7,
    day20 = 8,
    day30 = 9,
    day45 = 10,
    DailyQuest12 = 11,
    DailyQuest24 = 12,
    Count = 13,
};

std::string_view ToString(E_Platform platform);
std::string_view ToString(ELocalNotification notification);

// The process-wide flags of GameProps, with the values of a fresh process.
struct GamePropsState {
    std::string m_LastMapName;
    bool m_AnalyticsIsReady = false;
    int m_EnoughPlayer = -1;
    bool m_InstantPUBG = false;
    std::string m_AppVersion = "1.0";
    std::optional<DateTime> m_LastPlayedDate;
};

// Fixed names, links, process-wide flags and small conversions shared by every subsystem.
class GameProps : public KVDAchievementTable {
public:
    GameProps() = delete;

    static constexpr int kMapCount = 14;
    static const std::array<std::string, kMapCount> m_MapNames;
    static bool IsMapName(std::string_view name);

private:
    static inline GamePropsState s_State{};

public:
    static inline std::string& m_LastMapName = s_State.m_LastMapName;
    static inline bool& m_AnalyticsIsReady = s_State.m_AnalyticsIsReady;
    static inline int& m_EnoughPlayer = s_State.m_EnoughPlayer;
    static inline bool& m_InstantPUBG = s_State.m_InstantPUBG;
    static inline std::string& m_AppVersion = s_State.m_AppVersion;
    static inline std::optional<DateTime>& m_LastPlayedDate = s_State.m_LastPlayedDate;

    // Link pieces. The data host, the API hosts and the store id are settings.
    static constexpr std::string_view GameTypes = "Vask";
    static constexpr std::string_view DataFolder = "/Data/";
    static constexpr std::string_view ScriptFolder = "/Scripts/";
    static constexpr std::string_view VersionFolder = "/Version/";
    static constexpr std::string_view WeaponsLink = "Weapons.csv";
    static constexpr std::string_view SkinsLink = "Skins.csv";
    static constexpr std::string_view MissionsLink = "Missions.csv";
    static constexpr std::string_view GearsLink = "Gears.csv";
    static constexpr std::string_view OthersLink = "Other.csv";
    static constexpr std::string_view StatusLink = "Status";
    static constexpr std::string_view TimeLink = "GetTime.php";
    static constexpr std::string_view BuyItemLink = "BuyItem.php";
    static constexpr std::string_view BuyLootLink = "BuyLoot.php";
    static constexpr std::string_view StoreURLFormat = "market://details?id=";

    static std::string ServerEndPoint();
    static std::string m_GameID();
    static std::string m_ServerEndPoint();
    static std::string m_VersionLink();
    static std::string m_StatusLink();
    static std::string m_TimeLink();
    static std::string DataLink(int _ID);
    static std::string m_UpdateLink();
    static std::string m_BuyItemLink();
    static std::string m_BuyLootLink();
    // Empty when the downloaded promo id is not a plain store id ([A-Za-z0-9._]+).
    static std::string GetLinkToPromoGame();
    static std::string GetApiBaseLink();
    static bool IsStoreId(std::string_view id);

    // Lists as comma text.
    static std::string ListToString(const std::vector<int>& list);
    static std::string ListToString(const std::optional<std::vector<int>>& list);
    static std::string ListToString(const std::vector<std::string>& list);
    static std::string ListToString(const std::optional<std::vector<std::string>>& list);
    // Throws std::invalid_argument when a piece is not a decimal integer.
    static std::vector<int> StringToList(std::string_view text);
    static std::vector<std::string> StringToStringList(std::string_view text);
    static bool IsStringOnlySpaces(std::string_view text);
    static bool IsStringOnlySpaces(const char* text) {
        return IsStringOnlySpaces(std::string_view(text));
    }
    static bool IsStringOnlySpaces(const std::string& text) {
        return IsStringOnlySpaces(std::string_view(text));
    }
    // An absent text counts as blank.
    static bool IsStringOnlySpaces(const std::optional<std::string>& text);

    // Network packing, halves to even.
    static std::array<int, 3> Vector3ToIntArray(const engine::Vector3& position);
    static engine::Vector3 IntArrayToVector3(const std::array<int, 3>& packed);
    static engine::Vector3 IntArrayToVector3(const std::vector<int>& packed);
    static int FloatToInt(float value);
    static float IntToFloat(int value);

    // Integer custom properties of the player owning `view`; the default when there is no
    // view, no owner, no such key or a value of another type.
    static int GetCustomProperty(const net::NetworkView* view, const std::string& property,
                                 int defaultValue);
    static void SetCustomProperty(const net::NetworkView* view, const std::string& property,
                                  int value);

    static std::string GetRandomRoomName();
    // The match code registers where the selected mode's round length comes from; without a
    // source (or with no mode selected) the length is 0.
    using RoundLengthSource = float (*)();
    static void SetRoundLengthSource(RoundLengthSource source);
    // m:ss of the time left in a round of the selected game type; never below 0:00.
    static std::string GetTimeLeftString(float timePassed);
    static std::string GetTimeLeftString(float timePassed, float roundLength);

    // The profile's m_CurrentDate to the minute; empty while no date was received.
    static std::optional<DateTime> GetServerDate();
    static std::string GetCustomDateTime();
    // "coins,gems[,place]"; false (all zero) when the text is empty or not numbers.
    static bool GetMonthlyReward(int& coins, int& gems, int& place);
    static bool GetWeeeklyReward(int& coins, int& gems, int& place);
    static bool ParseReward(std::string_view text, int& coins, int& gems, int& place);

    // Whether the first touch (while it begins or moves), else the mouse, is over the UI, so
    // a tap on a panel does not also tap the scene behind it.
    static bool IsOverUI();
    static void QuitNative();
    static E_Platform GetPlatform() { return E_Platform::Android; }
    static constexpr bool IsWindowsMobile = false;
    static int GetPlayerLevel();
    static void Quicksort(std::vector<int>& elements, int left, int right);

    // Room-property readers (defined with the match code). "IW" / "PU": false when missing;
    // "MN" none when missing, "MD" the type count when missing. A value of another type
    // throws RoomPropertyTypeError.
    static bool IsWeeklyRoom(const net::Hashtable& ht);
    static bool IsPUBG(const net::Hashtable& ht);
    static void GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType,
                                      bool& _IsWeekly, bool& isPUBG);
    static void GetValueFromHashTable(const net::Hashtable& ht,
                                      std::optional<std::string>& _MapName, int& _GameType);
    static void GetValueFromHashTable(const net::Hashtable& ht, bool& isPUBG);
    // The current room's table; null outside a room.
    static const net::Hashtable* CurrentRoomProperties();

    // Kill-sorted lists of the scene's networked players, most kills first, ties in any
    // order (defined with the match code). The blue list also holds players without a side.
    static std::vector<KDPlayer> GetKDSortedPlayersNoTeam();
    static void GetKDSortedPlayersWithTeam(std::vector<KDPlayer>& redTeam,
                                           std::vector<KDPlayer>& blueTeam);
    // Fills the scoreboard under the panel (match/ScoreboardPanel.h) for the current mode.
    static void ShowLeaderBoardForTeamPlay(engine::GameObject* m_CurrentActivePanel);

    // The loot draw (defined with the loot code): one loot index per card of a box of this
    // rarity joined by "_", empty for a value that is no rarity or when there is nothing to
    // draw. Saves the profile and posts the account update either way.
    static std::string ChooseLoot(LootType _Type);
    // One weighted pick; a negative weight counts as 0. The position of the pick, 0 when
    // nothing can be picked.
    static int GetPrediction(std::vector<LootDropItem>& _Weights);

    // Back to the values of a fresh process.
    static void Reset();
};
