/*
 * Tests the SQLite-backed Store directly, without the HTTP layer: schema version, file modes,
 * durability, point limits, prizes and use from several threads. The tests open a store in a fresh
 * directory, write through its methods and read accounts back as JSON text. Two of them go around
 * it: one edits the database with plain sqlite3 calls, the other kills a child process that has
 * just written. Both open and close a store first, so that the schema is already there.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/gamehost/TestHost.h"

namespace gamehost::test {
namespace {

// A failed open is recorded with its message but does not end the test, so the caller may get null
// and should assert before using the result.
std::unique_ptr<Store> OpenStore(const std::string& path) {
    std::string error;
    auto s = Store::Open(path, error);
    EXPECT_TRUE(s) << error;
    return s;
}

TEST(StoreTest, SchemaIsVersionedAndDataSurvivesReopening) {
    TempDir dir;
    {
        // The inner scope closes this store, so the checks after it read what reached the disk.
        auto s = OpenStore(dir / "g.db");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->SchemaVersion(), Store::kSchemaVersion);
        ASSERT_TRUE(s->AddUser(FullUser("alice", "Alice")));
        s->SetSetting("status", "Maintenance");
    }
    auto s = OpenStore(dir / "g.db");
    ASSERT_TRUE(s);
    // The literal 1 is deliberate in effect: raising kSchemaVersion fails here until the test is
    // looked at again.
    EXPECT_EQ(s->SchemaVersion(), 1);
    ASSERT_TRUE(s->GetUser("alice"));
    EXPECT_EQ(s->GetSetting("status", ""), "Maintenance");
    EXPECT_EQ(s->GetSetting("missing", "fallback"), "fallback");
}

TEST(StoreTest, NewDatabaseFilesAreTheOwnersAlone) {
    TempDir dir;
    const mode_t before = ::umask(022);  // the usual umask, which would leave it world-readable
    auto s = OpenStore(dir / "g.db");
    ::umask(before);
    ASSERT_TRUE(s);
    // Writes something first, so that any side files SQLite keeps for the open database are there
    // to be checked.
    ASSERT_TRUE(s->AddUser(FullUser("alice", "Alice")));
    for (const char* name : {"g.db", "g.db-wal", "g.db-shm"}) {
        struct stat st {};
        if (::stat((dir / name).c_str(), &st) != 0) {
            // The -wal and -shm files may be absent. Comparing the name makes a missing file a
            // failure only for g.db itself.
            EXPECT_STRNE(name, "g.db") << "no database file";
            continue;
        }
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST(StoreTest, NewerSchemaIsRefused) {
    TempDir dir;
    ASSERT_TRUE(OpenStore(dir / "g.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "g.db").c_str(), &db), SQLITE_OK);
    // Version 2 is one above the version this store knows, as if a later program had upgraded the
    // file.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    EXPECT_FALSE(Store::Open(dir / "g.db", error));
    EXPECT_NE(error.find("version 2"), std::string::npos);
}

TEST(StoreTest, CommittedWritesSurviveAKilledProcess) {
    TempDir dir;
    // This store is closed again before the fork, because an open SQLite connection must not be
    // carried into a child process.
    ASSERT_TRUE(OpenStore(dir / "g.db"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto s = Store::Open(dir / "g.db", error);
        // The child leaves through _exit on failure, so it never returns into the test runner it
        // was copied from.
        if (!s || !s->AddUser(FullUser("alice", "Alice", 77))) _exit(1);
        s->AddPoints(Board::Weekly, "alice", 3, std::nullopt);
        raise(SIGKILL);  // no destructors, no checkpoint
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells the intended kill from the exits with code 1 or 2, which mean that a write or the
    // raise failed.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto s = OpenStore(dir / "g.db");
    ASSERT_TRUE(s);
    auto got = s->GetUser("alice");
    ASSERT_TRUE(got);
    Json record = Json::parse(*got);
    EXPECT_EQ(record["Coins"], 77);
    EXPECT_EQ(record["WeeklyPoints"], 3);
}

TEST(StoreTest, PointsAreCappedAtTheClientsIntRange) {
    TempDir dir;
    auto s = OpenStore(dir / "g.db");
    ASSERT_TRUE(s->AddUser(FullUser("alice", "Alice")));
    ASSERT_TRUE(s->AddPoints(Board::Monthly, "alice", 2147483000, std::nullopt));
    // The sum would be 4294966000, beyond a 32-bit int. The call still succeeds and the total
    // stops at 2147483647.
    ASSERT_TRUE(s->AddPoints(Board::Monthly, "alice", 2147483000, std::nullopt));
    EXPECT_EQ(Json::parse(*s->GetUser("alice"))["MonthlyPoints"], 2147483647);
}

TEST(StoreTest, PrizeTableByPlace) {
    // The places sit on the edges of the bands: 1, 2 and 3 each have their own prize, 4 to 10
    // share one amount and 11 to 50 another. The last number repeats the place, and 0 and 51 win
    // nothing.
    const std::pair<int, std::optional<std::string>> cases[] = {
        {0, std::nullopt}, {1, "5000,100,1"}, {2, "3000,60,2"},
        {3, "2000,40,3"},  {4, "1000,20,4"},  {10, "1000,20,10"},
        {11, "500,10,11"}, {50, "500,10,50"}, {51, std::nullopt},
    };
    for (const auto& [place, prize] : cases) EXPECT_EQ(PrizeForPlace(place), prize) << place;
}

TEST(StoreTest, SeasonEndTurnsStandingsIntoPrizesAndResetsPoints) {
    TempDir dir;
    auto s = OpenStore(dir / "g.db");
    for (const char* id : {"amy", "ben", "cat", "dan"}) ASSERT_TRUE(s->AddUser(FullUser(id, id)));
    // Amy and cat tie on 5 behind ben's 20. Dan has weekly points only, so he must not appear
    // among the monthly prizes.
    s->AddPoints(Board::Monthly, "amy", 5, std::nullopt);
    s->AddPoints(Board::Monthly, "ben", 20, std::nullopt);
    s->AddPoints(Board::Monthly, "cat", 5, std::nullopt);
    s->AddPoints(Board::Weekly, "dan", 8, std::nullopt);

    auto prizes = s->EndSeason(Board::Monthly);
    ASSERT_EQ(prizes.size(), 3u);
    EXPECT_EQ(prizes[0].fbId, "ben");
    EXPECT_EQ(prizes[1].fbId, "amy");  // ties go by id
    EXPECT_EQ(prizes[2].fbId, "cat");

    auto record = [&](const char* id) { return Json::parse(*s->GetUser(id)); };
    EXPECT_EQ(record("ben")["MonthlyReward"], "5000,100,1");
    // A tie does not share a place: amy takes 2 by id order and cat gets the prize for 3.
    EXPECT_EQ(record("cat")["MonthlyReward"], "2000,40,3");
    EXPECT_EQ(record("dan")["MonthlyReward"], "");
    for (const char* id : {"amy", "ben", "cat"}) EXPECT_EQ(record(id)["MonthlyPoints"], 0);
    // The other board is untouched.
    EXPECT_EQ(record("dan")["WeeklyPoints"], 8);
}

TEST(StoreTest, ConcurrentWritersAndReadersLoseNothing) {
    TempDir dir;
    auto s = OpenStore(dir / "g.db");
    ASSERT_TRUE(s->AddUser(FullUser("alice", "Alice")));
    std::vector<std::thread> threads;
    // All threads share one Store. Eight threads adding 1 fifty times must give 8 * 50 = 400, and
    // an update lost between a read and a write would leave less.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                s->AddPoints(Board::Weekly, "alice", 1, std::nullopt);
                EXPECT_TRUE(s->GetUser("alice"));
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(Json::parse(*s->GetUser("alice"))["WeeklyPoints"], 400);
}

}  // namespace
}  // namespace gamehost::test
