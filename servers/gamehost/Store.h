#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servers/gamehost/Records.h"

struct sqlite3;

namespace gamehost {

class Connection;

enum class Board { Monthly, Weekly };

struct SeasonPrize {
    std::string fbId;
    int place = 0;
    std::string reward;  // "coins,gems,place"
};

// Prize by final place; places past the table get nothing.
std::optional<std::string> PrizeForPlace(int place);

// The account store on SQLite (WAL). Safe to call from many threads: writes are serialised
// on one connection, reads lease a connection of their own.
class Store {
public:
    static constexpr int kSchemaVersion = 1;

    // Nothing (with `error`) when the file cannot be opened or holds a newer schema.
    static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
    ~Store();

    int SchemaVersion();

    // The stored record with the server-owned keys current, as JSON text.
    std::optional<std::string> GetUser(std::string_view fbId);

    // False when the account already exists (it is left as it is).
    bool AddUser(const Json& record);

    // Replaces the client part of the record (inserting it when missing); points, prizes
    // and the notice stay as stored.
    void PutUser(const Json& record);

    // False when there is no such account. A non-null username replaces the stored one.
    bool AddPoints(Board board, std::string_view fbId, int64_t points,
                   const std::optional<std::string>& username);
    bool ClearBoard(Board board, std::string_view fbId);
    bool ClearNotice(std::string_view fbId);

    // The top `limit` by points (name, id and points only), then the caller's own record.
    std::string Leaderboard(Board board, std::string_view fbId, int limit);

    bool SetPrize(Board board, std::string_view fbId, const std::string& text);
    // Stores `text` as the account's client record without reading it (the account is
    // created when missing): for repairs by hand and for planting broken records in tests.
    void PutRawRecord(std::string_view fbId, const std::string& text);
    bool SetNotice(std::string_view fbId, const std::string& text);

    // Standings turned into prizes (see PrizeForPlace), then every account's points reset.
    std::vector<SeasonPrize> EndSeason(Board board);

    std::string GetSetting(const std::string& key, const std::string& fallback);
    void SetSetting(const std::string& key, const std::string& value);

private:
    explicit Store(std::string path);

    class Lease;
    std::unique_ptr<Connection> OpenConnection();
    std::unique_ptr<Connection> Acquire();
    void Release(std::unique_ptr<Connection> c);
    template <class F>
    auto Write(F&& f);

    std::string m_Path;
    std::mutex m_WriteMutex;
    std::unique_ptr<Connection> m_Writer;
    std::mutex m_PoolMutex;
    std::condition_variable m_PoolFree;
    std::vector<std::unique_ptr<Connection>> m_Readers;
    size_t m_ReadersOpen = 0;
    size_t m_MaxReaders;
};

}  // namespace gamehost
