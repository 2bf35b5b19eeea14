/*
 * Common set-up for the gamehost tests: a scratch directory, a clock the test controls, a complete
 * account record and a fixture with a live server. HostTest opens a store, passes it to a GameHost
 * together with a signer and the fake clock, and serves from a second thread while the test sends
 * requests from its own. Tokens are issued by the same fake clock, so advancing it ages them as
 * well. The host has to be stopped and its thread joined before the members go away.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "servers/gamehost/GameHost.h"

namespace gamehost::test {

inline constexpr const char* kTestSecret = "test-secret-0123456789abcdef";

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name keep test programs that run side by side out of each
        // other's files.
        m_Path = std::filesystem::temp_directory_path() /
                 ("gamehost-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_Path);
    }
    ~TempDir() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }
    const std::filesystem::path& path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// Time that moves only when a test says so.
class FakeClock {
public:
    // 2026-12-26 10:20:30 UTC
    std::atomic<int64_t> seconds{1798280430};
    // The returned clock holds a pointer to this object, so the FakeClock must outlive the host
    // that uses it. The server thread reads the time while a test may change it, hence the atomic.
    Clock AsClock() {
        return [this] { return TimePoint(std::chrono::seconds(seconds.load())); };
    }
    void Advance(int64_t s) { seconds += s; }
};

// A client's full export: every key, server-owned ones at 0 and empty.
inline Json FullUser(const std::string& id, const std::string& name, int coins = 100) {
    // Starts from the full set of keys, so those not assigned below keep their empty defaults.
    Json u = EmptyUsers();
    u["Username"] = name;
    u["FBID"] = id;
    u["Weapons"] = "0,7";
    u["CurrentWeapons"] = "0,1,7,3,4,8";
    u["Upgrades"] = "0,0,0";
    u["Skins"] = "0";
    u["Coins"] = coins;
    u["Gems"] = 5;
    u["XP"] = 42;
    u["MonthlyReward"] = "";
    u["WeeklyReward"] = "";
    u["CurrentCostums"] = "-1,-1,-1";
    u["Loots"] = "1,0,0,2,0,0";
    u["BoosterMP"] = "0";
    u["Misc"] = "1,0,0";
    return u;
}

// The data host and web API on a free loopback port, with a fake clock.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_Store = Store::Open(m_Dir / "test.db", error);
        ASSERT_TRUE(m_Store) << error;
        HostConfig config;
        config.content = m_Dir / "content";
        m_Host = std::make_unique<GameHost>(*m_Store, Signer(), config, m_Clock.AsClock());
        // Port 0 lets the system pick a free one, and Bind returns the number the client needs.
        m_Port = m_Host->Bind("127.0.0.1", 0);
        ASSERT_GT(m_Port, 0);
        // Run blocks until Stop, so it needs its own thread. The wait below keeps a test from
        // sending requests before the server is up.
        m_Thread = std::thread([this] { m_Host->Run(); });
        while (!m_Host->IsRunning()) std::this_thread::yield();
        m_Client = std::make_unique<httplib::Client>("127.0.0.1", m_Port);
    }

    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so the host may be null and the
        // thread never started. Stop comes before join, or the join would not return.
        if (m_Host) m_Host->Stop();
        if (m_Thread.joinable()) m_Thread.join();
    }

    // Signers built from the same secret are interchangeable, so a token from a new one passes the
    // server's check.
    TokenSigner Signer() { return TokenSigner(kTestSecret, std::chrono::hours(1)); }
    std::string Token(const std::string& id) {
        return Signer().Issue(id, TimePoint(std::chrono::seconds(m_Clock.seconds.load())));
    }
    httplib::Headers Auth(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    // An empty token sends no Authorization header at all, which is how a test makes a request
    // without logging in.
    httplib::Result Post(const std::string& fn, const std::string& body, const std::string& token) {
        return m_Client->Post(("/api/" + fn).c_str(),
                              token.empty() ? httplib::Headers{} : Auth(token), body,
                              "application/json");
    }
    httplib::Result PostAs(const std::string& id, const std::string& fn, const Json& body) {
        return Post(fn, body.dump(), Token(id));
    }
    httplib::Result Get(const std::string& query, const std::string& token) {
        return m_Client->Get(("/api/" + query).c_str(),
                             token.empty() ? httplib::Headers{} : Auth(token));
    }
    // The stored account as the client reads it, or null.
    Json Stored(const std::string& id) {
        auto r = Get("QV_GetUser?FBID=" + id, Token(id));
        EXPECT_TRUE(r);
        // ASSERT macros can't be used in a function that returns a value, so a failed request is
        // recorded above and null is returned here.
        if (!r) return nullptr;
        EXPECT_EQ(r->status, 200);
        return Json::parse(r->body);
    }
    void AddAccount(const std::string& id, const std::string& name, int coins = 100) {
        // The account is created through the API with its owner's token, not written to the store
        // directly.
        auto r = PostAs(id, "QV_AddNewUser", FullUser(id, name, coins));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    // Members are destroyed in reverse order, so this one stays first: the host goes before the
    // store it was given, and the store closes before its directory is removed.
    TempDir m_Dir;
    FakeClock m_Clock;
    std::unique_ptr<Store> m_Store;
    std::unique_ptr<GameHost> m_Host;
    std::thread m_Thread;
    int m_Port = 0;
    std::unique_ptr<httplib::Client> m_Client;
};

}  // namespace gamehost::test
