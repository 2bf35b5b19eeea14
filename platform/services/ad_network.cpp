/*
 * Simulates a rewarded-video and offer-wall network on one shared state object. Showing a video
 * marks it as playing and schedules its end through detail::Later; that callback runs the rewarded
 * handlers, if the video earns its reward, and then the closed ones. Offer-wall credits wait as a
 * number until the game asks for them, then go to their own handlers. Init has to succeed before a
 * video can play or credits can be reported, and a reset turns callbacks still waiting into
 * no-ops.
 */
#include "platform/services/ad_network.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/log.h"
#include "platform/services/services.h"

namespace services {

namespace {

struct State {
    bool initialized = false;
    bool clientSide = false;
    std::vector<AdNetwork::RewardedHandler> rewarded;
    std::vector<AdNetwork::ClosedHandler> closed;
    std::vector<AdNetwork::CreditsHandler> credited;
    bool available = true;
    bool rewardVideos = true;
    bool showing = false;
    double watchSeconds = 2;
    std::vector<std::string> placements;
    int offerwallShown = 0;
    int pendingCredits = 0;
    long long totalCredits = 0;
    bool paused = false;
    // Raised by each reset. Delayed callbacks keep the number they started with and do nothing
    // once it no longer matches.
    unsigned generation = 0;
};

State& S() {
    static State s;
    return s;
}

// Walks a copy of the list, because a handler may register another one and push_back could
// invalidate the iterators.
void FireClosed() {
    auto handlers = S().closed;
    for (auto& h : handlers) h();
}

}  // namespace

void AdNetwork::Init(const std::string& appKey) {
    detail::Hook();
    if (appKey.empty()) {
        engine::Log::Error("Ad network: no application key set");
        return;
    }
    S().initialized = true;
}

bool AdNetwork::IsInitialized() {
    return S().initialized;
}

void AdNetwork::SetClientSideCallbacks(bool on) {
    detail::Hook();
    S().clientSide = on;
}

void AdNetwork::OnRewarded(RewardedHandler handler) {
    detail::Hook();
    if (handler) S().rewarded.push_back(std::move(handler));
}

void AdNetwork::OnClosed(ClosedHandler handler) {
    detail::Hook();
    if (handler) S().closed.push_back(std::move(handler));
}

void AdNetwork::OnOfferwallCredited(CreditsHandler handler) {
    detail::Hook();
    if (handler) S().credited.push_back(std::move(handler));
}

bool AdNetwork::IsRewardedVideoAvailable() {
    const auto& s = S();
    return s.initialized && s.available && !s.showing;
}

bool AdNetwork::ShowRewardedVideo(const std::string& placement) {
    auto& s = S();
    const unsigned generation = s.generation;
    if (!IsRewardedVideoAvailable()) {
        engine::Log::Warning("Ad network: no rewarded video to show for " + placement);
        detail::Later(0, [generation] {
            if (generation == S().generation) FireClosed();
        });
        return false;
    }
    s.showing = true;
    s.placements.push_back(placement);
    // Taken when the video starts, so SetVideosRewarded called during playback changes only later
    // videos.
    const bool reward = s.rewardVideos;
    detail::Later(s.watchSeconds, [generation, placement, reward] {
        auto& st = S();
        if (generation != st.generation) return;
        // Cleared before the handlers run, so that a handler can already start the next video.
        st.showing = false;
        if (reward) {
            auto handlers = st.rewarded;
            for (auto& h : handlers) h(placement);
        }
        FireClosed();
    });
    return true;
}

bool AdNetwork::IsShowingVideo() {
    return S().showing;
}
const std::vector<std::string>& AdNetwork::ShownPlacements() {
    return S().placements;
}

void AdNetwork::ShowOfferwall() {
    if (!S().initialized) {
        engine::Log::Warning("Ad network: offer wall before initialisation");
        return;
    }
    ++S().offerwallShown;
    engine::Log::Info("Ad network: offer wall shown");
}

int AdNetwork::OfferwallShown() {
    return S().offerwallShown;
}

void AdNetwork::GetOfferwallCredits() {
    auto& s = S();
    // Credits refused here stay pending, so a later call can still deliver them.
    if (!s.initialized || !s.clientSide || s.pendingCredits <= 0) return;
    const int credits = s.pendingCredits;
    // Emptied before the report is scheduled, so a second call does not pay the same credits
    // again. With 50 pending and 100 paid so far, the handlers get credits 50 and totalCredits
    // 150.
    s.pendingCredits = 0;
    s.totalCredits += credits;
    const std::map<std::string, std::string> info = {
        {"credits", std::to_string(credits)}, {"totalCredits", std::to_string(s.totalCredits)}};
    const unsigned generation = s.generation;
    detail::Later(0, [generation, info] {
        if (generation != S().generation) return;
        auto handlers = S().credited;
        for (auto& h : handlers) h(info);
    });
}

void AdNetwork::OnApplicationPause(bool paused) {
    S().paused = paused;
}
bool AdNetwork::IsPaused() {
    return S().paused;
}

void AdNetwork::SetWatchSeconds(double seconds) {
    detail::Hook();
    S().watchSeconds = seconds < 0 ? 0 : seconds;
}

void AdNetwork::SetVideoAvailable(bool available) {
    detail::Hook();
    S().available = available;
}

void AdNetwork::SetVideosRewarded(bool rewarded) {
    detail::Hook();
    S().rewardVideos = rewarded;
}

void AdNetwork::SetPendingCredits(int credits) {
    detail::Hook();
    S().pendingCredits = credits;
}

// Items take effect as they are read, so those ahead of a bad one stay applied. Empty items are
// skipped, which makes an empty text valid.
bool AdNetwork::Configure(const std::string& spec, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::size_t at = 0;
    while (at <= spec.size()) {
        // Without a further comma the item runs to the end of the text. In "video=none,watch=3"
        // the items end at 10 and 18, and at becomes 19, past the size, which ends the loop.
        const std::size_t comma = std::min(spec.find(',', at), spec.size());
        const std::string item = spec.substr(at, comma - at);
        at = comma + 1;
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (key == "video" && (value == "rewarded" || value == "closed" || value == "none")) {
            SetVideoAvailable(value != "none");
            SetVideosRewarded(value == "rewarded");
        } else if (key == "watch" || key == "credits") {
            char* end = nullptr;
            const double n = std::strtod(value.c_str(), &end);
            const bool whole = key == "watch" || n == static_cast<double>(static_cast<long>(n));
            // The end pointer catches trailing text such as "3s", and the negated comparison also
            // refuses a NaN for watch. A fraction is fine for watch, but credits=2.5 is refused.
            if (value.empty() || *end != '\0' || !(n >= 0) || !whole || n > 1e6)
                return fail("--ads " + key + " needs a number from 0 to 1000000, got \"" + value +
                            "\"");
            if (key == "watch")
                SetWatchSeconds(n);
            else
                SetPendingCredits(static_cast<int>(n));
        } else {
            return fail("--ads does not know \"" + item +
                        "\" (video=rewarded|closed|none, watch=SECONDS, credits=N)");
        }
    }
    return true;
}

void ResetAdNetwork() {
    // Read before the state is replaced, since a fresh State starts again at 0 and would match old
    // callbacks.
    const unsigned generation = S().generation + 1;
    S() = State{};
    S().generation = generation;
}

}  // namespace services
