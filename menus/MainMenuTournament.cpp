// The main menu's tournament members: prize checks and claims, the monthly and weekly
// boards and their countdowns.
#include <cstdio>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SceneName.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "menus/CreateScrollList.h"
#include "menus/MainMenuController.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "rewards/PrizeController.h"

namespace {

// These are child positions under a board object, not names, so reordering a board's children
// means changing them too. Both the monthly and the weekly board are read with the same three.
constexpr int kCountdownChild = 2;
constexpr int kWaitingChild = 5;
constexpr int kScoreLineChild = 8;

// Any index outside the existing children gives null, negative ones included. FillBoard counts on
// that when it asks for the last two children of a board that may have fewer.
engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform().ChildCount()) return nullptr;
    return &go->transform().GetChild(index)->gameObject();
}

ui::Text* TextAt(engine::GameObject* board, int index) {
    engine::GameObject* child = ChildOf(board, index);
    return child ? child->GetComponent<ui::Text>() : nullptr;
}

// A missing board, child or text component makes this a silent no-op, so callers need not check
// for the board first.
void SetText(engine::GameObject* board, int index, const std::string& text) {
    if (ui::Text* t = TextAt(board, index)) t->text = text;
}

void BlinkBalances() {
    for (CoinGemInfo* info : engine::Object::FindObjectsOfType<CoinGemInfo>()) info->Blink();
}

// An hour tuning outside a day would build no date: the last hour of the day instead.
int ClampHour(int hour) {
    return hour < 0 ? 0 : hour > 23 ? 23 : hour;
}

// Splits a count of seconds without zero padding: 93784 becomes "1D 2H 3M", plus " 4S" when
// seconds are asked for. The count must not be negative; both countdown texts return before
// calling when it is.
std::string Parts(std::int64_t remaining, bool withSeconds) {
    const std::int64_t days = remaining / 86400;
    const std::int64_t hours = remaining % 86400 / 3600;
    const std::int64_t minutes = remaining % 3600 / 60;
    std::string text =
        std::to_string(days) + "D " + std::to_string(hours) + "H " + std::to_string(minutes) + "M";
    if (withSeconds) text += " " + std::to_string(remaining % 60) + "S";
    return text;
}

// A prize text without a place has no place line (not "0TH").
void ShowPlace(PrizeController& panel, int place) {
    if (place > 0) {
        panel.SetRank(place);
    } else if (ui::Text* rank = panel.m_Rank.Get()) {
        rank->text.clear();
    }
}

}  // namespace

// --- prizes ---------------------------------------------------------------------------------

void MainMenuController::OfferTutorialOrFreeLoot() {
    // One offer at most: the free loot is considered only once the tutorial has been played, and
    // only a value of exactly 1 brings its panel up.
    const std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    if (!profile->m_HasPlayedTutorial) {
        if (engine::GameObject* panel = m_TutorialPanel.Get()) panel->SetActive(true);
    } else if (profile->m_FreeLootOffer == 1) {
        if (engine::GameObject* panel = m_FreeLootOfferPanel.Get()) panel->SetActive(true);
    }
}

void MainMenuController::CheckForMonthlyPrize() {
    const std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    int coins = 0, gems = 0, place = 0;
    PrizeController* panel = m_MonthlyPrizeController.Get();
    // The order of the tests matters: the amounts are read only when the profile holds a reward
    // and there is a panel to show it. When the read fails, the player gets the tutorial or free
    // loot offer instead.
    if (!profile->m_MonthlyReward.empty() && panel &&
        GameProps::GetMonthlyReward(coins, gems, place)) {
        // The panel keeps the amounts from here until GetTournamentPrize claims them; nothing is
        // credited while it is merely shown.
        panel->Init(coins, gems, 0, 0);
        ShowPlace(*panel, place);
        script::Events::Log("panel",
                            {{"name", "MonthlyPrize"}, {"text", profile->m_MonthlyReward}});
        return;
    }
    OfferTutorialOrFreeLoot();
}

void MainMenuController::CheckForWeeklyPrize() {
    const std::optional<PlayerData>& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    int coins = 0, gems = 0, place = 0;
    PrizeController* panel = m_WeeklyPrizeController.Get();
    if (!profile->m_WeeklyReward.empty() && panel &&
        GameProps::GetWeeeklyReward(coins, gems, place)) {
        panel->Init(coins, gems, 0, 0);
        ShowPlace(*panel, place);
    }
    OfferTutorialOrFreeLoot();
}

// An _ID of 0 means the monthly prize and any other value the weekly one. The steps run in a fixed
// order: claim from the panel, hide it, credit the amounts, clear the stored reward, save.
void MainMenuController::GetTournamentPrize(int _ID) {
    const bool monthly = _ID == 0;
    PrizeController* panel = (monthly ? m_MonthlyPrizeController : m_WeeklyPrizeController).Get();
    if (!panel) return;
    // The panel hands its amounts out once; a second or queued click gets nothing.
    const PrizeAmounts amounts = panel->Claim();
    panel->gameObject().SetActive(false);
    // An empty claim still hides the panel, but leaves before the sound, the credit, the log entry
    // and the clearing of the reward.
    if (!amounts.Any()) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayBuySound();
    BlinkBalances();
    CreditPrize(amounts);
    script::Events::Log("prize", {{"kind", monthly ? "monthly" : "weekly"},
                                  {"coins", amounts.coins},
                                  {"gems", amounts.gems}});
    // The clear is remembered until the server confirms it, so a prize that comes back with
    // the account is not paid again. Cleared locally also when no post can go.
    if (UsersController::_Instance && !UsersController::_Instance->m_FBID.empty()) {
        if (monthly)
            UsersController::_Instance->ClearMonthlyReward();
        else
            UsersController::_Instance->ClearWeeklyReward();
    } else if (InventoryController::m_PlayerData) {
        (monthly ? InventoryController::m_PlayerData->m_MonthlyReward
                 : InventoryController::m_PlayerData->m_WeeklyReward)
            .clear();
    }
    // Saving comes last, after the credit and the clearing of the reward, so that neither change
    // is made after the save.
    panel->ClearMenu();
    InventoryController::Save();
}

void MainMenuController::OpenFreeLoot() {
    // Once the menu is on its way out, a further press must not schedule a second departure.
    if (m_Leaving) return;
    if (engine::GameObject* loading = m_LoadingPanel.Get()) loading->SetActive(true);
    // The follow-up method is passed by name, so renaming it means changing this string as well.
    // The delay is the click's length plus the scene load delay.
    LeaveAfter("SetFreeLootAndLoadLevel", ClickLength() + kSceneLoadDelay);
}

void MainMenuController::SetFreeLootAndLoadLevel() {
    // The scene is looked up before anything is changed: if it is missing, the free loot flag
    // stays unset and the sound keeps playing.
    if (!engine::SceneManager::Has(kLootSceneName)) {
        LoadOrStay(kLootSceneName);
        return;
    }
    InventoryController::m_IsFreeLootBoxOpening = true;
    if (SoundManager::Instance) SoundManager::Instance->StopSoundPlayBack();
    LoadOrStay(kLootSceneName);
}

// --- boards ---------------------------------------------------------------------------------

engine::GameObject* MainMenuController::BoardObject(bool monthly) const {
    return (monthly ? m_MonthlyBoard : m_WeeklyBoard).Get();
}

void MainMenuController::OpenMonthlyLeaderboard() {
    Click();
    if (m_Monthly.open) return;  // a double tap asks once
    m_Monthly.open = true;
    // Counted before the request goes out, because FillBoard compares this number with its count
    // of replies; a reply delivered during the call itself would then still match.
    ++m_Monthly.requests;
    if (engine::GameObject* board = BoardObject(true)) board->SetActive(true);
    if (UsersController::_Instance) UsersController::_Instance->GetMonthlyTopPlayers();
}

void MainMenuController::OpenWeeklyLeaderboard() {
    Click();
    if (m_Weekly.open) return;
    m_Weekly.open = true;
    ++m_Weekly.requests;
    if (engine::GameObject* board = BoardObject(false)) board->SetActive(true);
    if (UsersController::_Instance) UsersController::_Instance->GetWeeklyTopPlayers();
}

void MainMenuController::CloseMonthlyLeaderboard() {
    Click();
    CloseBoard(true);
}

void MainMenuController::CloseWeeklyLeaderboard() {
    Click();
    CloseBoard(false);
}

void MainMenuController::CloseBoard(bool monthly) {
    Board& state = monthly ? m_Monthly : m_Weekly;
    // Marking the board closed first makes FillBoard drop a reply that is still on its way. The
    // timer has to be stopped by name as it loops without end and would keep writing the
    // countdown.
    state.open = false;
    StopCoroutine(monthly ? "MonthlyTimer" : "WeeklyTimer");
    engine::GameObject* board = BoardObject(monthly);
    if (!board) return;
    // The texts, the waiting child and the list go back to their unfilled state, so the next
    // opening does not show the previous rows while it waits for its reply.
    SetText(board, kScoreLineChild, "");
    SetText(board, kCountdownChild, "");
    if (engine::GameObject* waiting = ChildOf(board, kWaitingChild)) waiting->SetActive(true);
    if (CreateScrollList* list =
            (monthly ? m_MonthlyLeaderboardList : m_WeeklyLeaderboardList).Get())
        list->Clear();
    board->SetActive(false);
}

void MainMenuController::ShowMonthlyUsers(const std::vector<Users>& _Users) {
    FillBoard(true, _Users);
}

void MainMenuController::ShowWeeklyUsers(const std::vector<Users>& _Users) {
    FillBoard(false, _Users);
}

void MainMenuController::FillBoard(bool monthly, const std::vector<Users>& users) {
    Board& state = monthly ? m_Monthly : m_Weekly;
    // Replies come in the order asked: only the reply to the latest opening fills the board.
    ++state.replies;
    if (!state.open || state.replies != state.requests || state.filled == state.requests) return;
    engine::GameObject* board = BoardObject(monthly);
    if (!board) return;
    // An empty reply leaves the waiting child showing and the opening unfilled. Past this point
    // users.back() is valid.
    if (users.empty()) {
        engine::Log::Info("List Is Empty");
        return;
    }
    state.filled = state.requests;
    if (engine::GameObject* waiting = ChildOf(board, kWaitingChild)) waiting->SetActive(false);
    const int children = board->transform().ChildCount();
    const bool signedIn = !store::Prefs::GetString(UsersController::kFBIDKey, "").empty();
    if (!signedIn) {
        // For a player who is not signed in, the last two children of the board are switched on,
        // and neither the score line nor the countdown is written.
        if (engine::GameObject* a = ChildOf(board, children - 1)) a->SetActive(true);
        if (engine::GameObject* b = ChildOf(board, children - 2)) b->SetActive(true);
    } else {
        const Users& own = users.back();
        const int points = monthly ? own.MonthlyPoints : own.WeeklyPoints;
        // The weekly board always says kills; the monthly wording follows the flag. Only the label
        // changes, the number is the same points field either way.
        const char* label = !monthly || InventoryController::m_IsKillsOrPointsForMT
                                ? "<color=white>Your Kills:</color> "
                                : "<color=white>Your Points:</color> ";
        SetText(board, kScoreLineChild, label + std::to_string(points));
        // The start time travels as text because the timer routines take a string and parse it
        // back. With no server time known, no timer starts and the countdown stays blank.
        if (const std::optional<DateTime> now = EstimatedServerTime())
            StartCoroutine(monthly ? "MonthlyTimer" : "WeeklyTimer", engine::Arg(now->Format()));
    }
    CreateScrollList* list = (monthly ? m_MonthlyLeaderboardList : m_WeeklyLeaderboardList).Get();
    if (!list) return;
    // The player's own record closes the list; it is marked by being that record.
    const std::string ownId = signedIn ? users.back().fbId.value_or("") : std::string();
    // The last record gets no row of its own: eleven records give ranks 1 to 10, and a single
    // record gives none.
    for (std::size_t i = 0; i + 1 < users.size(); ++i) {
        const Users& u = users[i];
        const int points = monthly ? u.MonthlyPoints : u.WeeklyPoints;
        // An empty id never matches, so no row is marked when the player is signed out or the
        // closing record has no id.
        const bool own = !ownId.empty() && u.fbId && *u.fbId == ownId;
        list->PopulateList(static_cast<int>(i) + 1, points, u.username.value_or(""), own);
    }
}

std::optional<DateTime> MainMenuController::EstimatedServerTime() const {
    // The server clock as last read, moved on by the time since it was read.
    if (UsersController* users = UsersController::_Instance) {
        // A negative receive time counts as no reading, and the time base clock is used instead.
        // The elapsed seconds are cut to whole ones, so 12.9 adds 12.
        if (const std::optional<DateTime> date = GameProps::GetServerDate();
            date && users->m_CurrentDateReceivedAt >= 0) {
            const double since =
                engine::Time::RealtimeSinceStartup() - users->m_CurrentDateReceivedAt;
            return date->AddSeconds(static_cast<std::int64_t>(since));
        }
    }
    if (TimeBaseItemsController* clock = TimeBaseItemsController::instance)
        return ServerClock::Read(clock->m_ServerTime);
    return std::nullopt;
}

// --- countdowns -----------------------------------------------------------------------------

std::string MainMenuController::MonthlyCountdownText(const DateTime& now, int endHour) {
    // The season ends on the last day of the current month, at 59:59 of the end hour. On January
    // 30 at 10:00:00 with end hour 23 that leaves 136799 seconds, shown as "1D 13H 59M".
    const DateTime last = now.LastDayOfMonth();
    const DateTime end =
        DateTime::FromCivil(last.Year(), last.Month(), last.Day(), ClampHour(endHour), 59, 59);
    const std::int64_t remaining = end.SecondsSince(now);
    // After the end hour on the last day the text is blank until the date passes into the next
    // month, which brings a new end.
    if (remaining < 0) return "";
    return "<color=white>Season Ends In:</color> " + Parts(remaining, false);
}

std::string MainMenuController::WeeklyCountdownText(const DateTime& now, int endDay, int endHour) {
    // Days until the next end day, 0 when it is today. With end day 0 and today 3 the difference
    // of -3 becomes 4. A single step of 7 is enough only while both days lie in 0 to 6.
    int offset = endDay - now.DayOfWeek();
    if (offset < 0) offset += 7;
    // Adding whole days as seconds lets the date carry over a month or year end before the end
    // hour is set on it.
    const DateTime day = now.AddSeconds(static_cast<std::int64_t>(offset) * 86400);
    const DateTime end =
        DateTime::FromCivil(day.Year(), day.Month(), day.Day(), ClampHour(endHour), 59, 59);
    const std::int64_t remaining = end.SecondsSince(now);
    // On the end day itself, past the end hour, the offset is still 0 and the text is blank; the
    // next day the offset becomes 6 and the count starts again.
    if (remaining < 0) return "";
    return "<color=white>Time Left :</color> " + Parts(remaining, true);
}

engine::Routine MainMenuController::MonthlyTimer(std::string _Time) {
    std::optional<DateTime> now = DateTime::Parse(_Time);
    // Text that does not parse ends the routine at once, leaving the countdown as it was.
    if (!now) co_return;
    for (;;) {
        // The end hour is read again on each pass, so a changed tuning shows at the next tick. The
        // clock is not: the routine adds one second per wait to its starting time, until
        // CloseBoard stops it.
        SetText(BoardObject(true), kCountdownChild,
                MonthlyCountdownText(*now, InventoryController::m_MonthlyTournamentEndHour));
        *now = now->AddSeconds(1);
        co_await engine::Seconds{1};
    }
}

engine::Routine MainMenuController::WeeklyTimer(std::string _Time) {
    std::optional<DateTime> now = DateTime::Parse(_Time);
    if (!now) co_return;
    for (;;) {
        // Works as the monthly timer does, with the board looked up anew on each tick; a missing
        // board only skips the write.
        SetText(BoardObject(false), kCountdownChild,
                WeeklyCountdownText(*now, InventoryController::m_WeeklyTournamentEndDay,
                                    InventoryController::m_WeeklyTournamentEndHour));
        *now = now->AddSeconds(1);
        co_await engine::Seconds{1};
    }
}
