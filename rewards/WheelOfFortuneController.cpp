/*
 * Runs a timed prize wheel that pays gems, with server time deciding when it opens. GetTime
 * fetches the time and CheckForFortune compares it with the last play; CheckFortuneTime then ticks
 * a local copy for the countdown and asks the server again when the wait seems over. A tap goes
 * through SpinWheel to StartChoosingPrize, which draws and stores the prize before PlayAnimation
 * shows it, and ClaimPrize pays and starts the next wait. m_Spinning lasts from the start of the
 * spin until the claim, not just while the disc moves.
 */
#include "rewards/WheelOfFortuneController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "core/TimeBaseItemsController.h"
#include "core/UsersController.h"
#include "menus/CoinGemInfo.h"
#include "menus/MainMenuController.h"
#include "menus/SettingsPanel.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/script/events.h"
#include "platform/store/prefs.h"
#include "platform/ui/graphic.h"

namespace {

// The weights add up to 66, so prize 0 has 20 chances in 66 and prize 4 has 5.
constexpr std::array<float, WheelOfFortuneController::kPrizeCount> kWeights{20, 17, 14, 10, 5};
// Whole turns before the disc settles on its prize.
constexpr float kSpinTurns = 5.0f;

// Tests the first child, because a panel's root can be active while its contents are hidden. A
// missing object or child counts as not showing.
bool ChildShows(engine::GameObject* go) {
    if (!go) return false;
    engine::Transform* child = go->transform().GetChild(0);
    return child && child->gameObject().ActiveInHierarchy();
}

}  // namespace

void WheelOfFortuneController::BindMethods(engine::MethodTable& t) {
    // These names must match the strings given to StartCoroutine, InvokeRepeating and
    // CancelInvoke.
    t.AddRoutine("GetTime", &WheelOfFortuneController::GetTime);
    t.AddRoutine("PlayAnimation", &WheelOfFortuneController::PlayAnimation);
    t.Add("CheckFortuneTime", &WheelOfFortuneController::CheckFortuneTime);
}

void WheelOfFortuneController::Start() {
    if (engine::GameObject* gift = engine::GameObject::Find("Panel_DailyGift")) {
        if (engine::Transform* child = gift->transform().GetChild(0))
            m_DailyGiftPanel = &child->gameObject();
    }
    StartCoroutine("GetTime");
}

engine::Routine WheelOfFortuneController::GetTime() {
    // Keeps CheckFortuneTime from starting another request while this one is out; it is cleared
    // before the error test so that a failed request does not block later ones.
    m_Fetching = true;
    http::RequestHandle reply = ServerClock::Fetch();
    co_await reply;
    m_Fetching = false;
    if (!reply.Error().empty()) {
        ServerClock::LogError(reply);
        co_return;
    }
    CheckForFortune(reply.Text());
}

void WheelOfFortuneController::CheckForFortune(const std::string& serverTime) {
    m_Time = serverTime;
    auto& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    // A profile that has not played yet starts its wait now, so the first spin comes one full
    // period after this moment.
    if (!profile->m_LastFortunePlayedDate) {
        profile->m_LastFortunePlayedDate = serverTime;
        InventoryController::Save();
    }
    const std::optional<DateTime> now = ServerClock::Read(serverTime);
    const std::optional<DateTime> last = ServerClock::Read(*profile->m_LastFortunePlayedDate);
    // An unreadable time on either side leaves the wheel as it was and starts no ticking.
    if (!now || !last) return;
    m_Time = now->Format();
    // The copy keeps ticking while the wheel is enabled too, so the claim stores its own
    // time rather than the moment the wheel became available.
    CancelInvoke("CheckFortuneTime");
    // Each tick moves m_Time on by one second, so just one repeating call may run; that is why the
    // old one is cancelled first.
    InvokeRepeating("CheckFortuneTime", 0.0f, 1.0f);
    if (now->SecondsSince(*last) >= static_cast<std::int64_t>(kPeriodHours * 3600)) EnableWheel();
}

// Moves the local time on by a second and refreshes the countdown. While the wheel is open or a
// request is out, it does no more than that.
void WheelOfFortuneController::CheckFortuneTime() {
    const auto& profile = InventoryController::m_PlayerData;
    if (!profile || !profile->m_LastFortunePlayedDate) return;
    const std::optional<DateTime> now = ServerClock::Read(m_Time);
    const std::optional<DateTime> last = ServerClock::Read(*profile->m_LastFortunePlayedDate);
    if (!now || !last) return;
    const DateTime next = now->AddSeconds(1);
    m_Time = next.Format();
    RefreshSpinButton();
    if (m_WheelIsEnabled || m_Fetching) return;
    // The local count just decides when to ask again; the wheel itself opens in CheckForFortune on
    // a server reply. Ticking stops first, so the next tick cannot ask a second time.
    if (last->AddHours(kPeriodHours).SecondsSince(next) <= 0) {
        CancelInvoke("CheckFortuneTime");
        StartCoroutine("GetTime");
    }
}

void WheelOfFortuneController::EnableWheel() {
    m_WheelIsEnabled = true;
    if (auto* a = gameObject().GetComponent<anim::Animator>()) a->Play("WheelEnabled");
    RefreshSpinButton();
}

// Shows SPIN when the wheel is ready, nothing during a spin, and otherwise the time left. Times
// that cannot be read leave the label empty.
void WheelOfFortuneController::RefreshSpinButton() {
    if (ui::Button* b = m_SpinButton.Get()) b->SetInteractable(m_WheelIsEnabled && !m_Spinning);
    ui::Text* text = m_SpinText.Get();
    if (!text) return;
    if (m_WheelIsEnabled) {
        text->text = m_Spinning ? "" : "SPIN";
        return;
    }
    const auto& profile = InventoryController::m_PlayerData;
    const std::optional<DateTime> now = ServerClock::Read(m_Time);
    const std::optional<DateTime> last = profile && profile->m_LastFortunePlayedDate
                                             ? ServerClock::Read(*profile->m_LastFortunePlayedDate)
                                             : std::nullopt;
    if (!now || !last) {
        text->text = "";
        return;
    }
    // Held at zero so that a wait already over does not print negative figures. With 3725 seconds
    // left the label reads NEXT 01:02:05.
    const std::int64_t left =
        std::max<std::int64_t>(0, last->AddHours(kPeriodHours).SecondsSince(*now));
    char buf[48];
    std::snprintf(buf, sizeof buf, "NEXT %02lld:%02lld:%02lld", static_cast<long long>(left / 3600),
                  static_cast<long long>(left / 60 % 60), static_cast<long long>(left % 60));
    text->text = buf;
}

// A missing entry reads as -1, and an id outside the prize range counts as none, so the result can
// be used as an index into m_Prize.
std::optional<int> WheelOfFortuneController::PendingPrize() const {
    const int id = store::Prefs::GetInt(kPendingPrizeKey, -1);
    if (id < 0 || id >= kPrizeCount) return std::nullopt;
    return id;
}

bool WheelOfFortuneController::Shows(const char* object) const {
    return ChildShows(engine::GameObject::Find(object));
}

// True while the claim panel, daily gift, shop or settings lie over the wheel. Absent panels do
// not count as covering.
bool WheelOfFortuneController::Covered() const {
    const ui::Button* claim = m_ClaimButton.Get();
    const engine::Transform* panel = claim ? claim->transform().Parent() : nullptr;
    // This panel opens with the spin and closes at the claim, so it also blocks taps in between.
    if (panel && panel->gameObject().ActiveInHierarchy()) return true;
    if (const engine::GameObject* gift = m_DailyGiftPanel.Get(); gift && gift->ActiveInHierarchy())
        return true;
    if (Shows("Panel_IAP")) return true;
    for (const MainMenuController* menu : engine::Object::FindObjectsOfType<MainMenuController>()) {
        const SettingsPanel* settings = menu->m_SettingsPanel.Get();
        if (settings && settings->gameObject().ActiveInHierarchy()) return true;
    }
    return false;
}

void WheelOfFortuneController::Update() {
    if (m_Spinning) {
        // Keeps growing after the disc has stopped; SpinAngle clamps it, so the disc rests on its
        // prize until the claim.
        m_SpinTime += engine::Time::DeltaTime();
        if (engine::GameObject* disc = m_Disc.Get())
            disc->transform().SetLocalEulerAngles({0, 0, -SpinAngle(m_PrizeID, m_SpinTime)});
    }
    // A tap on an interface element is that element's, not the wheel's behind it.
    if (!m_WheelIsEnabled || Covered() || !input::Input::GetMouseButtonDown(0) ||
        GameProps::IsOverUI())
        return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Camera::Ray ray = camera->ScreenPointToRay(input::Input::MousePosition());
    engine::RaycastHit hit;
    // The tap counts only if the ray's hit is the wheel's own collider, so an object in front of
    // it blocks the tap.
    if (engine::Physics::Raycast(ray.origin, ray.direction, &hit) && hit.collider &&
        hit.collider->gameObject().Name() == kColliderName)
        SpinWheel();
}

void WheelOfFortuneController::SpinWheel() {
    // Checked here as well as in Update, so a call that did not come from a tap on the wheel
    // cannot start a second spin either.
    if (!m_WheelIsEnabled || m_Spinning || Covered()) return;
    // Stays on until ClaimPrize turns it off.
    if (engine::Camera* rtt = m_RTTCamera.Get()) rtt->SetEnabled(true);
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
    StartChoosingPrize();
}

// Walks the running totals 20, 37, 51, 61 and 66 and takes the first one above r. For r = 40 that
// is 51, so prize 2; r = 20 is not below 20 and gives prize 1. Values of 66 or more fall to the
// last prize.
int WheelOfFortuneController::PrizeFor(int r) {
    float total = 0;
    for (int i = 0; i < kPrizeCount; ++i) {
        total += kWeights[static_cast<std::size_t>(i)];
        if (total > static_cast<float>(r)) return i;
    }
    return kPrizeCount - 1;
}

void WheelOfFortuneController::StartChoosingPrize() {
    m_Probability = kWeights;
    // Fills m_Fortune with the running totals; the draw below uses PrizeFor, which adds up
    // kWeights itself.
    std::partial_sum(m_Probability.begin(), m_Probability.end(), m_Fortune.begin());
    if (const std::optional<int> pending = PendingPrize()) {
        // A spin left unclaimed lands where it landed before.
        m_PrizeID = *pending;
    } else {
        int total = 0;
        for (float w : m_Probability) total += static_cast<int>(w);
        m_PrizeID = PrizeFor(engine::Random::Range(0, total));
        // Stored before the animation starts, so closing the game during the spin does not bring a
        // new draw.
        store::Prefs::SetInt(kPendingPrizeKey, m_PrizeID);
        store::Prefs::Save();
    }
    StartCoroutine("PlayAnimation");
}

float WheelOfFortuneController::SpinAngle(int prize, float t) {
    // Five turns plus 72 degrees per prize index: prize 2 ends at 1800 + 144 = 1944 degrees.
    // Halfway through the time the curve gives 0.875 of that, 1701 degrees.
    const float end = kSpinTurns * 360.0f + static_cast<float>(prize) * (360.0f / kPrizeCount);
    const float x = std::clamp(t / kSpinSeconds, 0.0f, 1.0f);
    // Slows to a stop: fast at first, no speed at the end.
    return end * (1.0f - std::pow(1.0f - x, 3.0f));
}

engine::Routine WheelOfFortuneController::PlayAnimation() {
    ui::Button* claim = m_ClaimButton.Get();
    if (claim) {
        // Locked until the wait below is over; ClaimPrize refuses while the button is not
        // interactable.
        claim->SetInteractable(false);
        if (engine::Transform* panel = claim->transform().Parent())
            panel->gameObject().SetActive(true);
    }
    if (m_PrizeText.Get()) m_PrizeText->text = "";
    const bool sfx =
        InventoryController::m_PlayerData && InventoryController::m_PlayerData->m_IsSFX;
    if (auto* source = gameObject().GetComponent<audio::AudioSource>();
        sfx && source && m_RotateSound)
        source->PlayOneShot(m_RotateSound);
    // The animator's states are named by prize index, so prize 3 plays the state "3".
    if (anim::Animator* a = m_WheelAnimator.Get()) a->Play(std::to_string(m_PrizeID));
    m_Spinning = true;
    m_SpinTime = 0;
    RefreshSpinButton();
    co_await engine::Seconds{kClaimUnlockSeconds};
    // Both references are looked up again, because the objects may have gone during the wait.
    if (ui::Text* text = m_PrizeText.Get())
        text->text = std::to_string(m_Prize[static_cast<std::size_t>(m_PrizeID)]) + " Gems";
    if (ui::Button* b = m_ClaimButton.Get()) b->SetInteractable(true);
}

void WheelOfFortuneController::ClaimPrize() {
    ui::Button* claim = m_ClaimButton.Get();
    // Only a stopped spin pays, and only once.
    if (!m_Spinning || !claim || !claim->interactable()) return;
    auto& profile = InventoryController::m_PlayerData;
    if (!profile) return;
    // The next wait runs from the claim, using the ticking server time. This comes after the
    // profile check, so without a profile nothing changes and the prize stays pending.
    profile->m_LastFortunePlayedDate = m_Time;
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
    m_WheelIsEnabled = false;
    m_Spinning = false;
    if (auto* a = gameObject().GetComponent<anim::Animator>()) a->Play("Idle");
    // Together with clearing m_Spinning, this makes a second press fail the test at the top.
    claim->SetInteractable(false);
    if (engine::Transform* panel = claim->transform().Parent())
        panel->gameObject().SetActive(false);
    const int gems = m_Prize[static_cast<std::size_t>(m_PrizeID)];
    // Added in 64 bits and capped at INT_MAX, so a nearly full balance cannot wrap round to a
    // negative one.
    InventoryController::GemBalance = static_cast<int>(
        std::min<std::int64_t>(std::int64_t(InventoryController::GemBalance) + gems, INT_MAX));
    // Removed before the save that stores the new balance; left in place, it would make the next
    // spin land on this prize again.
    store::Prefs::DeleteKey(kPendingPrizeKey);
    InventoryController::Save();
    if (UsersController* users = UsersController::_Instance) users->UpdateUserStats();
    script::Events::Log("wheel", {{"prize", gems}});
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    if (engine::Camera* rtt = m_RTTCamera.Get()) rtt->SetEnabled(false);
    for (CoinGemInfo* info : engine::Object::FindObjectsOfType<CoinGemInfo>()) info->Blink();
    RefreshSpinButton();
    // Stops the local ticking until a fresh server time arrives and CheckForFortune starts it
    // again.
    CancelInvoke("CheckFortuneTime");
    StartCoroutine("GetTime");
}
