/*
 * Draws three daily missions from the player profile onto either board layout and turns presses
 * into claims and skips. Start registers UpdateMissionUI as the controller's redraw; it draws
 * unclaimed slots through DrawSlot, then CheckBonusTime puts the countdown face on slots still
 * waiting. Update polls the controller's clock and, on the menu board, the pointer. Claims and new
 * missions go through MissionsController, while the code here switches the faces. The lookup and
 * drawing helpers accept null objects, so a board with missing children simply shows less.
 */
#include "rewards/MissionsUI.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/DailyMission.h"
#include "core/GameProps.h"
#include "core/InventoryController.h"
#include "core/SoundManager.h"
#include "menus/MainMenuController.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/graphic.h"
#include "rewards/MissionsController.h"

namespace {

using engine::GameObject;

// A null parent or an index out of range gives null, which Show and Write accept, so lookups can
// be chained without checks between them.
GameObject* ChildAt(GameObject* parent, int index) {
    if (!parent || index < 0 || index >= parent->transform().ChildCount()) return nullptr;
    return &parent->transform().GetChild(index)->gameObject();
}

void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// The 2D board writes UI texts, the 3D board text meshes.
void Write(GameObject* go, const std::string& text, const engine::Color* color = nullptr) {
    if (!go) return;
    if (auto* t = go->GetComponent<ui::Text>()) {
        t->text = text;
        if (color) t->color = *color;
    } else if (auto* m = go->GetComponent<ui::TextMesh>()) {
        m->text = text;
        if (color) m->color = *color;
    }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty, or the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Null stands for a negative slot, no loaded profile, no mission list or a list too short for the
// slot. The pointer leads into the profile's own list, so do not keep it across calls that may
// change the missions.
const DailyMission* Slot(int slot) {
    const auto& profile = InventoryController::m_PlayerData;
    if (slot < 0 || !profile || !profile->m_DailyMission) return nullptr;
    const auto& slots = *profile->m_DailyMission;
    return slot < static_cast<int>(slots.size()) ? &slots[static_cast<std::size_t>(slot)] : nullptr;
}

// The bar's drawn part: a child that grows from the bar's left end (the renderer draws no
// alpha cut-off).
void Fill(const engine::Renderer* bar, GameObject* fill, float done) {
    if (!fill) return;
    done = std::clamp(done, 0.0f, 1.0f);
    fill->SetActive(done > 0);
    auto* mesh = fill->GetComponent<engine::Renderer>();
    if (!mesh) return;
    const float width = bar->size.x;
    mesh->size.x = width * done;
    engine::Vector3 at = fill->transform().LocalPosition();
    // Shifting the centre by half the missing width keeps the left end still. With a bar 2 wide
    // and done 0.25, the fill is 0.5 wide and centred at -0.75, so it starts at -1, the bar's own
    // left end.
    at.x = (done - 1) * width / 2;
    fill->transform().SetLocalPosition(at);
}

void Click() {
    if (SoundManager* s = SoundManager::Instance) s->PlayButtonClick();
}

}  // namespace

// The buffer holds the shortest form of any float, so the error code needs no check. to_chars
// writes no terminator, hence the string is built up to the returned end pointer.
std::string MissionsUI::AmountText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void MissionsUI::BindMethods(engine::MethodTable& t) {
    t.Add("CheckBonusTime", &MissionsUI::CheckBonusTime);
}

void MissionsUI::Start() {
    engine::Ref<MissionsUI> ref(this);
    // The callback holds a Ref instead of a bare this, so a redraw arriving when the board no
    // longer exists finds null and does nothing.
    MissionsController::m_Screens.redraw = [ref] {
        if (MissionsUI* board = ref.Get()) board->UpdateMissionUI();
    };
    UpdateMissionUI();
}

void MissionsUI::OnDestroy() {
    // Only the board that holds the redraw lets it go.
    MissionsController::m_Screens.redraw = nullptr;
}

GameObject* MissionsUI::SlotObject(int slot) const {
    return slot >= 0 && slot < kSlotCount ? m_Missions[static_cast<std::size_t>(slot)].Get()
                                          : nullptr;
}

void MissionsUI::UpdateMissionUI() {
    const auto& profile = InventoryController::m_PlayerData;
    if (!profile || !profile->m_DailyMission) return;
    for (int i = 0; i < kSlotCount; ++i) {
        const DailyMission* d = Slot(i);
        // A claimed slot is not redrawn as a mission; its countdown face is refreshed by
        // CheckBonusTime below.
        if (!d || !d->m_CompleteTime.empty()) continue;
        if (!d->CurrentMission) continue;  // its class has no mission: the slot stays blank
        DrawSlot(i);
    }
    CheckBonusTime();
}

// The caller must have checked that the slot has an entry with a current mission, as
// UpdateMissionUI does; both are dereferenced here directly.
void MissionsUI::DrawSlot(int slot) {
    const DailyMission& d = *Slot(slot);
    const Mission& m = *d.CurrentMission;
    GameObject* root = SlotObject(slot);
    GameObject* face = ChildAt(root, 0);
    if (!face) return;
    const float target = m.m_CompleteAmount;
    // A target of 0 or less counts as a full bar, which also avoids dividing by zero. Progress 4
    // of 10 gives 0.4.
    const float done = target > 0 ? d.m_CompleteAmount / target : 1.0f;
    const std::string progress = AmountText(d.m_CompleteAmount) + "/" + AmountText(target);
    const bool coins = m.m_RewardType == MoneyType::Coin;
    const engine::Color& color = coins ? m_CoinColor : m_GemColor;
    const bool complete = d.m_CompleteAmount >= target;
    const bool pending = MissionsController::Instance()->IsClaimPending(slot);
    // The two layouts number their parts differently: the description is child 2 here but child 1
    // on the menu board. Changing the child order of a board means changing its branch and the
    // indices in TakeReward and SetNewMission.
    if (m_IsPauseMenu) {
        if (GameObject* bar = ChildAt(face, 0))
            if (auto* image = bar->GetComponent<ui::Image>()) image->SetFillAmount(done);
        Write(ChildAt(face, 1), progress);
        // One line here: the break becomes a space, so its two words do not run together.
        Write(ChildAt(face, 2), Replace(m.m_Description, "//n", " "));
        Write(ChildAt(face, 3), std::to_string(m.m_RewardAmount), &color);
        Show(ChildAt(face, 4), coins);
        Show(ChildAt(face, 5), !coins);
        Show(ChildAt(face, 6), complete && !pending);
    } else {
        GameObject* bar = ChildAt(face, 0);
        if (bar)
            if (auto* mesh = bar->GetComponent<engine::Renderer>()) {
                mesh->material().SetFloat("_Cutoff", 1.0f - done);
                Fill(mesh, ChildAt(bar, 1), done);
            }
        Write(ChildAt(bar, 0), progress);
        Write(ChildAt(face, 1), Replace(m.m_Description, "//n", "\n"));
        Write(ChildAt(face, 4), std::to_string(m.m_RewardAmount), &color);
        Show(ChildAt(face, 2), coins);
        Show(ChildAt(face, 3), !coins);
        Show(ChildAt(face, 5), complete && !pending);
        Show(ChildAt(face, 6), complete && !pending);
        Show(ChildAt(face, 7), !complete);
    }
    // A claim waiting for the clock keeps its countdown face up, without a countdown yet.
    Show(face, !pending);
    Show(ChildAt(root, 1), pending);
    if (!pending) ShowWaiting(false);
}

void MissionsUI::CheckBonusTime() {
    const MissionsController* controller = MissionsController::instance;
    if (!controller) return;
    // Remembering the reading stops Update from calling here again until the clock text changes.
    m_ShownTime = controller->m_Time;
    for (int i = 0; i < kSlotCount; ++i) {
        const std::optional<std::int64_t> left = controller->SecondsToNextMission(i);
        // With no wait, or one that has run out, the faces stay as they are; DrawSlot or
        // SetNewMission brings the mission face back.
        if (!left || *left <= 0) continue;
        GameObject* root = SlotObject(i);
        Show(ChildAt(root, 0), false);
        GameObject* countdown = ChildAt(root, 1);
        Show(countdown, true);
        Write(countdown, MissionsController::CountdownText(*left));
        ShowWaiting(false);
    }
}

void MissionsUI::ShowWaiting(bool shown) {
    Show(m_Waiting.Get(), shown);
}

void MissionsUI::TakeReward(int _ID) {
    // Refuses a slot without a mission, one whose claim time is already stored, and one short of
    // its target, so a press after a stored claim does not pay again.
    const DailyMission* d = Slot(_ID);
    if (!d || !d->CurrentMission || !d->m_CompleteTime.empty() ||
        d->m_CompleteAmount < d->CurrentMission->m_CompleteAmount)
        return;
    ShowWaiting(true);
    GameObject* root = SlotObject(_ID);
    GameObject* face = ChildAt(root, 0);
    if (!m_IsPauseMenu) Show(ChildAt(face, 5), false);
    Show(ChildAt(face, 6), false);
    Show(face, false);
    Show(ChildAt(root, 1), true);
    // Blanks what an earlier countdown left behind, until CheckBonusTime writes the new one.
    Write(ChildAt(root, 1), "");
    // Pays, stores the claim time, saves, sounds and blinks; redraws through the controller.
    MissionsController::Instance()->TakeReward(_ID);
    CheckBonusTime();
}

void MissionsUI::SkipMission() {
    // The menu's skip plays the click and opens the video dialog.
    if (MainMenuController* menu = engine::Object::FindObjectOfType<MainMenuController>()) {
        menu->OpenSkipMission(m_MissionToSkip);
        menu->SkipMission();
    }
}

void MissionsUI::SkipMissionFromVideoAd() {
    if (SoundManager* s = SoundManager::Instance) s->PlayBuySound();
    ShowWaiting(false);
    SetNewMission(m_MissionToSkip);
}

void MissionsUI::SetNewMission(int _ID) {
    // A slot with no object on this board leaves the missions untouched. That includes -1, the
    // value m_MissionToSkip has before a skip is chosen.
    if (!SlotObject(_ID)) return;
    MissionsController::Instance()->SetNewMission(_ID);
    GameObject* root = SlotObject(_ID);
    GameObject* face = ChildAt(root, 0);
    Show(face, true);
    Show(ChildAt(root, 1), false);
    if (!m_IsPauseMenu) Show(ChildAt(face, 7), true);
}

void MissionsUI::ShowMissions() {
    Click();
}

void MissionsUI::Update() {
    // The countdowns follow the controller's clock, tick for tick.
    if (const MissionsController* c = MissionsController::instance; c && c->m_Time != m_ShownTime)
        CheckBonusTime();
    if (!m_IsPauseMenu) PointerDown();
}

void MissionsUI::PointerDown() {
    // The mouse button going down, or else a first touch beginning.
    std::optional<engine::Vector3> at;
    if (input::Input::GetMouseButtonDown(0)) {
        at = input::Input::MousePosition();
    } else if (input::Input::TouchCount() > 0 &&
               input::Input::GetTouch(0).phase == input::TouchPhase::Began) {
        const engine::Vector2 touch = input::Input::GetTouch(0).position;
        at = engine::Vector3{touch.x, touch.y, 0};
    }
    // The interface test keeps a press on a menu element from also reaching a card behind it.
    if (!at || GameProps::IsOverUI()) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(*at), &hit) || !hit.collider) return;
    GameObject& go = hit.collider->gameObject();
    int slot = -1;
    const std::string& name = go.Name();
    // The collider's whole name must be the slot number: "2" gives slot 2, while "2a", "-1" and
    // "3" are refused. The name selects the slot and the tag selects the action, so the claim and
    // skip colliders of one card can share a name.
    const auto parsed = std::from_chars(name.data(), name.data() + name.size(), slot);
    if (parsed.ec != std::errc{} || parsed.ptr != name.data() + name.size() || slot < 0 ||
        slot >= kSlotCount)
        return;
    if (go.CompareTag(kClaimTag)) {
        TakeReward(slot);
    } else if (go.CompareTag(kSkipTag)) {
        Click();
        // Kept because the video's outcome arrives later through SkipMissionFromVideoAd, which
        // takes no slot argument.
        m_MissionToSkip = slot;
        if (MainMenuController* menu = engine::Object::FindObjectOfType<MainMenuController>())
            menu->OpenSkipMission(slot);
    }
}
