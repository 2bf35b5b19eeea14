/*
 * Keeps accounts, season points, prizes and settings in one SQLite file. Changes go through Write,
 * which runs them one at a time on a single writer connection, each in its own transaction; reads
 * borrow a connection from a bounded pool through a Lease. Statements are prepared once per
 * connection and run through Query, which resets them for the next use. An account is split in
 * two: the client's JSON sits in `record`, while the name and the server-owned keys have their own
 * columns, laid over the JSON when it is read. Open must succeed before anything else is used,
 * since it creates the schema and the writer.
 */
#include "servers/gamehost/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace gamehost {

// One SQLite connection with its prepared statements.
class Connection {
public:
    explicit Connection(sqlite3* db) : m_Db(db) {}
    ~Connection() {
        // Statements go first: sqlite3_close_v2 keeps the database open behind the scenes while
        // any of its statements is left.
        for (auto& [sql, stmt] : m_Cache) sqlite3_finalize(stmt);
        sqlite3_close_v2(m_Db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            // The message is SQLite's own allocation, so it is copied before it is freed and the
            // throw comes last.
            std::string text = msg ? msg : "unknown error";
            sqlite3_free(msg);
            throw std::runtime_error("sqlite: " + text);
        }
    }

    // For rollbacks: the error being handled is the one to report.
    void ExecQuietly(const char* sql) noexcept {
        sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr);
    }

    // Returns the one statement this connection has for the text, compiling it on first use. Two
    // live Query objects with the same text on one connection would therefore share a cursor and
    // bindings; let the first go out of scope before making the second.
    sqlite3_stmt* Prepare(const char* sql) {
        auto it = m_Cache.find(sql);
        if (it != m_Cache.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_Db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_Db));
        }
        m_Cache.emplace(sql, stmt);
        return stmt;
    }

    // Counts the rows of the last finished INSERT, UPDATE or DELETE, so read it straight after the
    // Step it belongs to. Rows matched by an UPDATE count even when their values stay the same.
    int Changes() const { return sqlite3_changes(m_Db); }
    const char* Error() const { return sqlite3_errmsg(m_Db); }

private:
    sqlite3* m_Db;
    std::unordered_map<std::string, sqlite3_stmt*> m_Cache;
};

namespace {

// A bound statement; reset when it goes out of scope so the cache can reuse it.
class Query {
public:
    Query(Connection& c, const char* sql) : m_Conn(c), m_Stmt(c.Prepare(sql)) {}
    ~Query() {
        // The reset also ends the read a half-stepped SELECT holds open. Its return code repeats
        // the error of the last step, which Step has already thrown. A reset keeps the bindings,
        // hence the second call.
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
    }

    Query& Bind(int64_t v) {
        // Each bind takes the next placeholder, counted from 1, so calls must follow the order of
        // the question marks in the SQL.
        Check(sqlite3_bind_int64(m_Stmt, ++m_Index, v));
        return *this;
    }
    Query& Bind(std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes: callers pass temporaries that are gone by
        // the time Step runs.
        Check(sqlite3_bind_text(m_Stmt, ++m_Index, v.data(), static_cast<int>(v.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Query& BindOptional(const std::optional<std::string>& v) {
        if (v) return Bind(std::string_view(*v));
        Check(sqlite3_bind_null(m_Stmt, ++m_Index));
        return *this;
    }

    // True while there is a row to read, false once the statement is done. A statement that
    // changes data does its work in this call, so it needs one Step even though no row comes back.
    bool Step() {
        int rc = sqlite3_step(m_Stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite: ") + m_Conn.Error());
    }

    int64_t Int(int col) { return sqlite3_column_int64(m_Stmt, col); }
    bool IsNull(int col) { return sqlite3_column_type(m_Stmt, col) == SQLITE_NULL; }
    std::string Text(int col) {
        // The text must be fetched before its length, because fetching may convert the value and
        // change its size. Using the length keeps any zero bytes inside the text. NULL gives an
        // empty string here; TextOrNull tells the two apart.
        const unsigned char* p = sqlite3_column_text(m_Stmt, col);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<size_t>(sqlite3_column_bytes(m_Stmt, col)))
                 : std::string();
    }
    Json TextOrNull(int col) { return IsNull(col) ? Json(nullptr) : Json(Text(col)); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite: ") + m_Conn.Error());
    }

    Connection& m_Conn;
    sqlite3_stmt* m_Stmt;
    int m_Index = 0;
};

// Runs once, when Open finds no schema_version table. The version inserted at the end must equal
// kSchemaVersion, or Open refuses the database it has just made. Both indexes match the ORDER BY
// of the boards, including the fbid that breaks ties, so ranking needs no sort. Reward texts start
// empty, while kvd_info starts as NULL and reads back as null.
constexpr const char* kSchema = R"sql(
CREATE TABLE schema_version(version INTEGER NOT NULL);
CREATE TABLE accounts(
    fbid TEXT PRIMARY KEY,
    username TEXT,
    record TEXT NOT NULL,
    monthly_points INTEGER NOT NULL DEFAULT 0,
    weekly_points INTEGER NOT NULL DEFAULT 0,
    monthly_reward TEXT NOT NULL DEFAULT '',
    weekly_reward TEXT NOT NULL DEFAULT '',
    kvd_info TEXT
) WITHOUT ROWID;
CREATE INDEX accounts_by_monthly ON accounts(monthly_points DESC, fbid);
CREATE INDEX accounts_by_weekly ON accounts(weekly_points DESC, fbid);
CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
INSERT INTO schema_version(version) VALUES (1);
)sql";

// ReadAccount picks these columns by number, so a change of order here needs one there.
constexpr const char* kSelectAccount =
    "SELECT record, username, monthly_points, weekly_points, monthly_reward, weekly_reward, "
    "kvd_info FROM accounts WHERE fbid = ?";

// The client part of a record: the server-owned keys live in their own columns.
std::string ClientPart(const Json& record) {
    // The keys stay in place with neutral values, which keeps their order in the stored text. A
    // posted MonthlyPoints of 900 is stored as 0, a posted MonthlyReward as null. The record must
    // hold every key, since a const lookup of a missing one is not allowed.
    Json part = record;
    for (const char* key : {kMonthlyPoints, kWeeklyPoints, kMonthlyReward, kWeeklyReward, kNotice})
        part[key] = record[key].is_number() ? Json(0) : Json(nullptr);
    return part.dump();
}

std::optional<std::string> UsernameOf(const Json& record) {
    // A null name becomes a NULL column, not an empty text.
    const Json& name = record["Username"];
    if (name.is_string()) return name.get<std::string>();
    return std::nullopt;
}

struct AccountRow {
    std::string record;
    Json username, monthlyReward, weeklyReward, notice;
    int64_t monthlyPoints = 0, weeklyPoints = 0;
};

std::optional<AccountRow> ReadAccount(Connection& c, std::string_view fbId) {
    Query q(c, kSelectAccount);
    q.Bind(fbId);
    if (!q.Step()) return std::nullopt;
    // Filled in the order AccountRow declares its members, which is not the column order: the
    // points are columns 2 and 3 but come last.
    return AccountRow{q.Text(0),       q.TextOrNull(1), q.Text(4), q.Text(5),
                      q.TextOrNull(6), q.Int(2),        q.Int(3)};
}

// The stored record with the server-owned columns laid over it.
Json ToRecord(const AccountRow& row) {
    // Throws when the stored text is not JSON. Assigning to a key that exists keeps its position;
    // one missing from the text is added at the end.
    Json record = Json::parse(row.record);
    // The column wins over the name inside the JSON, because AddPoints renames an account in the
    // column alone.
    record["Username"] = row.username;
    record[kMonthlyPoints] = row.monthlyPoints;
    record[kWeeklyPoints] = row.weeklyPoints;
    record[kMonthlyReward] = row.monthlyReward;
    record[kWeeklyReward] = row.weeklyReward;
    record[kNotice] = row.notice;
    return record;
}

}  // namespace

// Holds a pooled connection for one scope and gives it back even when a query throws. Declare the
// Lease before its Query: locals are destroyed in reverse, so the statement is reset before
// another thread can get the connection.
class Store::Lease {
public:
    explicit Lease(Store& s) : m_Store(s), m_Conn(s.Acquire()) {}
    ~Lease() { m_Store.Release(std::move(m_Conn)); }
    Connection& operator*() { return *m_Conn; }

private:
    Store& m_Store;
    std::unique_ptr<Connection> m_Conn;
};

// Builds the reward text "coins,gems,place". Each row covers the places after the previous row up
// to and including lastPlace: place 3 gives "2000,40,3", place 7 falls to the row ending at 10 and
// gives "1000,20,7", and place 51 gives nothing.
std::optional<std::string> PrizeForPlace(int place) {
    struct Row {
        int lastPlace, coins, gems;
    };
    static constexpr Row kTable[] = {
        {1, 5000, 100}, {2, 3000, 60}, {3, 2000, 40}, {10, 1000, 20}, {50, 500, 10}};
    if (place < 1) return std::nullopt;
    for (const Row& r : kTable) {
        if (place <= r.lastPlace) {
            return std::to_string(r.coins) + "," + std::to_string(r.gems) + "," +
                   std::to_string(place);
        }
    }
    return std::nullopt;
}

// Enough readers that the server's workers seldom wait for one.
Store::Store(std::string path)
    : m_Path(std::move(path)),
      m_MaxReaders(std::max<size_t>(8, 4 * std::thread::hardware_concurrency())) {}

// Defined here because destroying the connections needs the complete Connection class, which this
// file defines.
Store::~Store() = default;

// SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking, so a connection must never be used by two
// threads at once. The Lease ensures that for readers, m_WriteMutex for the writer.
std::unique_ptr<Connection> Store::OpenConnection() {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(m_Path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a handle, which carries the message and has to be
        // closed; it is null only when memory ran out.
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open " + m_Path + ": " + msg);
    }
    auto c = std::make_unique<Connection>(db);
    sqlite3_busy_timeout(db, 5000);
    // WAL with NORMAL sync: a killed process loses nothing that was committed.
    c->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // A small cache per connection: the OS page cache already holds the file once.
    c->Exec("PRAGMA cache_size=-512;");
    return c;
}

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
    // Accounts live here: a new file is the owner's alone, like the secret beside it (the
    // journal files SQLite adds take the same mode). Made before any connection has it open:
    // closing a descriptor of an open database would drop SQLite's locks on it.
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    std::unique_ptr<Store> s(new Store(path));
    try {
        s->m_Writer = s->OpenConnection();
        Connection& c = *s->m_Writer;
        // Takes the write lock before looking for the table, so two processes starting on a new
        // file cannot both create the schema: the second waits, then finds it.
        c.Exec("BEGIN IMMEDIATE");
        try {
            bool exists = false;
            {
                Query q(c,
                        "SELECT 1 FROM sqlite_master WHERE type='table' AND "
                        "name='schema_version'");
                exists = q.Step();
            }
            if (!exists) c.Exec(kSchema);
            c.Exec("COMMIT");
        } catch (...) {
            c.ExecQuietly("ROLLBACK");
            throw;
        }
        // Read through a pooled connection, which sees the new tables only because the transaction
        // above has been committed.
        int version = s->SchemaVersion();
        if (version != kSchemaVersion) {
            error = "database schema version " + std::to_string(version) +
                    " is not the supported " + std::to_string(kSchemaVersion);
            return nullptr;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return s;
}

// Hands out an idle reader or opens a new one while fewer than m_MaxReaders exist, and otherwise
// waits for a Release. A thread should not take a second lease while it holds one: if enough
// threads did so, all would wait for each other.
std::unique_ptr<Connection> Store::Acquire() {
    {
        std::unique_lock lock(m_PoolMutex);
        m_PoolFree.wait(lock, [&] { return !m_Readers.empty() || m_ReadersOpen < m_MaxReaders; });
        if (!m_Readers.empty()) {
            auto c = std::move(m_Readers.back());
            m_Readers.pop_back();
            return c;
        }
        // The place is claimed under the lock but the file is opened outside it, so a slow open
        // does not hold up threads returning or taking other readers.
        ++m_ReadersOpen;
    }
    try {
        return OpenConnection();
    } catch (...) {
        std::lock_guard lock(m_PoolMutex);
        // Gives the claimed place back and wakes a waiter, which may now try to open one itself.
        // Otherwise each failed open would shrink the pool for good.
        --m_ReadersOpen;
        m_PoolFree.notify_one();
        throw;
    }
}

void Store::Release(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(m_PoolMutex);
        m_Readers.push_back(std::move(c));
    }
    m_PoolFree.notify_one();
}

// Runs f inside a transaction on the writer: committed when f returns, rolled back when it or the
// commit throws. f has to return a value, hence the `return 0` in callers with nothing to report,
// and must not call Write, as SQLite has no nested BEGIN. The definition stands before its callers
// because its return type is deduced.
template <class F>
auto Store::Write(F&& f) {
    std::lock_guard lock(m_WriteMutex);
    Connection& c = *m_Writer;
    // Outside the try: when this fails there is no transaction to roll back. IMMEDIATE waits for
    // other processes' writes here, not halfway through f.
    c.Exec("BEGIN IMMEDIATE");
    try {
        auto result = f(c);
        c.Exec("COMMIT");
        return result;
    } catch (...) {
        c.ExecQuietly("ROLLBACK");
        throw;
    }
}

int Store::SchemaVersion() {
    Lease l(*this);
    Query q(*l, "SELECT version FROM schema_version");
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

std::optional<std::string> Store::GetUser(std::string_view fbId) {
    std::optional<AccountRow> row;
    {
        // The inner scope returns the connection before the JSON is parsed and written out, so
        // other readers need not wait for that work.
        Lease l(*this);
        row = ReadAccount(*l, fbId);
    }
    if (!row) return std::nullopt;
    return ToRecord(*row).dump();
}

// False when the account already exists; the conflict clause then leaves it untouched and no row
// counts as changed.
bool Store::AddUser(const Json& record) {
    return Write([&](Connection& c) {
        Query q(c,
                "INSERT INTO accounts(fbid, username, record) VALUES (?, ?, ?) "
                "ON CONFLICT(fbid) DO NOTHING");
        q.Bind(record["FBID"].get<std::string>())
            .BindOptional(UsernameOf(record))
            .Bind(ClientPart(record));
        q.Step();
        return c.Changes() == 1;
    });
}

// Creates the account or replaces its client part. On an existing row the points, rewards and
// notice are not in the update list, so they survive whatever the client sent for them.
void Store::PutUser(const Json& record) {
    Write([&](Connection& c) {
        Query q(c,
                "INSERT INTO accounts(fbid, username, record) VALUES (?, ?, ?) "
                "ON CONFLICT(fbid) DO UPDATE SET username = excluded.username, "
                "record = excluded.record");
        q.Bind(record["FBID"].get<std::string>())
            .BindOptional(UsernameOf(record))
            .Bind(ClientPart(record));
        q.Step();
        return 0;
    });
}

// Stores the text as it is, leaving the other columns alone. It has to be a JSON object, since
// ToRecord parses it at the next read.
void Store::PutRawRecord(std::string_view fbId, const std::string& text) {
    Write([&](Connection& c) {
        Query q(c,
                "INSERT INTO accounts(fbid, record) VALUES (?, ?) "
                "ON CONFLICT(fbid) DO UPDATE SET record = excluded.record");
        q.Bind(fbId).Bind(std::string_view(text));
        q.Step();
        return 0;
    });
}

// False when there is no such account; points never create one. A sum past the cap stops there:
// 2147483600 plus 100 is stored as 2147483647. Without a username COALESCE keeps the present one.
bool Store::AddPoints(Board board, std::string_view fbId, int64_t points,
                      const std::optional<std::string>& username) {
    // Capped so the sum stays a 32-bit int, as the client reads it.
    const char* sql =
        board == Board::Monthly
            ? "UPDATE accounts SET monthly_points = MIN(monthly_points + ?, 2147483647), "
              "username = COALESCE(?, username) WHERE fbid = ?"
            : "UPDATE accounts SET weekly_points = MIN(weekly_points + ?, 2147483647), "
              "username = COALESCE(?, username) WHERE fbid = ?";
    return Write([&](Connection& c) {
        Query q(c, sql);
        q.Bind(points).BindOptional(username).Bind(fbId);
        q.Step();
        return c.Changes() == 1;
    });
}

// Empties the board's reward text and leaves the points alone. True means that the account exists,
// not that there was a reward to clear.
bool Store::ClearBoard(Board board, std::string_view fbId) {
    const char* sql =
        board == Board::Monthly
            ? "UPDATE accounts SET monthly_reward = '' WHERE fbid = ?"
            : "UPDATE accounts SET weekly_reward = '' WHERE fbid = ?";
    return Write([&](Connection& c) {
        Query q(c, sql);
        q.Bind(fbId);
        q.Step();
        return c.Changes() == 1;
    });
}

bool Store::ClearNotice(std::string_view fbId) {
    // Leaves an empty text, not NULL, so a cleared notice reads as "" while one never set reads as
    // null.
    return SetNotice(fbId, "");
}

bool Store::SetNotice(std::string_view fbId, const std::string& text) {
    return Write([&](Connection& c) {
        Query q(c, "UPDATE accounts SET kvd_info = ? WHERE fbid = ?");
        q.Bind(std::string_view(text)).Bind(fbId);
        q.Step();
        return c.Changes() == 1;
    });
}

bool Store::SetPrize(Board board, std::string_view fbId, const std::string& text) {
    const char* sql = board == Board::Monthly
                          ? "UPDATE accounts SET monthly_reward = ? WHERE fbid = ?"
                          : "UPDATE accounts SET weekly_reward = ? WHERE fbid = ?";
    return Write([&](Connection& c) {
        Query q(c, sql);
        q.Bind(std::string_view(text)).Bind(fbId);
        q.Step();
        return c.Changes() == 1;
    });
}

// Returns the top `limit` rows followed by the caller's own full record, so a caller who is on the
// board appears twice. With a limit of 50 and enough accounts the array has 51 elements.
std::string Store::Leaderboard(Board board, std::string_view fbId, int limit) {
    const char* sql = board == Board::Monthly
                          ? "SELECT fbid, username, monthly_points, weekly_points FROM accounts "
                            "ORDER BY monthly_points DESC, fbid LIMIT ?"
                          : "SELECT fbid, username, monthly_points, weekly_points FROM accounts "
                            "ORDER BY weekly_points DESC, fbid LIMIT ?";
    Json out = Json::array();
    Lease l(*this);
    {
        Query q(*l, sql);
        q.Bind(static_cast<int64_t>(limit));
        while (q.Step()) {
            // Other players' records show only what a board shows.
            Json row = EmptyUsers();
            row["Username"] = q.TextOrNull(1);
            row["FBID"] = q.Text(0);
            row[kMonthlyPoints] = q.Int(2);
            row[kWeeklyPoints] = q.Int(3);
            out.push_back(std::move(row));
        }
    }
    std::optional<AccountRow> row;
    // Uses the lease already held instead of taking a second one. It is a separate read, so a
    // write in between can make this record newer than the caller's row on the board.
    if (!fbId.empty()) row = ReadAccount(*l, fbId);
    std::optional<Json> own;
    if (row) own = ToRecord(*row);
    if (!own) {
        // The client takes the last element as its own, so there always is one.
        own = EmptyUsers();
        (*own)["Username"] = "";
        (*own)["FBID"] = std::string(fbId);
    }
    out.push_back(std::move(*own));
    return out.dump();
}

// Ranks the board, writes the winners' rewards and zeroes everyone's points in one transaction, so
// a failure cannot leave prizes paid with points still standing. Equal points are ordered by fbid
// and get different places. An account with no points wins nothing, even when places are left
// over.
std::vector<SeasonPrize> Store::EndSeason(Board board) {
    const char* rank = board == Board::Monthly
                           ? "SELECT fbid FROM accounts WHERE monthly_points > 0 "
                             "ORDER BY monthly_points DESC, fbid"
                           : "SELECT fbid FROM accounts WHERE weekly_points > 0 "
                             "ORDER BY weekly_points DESC, fbid";
    const char* reset = board == Board::Monthly ? "UPDATE accounts SET monthly_points = 0"
                                                : "UPDATE accounts SET weekly_points = 0";
    return Write([&](Connection& c) {
        std::vector<SeasonPrize> prizes;
        {
            // This scope ends the SELECT before the updates below touch the table it reads.
            Query q(c, rank);
            int place = 0;
            while (q.Step()) {
                auto prize = PrizeForPlace(++place);
                // Places only grow, so the first one without a prize ends the ranking; at most 50
                // rows are read into the list.
                if (!prize) break;
                prizes.push_back({q.Text(0), place, *prize});
            }
        }
        for (const auto& p : prizes) {
            const char* set = board == Board::Monthly
                                  ? "UPDATE accounts SET monthly_reward = ? WHERE fbid = ?"
                                  : "UPDATE accounts SET weekly_reward = ? WHERE fbid = ?";
            // Made anew for each winner: its destructor resets the cached statement, and the
            // placeholder count starts again. A reward still stored from an earlier season is
            // overwritten; accounts outside the list keep theirs.
            Query q(c, set);
            q.Bind(std::string_view(p.reward)).Bind(std::string_view(p.fbId));
            q.Step();
        }
        c.Exec(reset);
        return prizes;
    });
}

// The fallback is for a key with no row; a value stored as empty text is returned as it is.
std::string Store::GetSetting(const std::string& key, const std::string& fallback) {
    Lease l(*this);
    Query q(*l, "SELECT value FROM settings WHERE key = ?");
    q.Bind(std::string_view(key));
    return q.Step() ? q.Text(0) : fallback;
}

void Store::SetSetting(const std::string& key, const std::string& value) {
    Write([&](Connection& c) {
        Query q(c,
                "INSERT INTO settings(key, value) VALUES (?, ?) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        q.Bind(std::string_view(key)).Bind(std::string_view(value));
        q.Step();
        return 0;
    });
}

}  // namespace gamehost
