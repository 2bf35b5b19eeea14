// The in-match HUD over real processes, in a window under a display: Alice fires at Bob
// until he dies, then types a chat line; her client takes pictures of the HUD while firing,
// of the feed line after the kill and of the chat line, at 1280x720 and 1920x1080, and the
// bars and the mini-map are found in them where the layout puts them. On a touch screen a
// drag of the on-screen stick walks the player. The pictures are kept in HUD_SHOTS when set
// (else in the run's temporary folder). Without a display the tests skip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/wholegame/launcher.h"
#include "tests/wholegame/match_run.h"

#ifdef GAME_HAS_RENDER
#include "platform/render/png.h"
#endif

namespace {

using namespace std::chrono_literals;
using wholegame::ClientResult;
using wholegame::ClientSpec;
using wholegame::Launcher;

// The HUD is laid out on 1280x720 and scaled with the window (16:9 here: by height).
constexpr float kRefHeight = 720;

// From the main menu under a name of one's own into the room browser.
std::string ToBrowser(const std::string& name) {
    return "wait scene MainMenu 30\n"
           "wait seconds 2\n"
           "press ShouldPlayTutorial:false\n"
           "press CloseFreeLootOffer\n"
           "press PlayerNameField\n"
           "type " +
           name +
           "\n"
           "press SetPlayerName\n"
           "press ConnectToMaster\n"
           "wait scene RoomBrowser 30\n";
}

constexpr const char* kSpawn =
    "wait event lobby mode=1 30\n"
    "press SelectTeam:-1\n"
    "wait event spawn 10\n";

// A deathmatch room on Arena by its name, or joined through the room list once it shows.
std::string MakeRoom(const std::string& name, const std::string& room) {
    return ToBrowser(name) + "press OpenCustomPanel\npress CustomRoomName\ntype " + room +
           "\npress CreateModesDrop\npress \"Item 1: Deathmatch\"\npress Arena\n"
           "press CreateCustomRoom\n" +
           kSpawn;
}
std::string JoinRoom(const std::string& name, const std::string& room) {
    return ToBrowser(name) +
           "wait seconds 4\npress QueryServers\nwait event room-row name=" + room +
           " 40\npress ServerListButton\n" + kSpawn;
}

class HudScreens : public wholegame::MatchRunOf<::testing::TestWithParam<std::pair<int, int>>> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        const char* env = std::getenv("HUD_SHOTS");
        dir = env ? std::string(env)
                  : (std::filesystem::temp_directory_path() /
                     ("hud_shots-" + std::to_string(getpid())))
                        .string();
        std::filesystem::create_directories(dir);
        MatchRunOf::SetUp();
    }
    std::string Shot(const std::string& what) const {
        const auto [w, h] = GetParam();
        const std::string file =
            dir + "/" + what + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        std::filesystem::remove(file);
        return file;
    }
    ClientSpec Windowed(std::string script, int seed) const {
        const auto [w, h] = GetParam();
        ClientSpec spec = ClientSpec::Guest(std::move(script), seed);
        spec.windowed = true;
        spec.args = {"--window", std::to_string(w) + "x" + std::to_string(h)};
        return spec;
    }
    std::string dir;
};

#ifdef GAME_HAS_RENDER
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The mean colour of a square of `half` pixels around (x, y), rows from the top.
Rgb Mean(const render::Image& img, int x, int y, int half) {
    Rgb m;
    int n = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const auto p = img.At(x + dx, y + dy);
            m.r += p[0], m.g += p[1], m.b += p[2];
            ++n;
        }
    m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// Whether a yellow pixel (the own arrow) lies in the rectangle.
bool AnyYellow(const render::Image& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto p = img.At(x, y);
            if (p[0] > 200 && p[1] > 170 && p[2] < 110) return true;
        }
    return false;
}
#endif

TEST_P(HudScreens, FiringTheKillsFeedLineAndAChatLineAreShownWhereTheLayoutPutsThem) {
    const std::string firing = Shot("match_firing"), feed = Shot("match_feed"),
                      chat = Shot("match_chat");
    // Alice fires at Bob until he dies, with pictures along the way.
    launcher.AddClient(Windowed(MakeRoom("Alice", "hud") +
                                    "wait event body 40\n"
                                    // The map picks up the others once a second.
                                    "wait seconds 1.5\n"
                                    "aim nearest\n"
                                    "key Mouse0 down\n"
                                    "wait seconds 0.4\n"
                                    "screenshot " +
                                    firing +
                                    "\n"
                                    "wait event feed 30\n"
                                    "key Mouse0 up\n"
                                    "wait seconds 0.5\n"
                                    "screenshot " +
                                    feed +
                                    "\n"
                                    "press ShowChatMenu:true\n"
                                    "press ChatInput\n"
                                    "type gl hf\n"
                                    "press SendChatText\n"
                                    "wait event chat 10\n"
                                    "wait seconds 0.3\n"
                                    "screenshot " +
                                    chat +
                                    "\n"
                                    "wait seconds 1\n"
                                    "quit 0\n",
                                1));
    // Bob stands still, dies, and reads the chat line.
    launcher.AddClient(ClientSpec::Guest(JoinRoom("Bob", "hud") + "wait event death 60\n"
                                                                  "wait event chat 20\n"
                                                                  "quit 0\n",
                                         2));
    launcher.Run(120s);
    const ClientResult& alice = launcher.Client(0);
    const ClientResult& bob = launcher.Client(1);
    ASSERT_EQ(alice.exitCode, 0) << launcher.Report();
    ASSERT_EQ(bob.exitCode, 0) << launcher.Report();
    for (const std::string& f : {firing, feed, chat}) EXPECT_TRUE(std::filesystem::exists(f)) << f;

    // The feed and the chat name the players as the service knows them, on both clients.
    for (const ClientResult* c : {&alice, &bob}) {
        ASSERT_FALSE(c->Of("feed").empty()) << c->log;
        EXPECT_EQ(c->Of("feed")[0]["killer"], "Alice");
        EXPECT_EQ(c->Of("feed")[0]["victim"], "Bob");
        ASSERT_FALSE(c->Of("chat").empty()) << c->log;
        EXPECT_EQ(c->Of("chat")[0]["from"], "Alice");
        EXPECT_EQ(c->Of("chat")[0]["text"], "gl hf");
    }

#ifdef GAME_HAS_RENDER
    const auto [w, h] = GetParam();
    render::Image img;
    std::string error;
    ASSERT_TRUE(render::ReadPng(firing, &img, &error)) << error;
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    const float s = static_cast<float>(h) / kRefHeight;
    auto px = [s](float ref) { return static_cast<int>(std::lround(ref * s)); };
    // The bars: 256x24 at the bottom centre, 132 either side of the middle, 12 up. Alice
    // took no hit: her health bar is green over its whole length.
    const int barY = h - px(24);
    const Rgb health = Mean(img, w / 2 - px(132), barY, px(4));
    EXPECT_GT(health.g, 150);
    EXPECT_GT(health.g, health.r + 60);
    EXPECT_GT(health.g, health.b + 60);
    // Alice has no armour: the armour bar is dark over its whole length, whatever is behind.
    const Rgb armour = Mean(img, w / 2 + px(132) + px(80), barY, px(3));
    EXPECT_LT(armour.r + armour.g + armour.b, 90) << armour.r << "," << armour.g << "," << armour.b;
    // Above the bars, between them and the slots, no bar colour.
    const Rgb above = Mean(img, w / 2 - px(132), h - px(40), 0);
    EXPECT_LT(above.g, health.g - 40);
    // The mini-map: 184x184 in the top-left corner, 16 from the edges, its picture inset by
    // 4 and the own arrow in it.
    const Rgb map = Mean(img, px(16 + 4 + 8), px(16 + 4 + 8), px(3));
    EXPECT_GT(map.g, map.r + 4) << map.r << "," << map.g << "," << map.b;
    EXPECT_GT(map.g, map.b + 4);
    EXPECT_GT(map.g, 60);
    EXPECT_LT(map.g, 120);
    EXPECT_TRUE(AnyYellow(img, px(20), px(20), px(196), px(196)));
    const Rgb outside = Mean(img, px(8), px(100), 1);
    EXPECT_FALSE(std::abs(outside.r - map.r) < 3 && std::abs(outside.g - map.g) < 3 &&
                 std::abs(outside.b - map.b) < 3)
        << "the map ends at its edge";
#endif
}

TEST_P(HudScreens, DraggingTheOnScreenStickWalksThePlayer) {
    const std::string touch = Shot("match_touch");
    ClientSpec spec = Windowed(MakeRoom("Tess", "walk") +
                                   "wait seconds 1.5\n"
                                   "drag Joystick 0 120 2.5\n"
                                   "wait seconds 1\n"
                                   "screenshot " +
                                   touch +
                                   "\n"
                                   "wait seconds 2\n"
                                   "quit 0\n",
                               3);
    spec.args.push_back("--mouse-as-touch");
    launcher.AddClient(spec);
    launcher.Run(90s);
    const ClientResult& c = launcher.Client(0);
    ASSERT_EQ(c.exitCode, 0) << launcher.Report();
    EXPECT_TRUE(std::filesystem::exists(touch));
    // Where the own player stood before the drag and after it (once a second).
    const int actor = wholegame::Actor(c);
    const auto spawn = c.Of("spawn");
    ASSERT_EQ(spawn.size(), 1u);
    std::vector<nlohmann::json> at;
    for (const auto& p : c.Of("pos"))
        if (p["actor"] == actor) at.push_back(p);
    ASSERT_GE(at.size(), 3u) << c.log;
    const double dragAt = spawn[0]["t"].get<double>() + 1.5;
    nlohmann::json before, after = at.back();
    for (const auto& p : at)
        if (p["t"].get<double>() < dragAt) before = p;
    ASSERT_FALSE(before.is_null());
    const double dx = after["pos"][0].get<double>() - before["pos"][0].get<double>();
    const double dz = after["pos"][2].get<double>() - before["pos"][2].get<double>();
    EXPECT_GT(std::hypot(dx, dz), 3.0) << before << " " << after;
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudScreens,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
