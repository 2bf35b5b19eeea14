// The list filler and its rows: room rows, leaderboard rows and the flag picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/UiLayout.h"
#include "menus/CreateScrollList.h"
#include "menus/Flag.h"
#include "menus/MonthlyPlayerRow.h"
#include "menus/RoomListRow.h"
#include "platform/engine/engine.h"
#include "platform/store/prefs.h"
#include "tests/support/test_world.h"

namespace {

using engine::GameObject;

// Stands in for a real room row. It is a component, so it is cloned with the template, and a
// RoomListRow, so the list can hand it the values through that interface.
struct RoomRowProbe : engine::Component, RoomListRow {
    ENGINE_COPYABLE(RoomRowProbe)
    std::vector<std::string> got;
    // Numbers are kept as text so that one vector comparison covers all five values and their
    // order. Swapping the player limit and the player count would give "3", "10" instead of "10",
    // "3".
    void Init(int _MaxPlayer, int _PlayerCount, const std::string& _ServerName,
              const std::string& _MapName, int _GameType) override {
        got = {std::to_string(_MaxPlayer), std::to_string(_PlayerCount), _ServerName, _MapName,
               std::to_string(_GameType)};
    }
};

class ScrollListTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetScreenSize(1280, 720);
        canvas = uilayout::MakeCanvas("Canvas");
        GameObject* view = uilayout::Box("View", canvas, {0, 0}, {600, 400});
        content = uilayout::UiObject("Content", view);
        auto& rt = uilayout::Rect(content);
        // The content is stretched across the width and hangs from the top edge of the view with
        // no height of its own. With the pivot at the top as well, added rows make it grow
        // downwards.
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        rt.sizeDelta = {0, 0};
        list = view->AddComponent<CreateScrollList>();
        list->m_ContentPanel = content;
    }
    // A template under the canvas, kept inactive as scene templates are.
    GameObject* Template(const std::string& name) {
        GameObject* t = uilayout::Box(name, canvas, {0, 0}, {580, 50});
        t->SetActive(false);
        // The list clones whatever template was set last, so each test sets its own before
        // filling.
        list->m_SampleButton = t;
        return t;
    }
    // Rows are found by child position, which is the order in which they were added.
    GameObject* Row(int i) const { return &content->transform().GetChild(i)->gameObject(); }

    TestWorld world;
    GameObject* canvas = nullptr;
    GameObject* content = nullptr;
    CreateScrollList* list = nullptr;
};

TEST_F(ScrollListTest, ARoomRowGetsTheFiveValuesInOrder) {
    Template("RoomRow")->AddComponent<RoomRowProbe>();
    list->PopulateList(10, 3, "Room <b>1</b>", "Italy", 2);
    list->PopulateList(8, 8, "Full", "Port", 0);
    ASSERT_EQ(content->transform().ChildCount(), 2);
    const std::vector<std::string> first = {"10", "3", "Room <b>1</b>", "Italy", "2"};
    EXPECT_EQ(Row(0)->GetComponent<RoomRowProbe>()->got, first);
    EXPECT_EQ(Row(1)->GetComponent<RoomRowProbe>()->got[2], "Full");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Row(i)->ActiveInHierarchy());
        // A clone placed under a scaled canvas must keep a local scale of 1, or it would be drawn
        // larger or smaller than its template.
        EXPECT_EQ(Row(i)->transform().LocalScale().x, 1);
    }
    // One under the other, and the content tall enough to scroll over both.
    auto* a = Row(0)->GetComponent<ui::RectTransform>();
    auto* b = Row(1)->GetComponent<ui::RectTransform>();
    // Screen y grows upwards and a row is 50 high, so the second centre has to lie more than 49
    // below the first. The slack of 1 allows for rounding.
    EXPECT_LT(b->ScreenCenter().y + 50, a->ScreenCenter().y + 1);
    // Two rows of 50 need at least 100, otherwise the second could not be scrolled fully into
    // view.
    EXPECT_GE(uilayout::Rect(content).rect().height, 100);
}

TEST_F(ScrollListTest, TheCurrentPlayersLeaderboardRowIsYellowInAllThreeTexts) {
    GameObject* t = Template("LeaderRow");
    auto* row = t->AddComponent<MonthlyPlayerRow>();
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
    ui::Text* texts[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = uilayout::Label("T" + std::to_string(i), t, "", 20, {0, 0}, {100, 40}, grey);
        // Switched on in the template on purpose, so finding it off in a filled row proves that
        // the row turned it off itself.
        texts[i]->richText = true;
    }
    row->m_PlayerName = texts[0];
    row->m_Rank = texts[1];
    row->m_Points = texts[2];

    // This overload takes rank, points, name and whether the row is the current player's. The rank
    // and points differ in both calls, so a mix-up would show.
    list->PopulateList(1, 900, "<color=red>Ann</color>", false);
    list->PopulateList(7, 120, "Me", true);
    auto* other = Row(0)->GetComponent<MonthlyPlayerRow>();
    auto* mine = Row(1)->GetComponent<MonthlyPlayerRow>();
    EXPECT_EQ(other->m_PlayerName->text, "<color=red>Ann</color>");
    EXPECT_FALSE(other->m_PlayerName->richText);  // shown as typed
    EXPECT_EQ(other->m_Rank->text, "1");
    EXPECT_EQ(other->m_Points->text, "900");
    for (ui::Text* x : {other->m_PlayerName.Get(), other->m_Rank.Get(), other->m_Points.Get()})
        EXPECT_EQ(x->color, grey);
    // The highlight covers all three texts of the own row, while the other row keeps the
    // template's grey.
    for (ui::Text* x : {mine->m_PlayerName.Get(), mine->m_Rank.Get(), mine->m_Points.Get()}) {
        EXPECT_EQ(x->color, MonthlyPlayerRow::kCurrentPlayerColor);
        // The text references have to point into the clone after copying. If they still pointed at
        // the template, each new row would write over the same hidden texts.
        EXPECT_NE(&x->gameObject(), &texts[0]->gameObject());  // the clone's own texts
    }
    EXPECT_EQ(mine->m_Rank->text, "7");
}

TEST_F(ScrollListTest, TheFlagPickerListsEveryFlagAndAPressSavesIt) {
    GameObject* t = Template("FlagRow");
    t->AddComponent<ui::RawImage>();
    t->AddComponent<ui::Button>();
    t->AddComponent<Flag>();
    list->PopulateFlagList();  // no registry yet
    EXPECT_EQ(content->transform().ChildCount(), 0);

    // The registry is created by name, so its template has to be registered first. Its instance is
    // what the flag picker reads.
    ItemContainer::RegisterTemplate();
    engine::Object::Instantiate(ItemContainer::kTemplateName);
    ASSERT_NE(ItemContainer::m_Instance, nullptr);
    const auto& flags = ItemContainer::m_Instance->m_FlagTexturs;
    list->PopulateFlagList();
    ASSERT_EQ(content->transform().ChildCount(), static_cast<int>(flags.size()));
    // First, a middle and last flag. A row's name is its flag's index, which ties the row to the
    // texture at the same position.
    for (int i : {0, 5, static_cast<int>(flags.size()) - 1}) {
        EXPECT_EQ(Row(i)->Name(), std::to_string(i));
        EXPECT_EQ(Row(i)->GetComponent<ui::RawImage>()->texture, flags[i]);
    }

    // The press writes the flag into the loaded profile, so there has to be one before the button
    // is invoked.
    InventoryController::LoadDefaultPlayer();
    Row(5)->GetComponent<ui::Button>()->onClick.Invoke();
    EXPECT_EQ(InventoryController::m_PlayerData->m_FlagID, 5);
    // Dropping the profile in memory forces Load to read the store, so the 5 can only come from
    // what the press saved.
    InventoryController::m_PlayerData.reset();
    InventoryController::Load();
    EXPECT_EQ(InventoryController::m_PlayerData->m_FlagID, 5);  // saved at once
}

}  // namespace
