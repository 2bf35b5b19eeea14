/*
 * Gives timed reward tests a loaded player, a signed-in user and a server clock they can move or
 * take down. The clock route reads the fixture's fields at each request, so a change to them shows
 * in the next answer. Script events are collected from the end of SetUp() until TearDown(), and
 * account updates are counted by the fake server.
 */
#pragma once
// The timed rewards on a fake server clock: "GetTime.php" answers whatever `now` holds, the
// account update is answered and counted, and a default profile is loaded.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/UsersController.h"
#include "platform/engine/engine.h"
#include "platform/http/fake_server.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "tests/support/test_world.h"

namespace timedtest {

using IC = InventoryController;

class TimedRewardsTest : public ::testing::Test {
protected:
    TimedRewardsTest() : fake(http::UseFakeServer()) {}

    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        store::Prefs::OpenInMemory();
        fake.Route("GET", "/GetTime.php").Handle([this](const http::FakeRequest&) {
            http::FakeResponse r;
            if (clockDown) {
                // An outage is a failed connection, not an error status, so no time text comes
                // with it.
                r.kind = http::FakeResponse::Kind::NetworkError;
            } else {
                r.body = now.Format();
            }
            return r;
        });
        fake.Route("POST", "/api/QV_UpdateUser").Respond(200, "");
        // Must come before the next line, which dereferences the player data.
        IC::LoadDefaultPlayer();
        IC::m_PlayerData->m_IsSFX = true;
        UsersController::RegisterTemplate();
        users = engine::Object::Instantiate(UsersController::kTemplateName)
                    ->GetComponent<UsersController>();
        // The id is set both in the stored prefs and on the live controller, so the two agree.
        store::Prefs::SetString(UsersController::kFBIDKey, "alice");
        users->m_FBID = "alice";
        SoundManager::RegisterTemplate();
        engine::Object::Instantiate(SoundManager::kTemplateName);
        listener = script::Events::AddListener([this](const nlohmann::ordered_json& e) {
            // Dumping and parsing again turns the ordered event into a plain json value, the type
            // the tests keep.
            events.push_back(nlohmann::json::parse(e.dump()));
        });
        world.Step();
    }
    // The listener captures the fixture, so it must not outlive it.
    void TearDown() override { script::Events::RemoveListener(listener); }

    std::size_t Posts() const { return fake.CountOf("POST", "/api/QV_UpdateUser"); }
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["ev"] == kind) out.push_back(e);
        return out;
    }
    // Dereferences the parse result unchecked, so the text must be a valid time.
    static DateTime At(const char* text) { return *DateTime::Parse(text); }

    // Twenty frames a second, so one step is 0.05 seconds.
    TestWorld world{1.0f / 20.0f};
    http::FakeServer& fake;
    DateTime now = At("2026-12-26 10:00:00");
    bool clockDown = false;
    UsersController* users = nullptr;
    std::vector<nlohmann::json> events;
    int listener = 0;
};

}  // namespace timedtest
