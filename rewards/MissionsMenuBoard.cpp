#include "rewards/MissionsMenuBoard.h"

#include <string>

#include "core/UiLayout.h"
#include "platform/physics/colliders.h"
#include "platform/ui/graphic.h"
#include "rewards/MissionsUI.h"

namespace rewards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Metres in the camera's view: at this depth the screen is three metres high.
// Nearer the camera is smaller z: the face and controls sit in front of the card.
constexpr float kDepth = 2.6f;
constexpr Vector2 kCard{0.88f, 0.49f};
constexpr float kPitch = 0.52f;
constexpr float kMargin = 0.035f;
constexpr float kBarWidth = kCard.x - 2 * kMargin - 0.23f;
constexpr float kLine = 0.072f;  // a text line: about 17 pixels at 720 lines

const Color kCardColor{0.16f, 0.18f, 0.24f, 1};
const Color kTrack{0.28f, 0.30f, 0.37f, 1};
const Color kGem{0.45f, 0.78f, 0.98f, 1};
const Color kCoin{1.0f, 0.78f, 0.22f, 1};
const Color kMuted{0.66f, 0.69f, 0.76f, 1};
const Color kDone{0.20f, 0.62f, 0.32f, 1};
const Color kSkip{0.34f, 0.37f, 0.45f, 1};

GameObject* Child(GameObject* parent, const std::string& name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(at);
    return go;
}

engine::Renderer* Slab(GameObject* go, Vector2 size, Color c, float thick = 0.01f) {
    auto* r = go->AddComponent<engine::Renderer>();
    r->shape = engine::MeshShape::Box;
    r->size = {size.x, size.y, thick};
    r->material().color = c;
    return r;
}

ui::TextMesh* Words(GameObject* go, const std::string& text, float line, Color c,
                    ui::TextAnchor anchor, ui::TextAlignment alignment = ui::TextAlignment::Left) {
    auto* t = go->AddComponent<ui::TextMesh>();
    t->text = text;
    // Ten points at a tenth of a unit each: a line of `line` metres.
    t->fontSize = 10;
    t->characterSize = line;
    t->color = c;
    t->anchor = anchor;
    t->alignment = alignment;
    return t;
}

// A pressable slab in front of the card: its object is named after the slot and tagged.
GameObject* Control(GameObject* face, int slot, const char* tag, const char* caption, Color c,
                    Vector3 at) {
    constexpr Vector2 kSize{0.26f, 0.1f};
    GameObject* go = Child(face, std::to_string(slot), at);
    go->SetTag(tag);
    Slab(go, kSize, c, 0.02f);
    go->AddComponent<engine::BoxCollider>()->SetSize({kSize.x, kSize.y, 0.04f});
    Words(Child(go, "Caption", {0, 0, -0.02f}), caption, kLine, uilayout::kLight,
          ui::TextAnchor::MiddleCenter, ui::TextAlignment::Center);
    return go;
}

// The mission face: 0 bar (0 progress text, 1 fill), 1 description, 2 coin, 3 gem, 4 reward,
// 5 claim, 6 the done mark, 7 skip; then the countdown face.
GameObject* Card(GameObject* column, MissionsUI* board, int slot) {
    const float left = -kCard.x / 2 + kMargin, top = kCard.y / 2 - kMargin;
    const float bottom = -kCard.y / 2 + kMargin + 0.05f;
    GameObject* root = Child(column, "Mission" + std::to_string(slot), {0, -kPitch * slot, 0});
    Slab(root, kCard, kCardColor);

    GameObject* face = Child(root, "Face", {0, 0, -0.01f});
    GameObject* bar = Child(face, "Progress", {left + kBarWidth / 2, -0.035f, 0});
    Slab(bar, {kBarWidth, 0.035f}, kTrack)->material().SetFloat("_Cutoff", 1);
    Words(Child(bar, "Count", {kBarWidth / 2 + 0.02f, 0, 0}), "", kLine, kMuted,
          ui::TextAnchor::MiddleLeft);
    GameObject* fill = Child(bar, "Fill", {0, 0, -0.006f});
    Slab(fill, {kBarWidth, 0.035f}, uilayout::kAccent);
    fill->SetActive(false);
    // A little smaller, so three lines (a long first line wraps) still clear the bar.
    Words(Child(face, "Description", {left, top, 0}), "", kLine * 0.88f, uilayout::kLight,
          ui::TextAnchor::UpperLeft)
        ->wrapWidth = kCard.x - 2 * kMargin;
    // The coin a disc, the gem a turned square.
    GameObject* coin = Child(face, "Coin", {left + 0.03f, bottom, -0.01f});
    auto* disc = coin->AddComponent<engine::Renderer>();
    disc->shape = engine::MeshShape::Cylinder;
    disc->size = {0.06f, 0.01f, 0.06f};
    disc->material().color = kCoin;
    coin->transform().SetLocalEulerAngles({90, 0, 0});
    GameObject* gem = Child(face, "Gem", {left + 0.03f, bottom, -0.01f});
    Slab(gem, {0.045f, 0.045f}, kGem);
    gem->transform().SetLocalEulerAngles({0, 0, 45});
    gem->SetActive(false);
    Words(Child(face, "Reward", {left + 0.08f, bottom, -0.01f}), "", kLine * 1.2f, kCoin,
          ui::TextAnchor::MiddleLeft);
    const Vector3 button{kCard.x / 2 - kMargin - 0.13f, bottom, -0.01f};
    Control(face, slot, MissionsUI::kClaimTag, "CLAIM", kDone, button)->SetActive(false);
    GameObject* done = Child(face, "Done", {0.02f, bottom, -0.01f});
    Words(done, "DONE", kLine, kDone, ui::TextAnchor::MiddleCenter, ui::TextAlignment::Center);
    done->SetActive(false);
    Control(face, slot, MissionsUI::kSkipTag, "SKIP", kSkip, button);

    GameObject* countdown = Child(root, "Countdown", {0, 0, -0.01f});
    Words(countdown, "", kLine * 1.2f, uilayout::kLight, ui::TextAnchor::MiddleCenter,
          ui::TextAlignment::Center);
    countdown->SetActive(false);
    board->m_Missions[static_cast<std::size_t>(slot)] = root;
    return root;
}

}  // namespace

MissionsUI* BuildMenuMissionBoard(GameObject* camera, GameObject* waiting) {
    // Right of the figure, under the top bar, clear of the menu's buttons.
    GameObject* column = Child(camera, "Missions", {0.675f, 0.78f, kDepth});
    auto* board = column->AddComponent<MissionsUI>();
    board->m_IsPauseMenu = false;
    board->m_CoinColor = kCoin;
    board->m_GemColor = kGem;
    board->m_Waiting = waiting;
    Words(Child(column, "Title", {-kCard.x / 2, kCard.y / 2 + 0.03f, 0}), "CONTRACTS", kLine * 1.1f,
          uilayout::kAccent, ui::TextAnchor::LowerLeft);
    for (int i = 0; i < MissionsUI::kSlotCount; ++i) Card(column, board, i);
    return board;
}

}  // namespace rewards
