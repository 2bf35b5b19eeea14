/*
 * Clones a template row under the content panel and fills it with one item's data. The populate
 * methods go through AddRow, which makes the row, puts it in the next grid cell and stretches the
 * content; they then hand the values to a component on the row or write them into its children.
 * m_Rows is the shared state: it gives the next cell and the content's height, so it has to stay
 * in step with the rows under the content.
 */
#include "menus/CreateScrollList.h"

#include <algorithm>
#include <utility>

#include "core/ItemContainer.h"
#include "menus/Flag.h"
#include "menus/GearButton.h"
#include "menus/MonthlyPlayerRow.h"
#include "menus/RoomListRow.h"
#include "menus/ShopRows.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {

// The dynamic_cast also finds a component whose class derives from T. Destroyed components still
// in the list are passed over, and a null row gives null, so AddRow's result can be passed
// straight in.
template <class T>
T* FindOn(engine::GameObject* row) {
    if (!row) return nullptr;
    for (auto& c : row->Components())
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace

void CreateScrollList::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_SampleButton);
    map.Remap(m_ContentPanel);
}

engine::GameObject* CreateScrollList::AddRow() {
    engine::GameObject* sample = m_SampleButton.Get();
    engine::GameObject* content = m_ContentPanel.Get();
    if (!sample || !content) {
        engine::Log::Warning("CreateScrollList on " + gameObject().Name() +
                             ": no row template or content");
        return nullptr;
    }
    engine::GameObject* row = engine::Object::Instantiate(*sample, &content->transform());
    row->transform().SetLocalScale({1, 1, 1});
    row->SetActive(true);

    // Placed like a grid layout would: left to right, then down; the content grows.
    auto* rowRect = row->GetComponent<ui::RectTransform>();
    auto* contentRect = content->GetComponent<ui::RectTransform>();
    // The index is the count before this row, so the first row gets 0. It goes up even when a
    // RectTransform is missing and no placing is done.
    const int index = m_Rows++;
    if (rowRect && contentRect) {
        const int columns = std::max(1, m_Columns);
        const engine::Vector2 cell = rowRect->sizeDelta;
        // Anchors and pivot at the top left corner make the offsets below count from there, with y
        // negative going down.
        rowRect->anchorMin = rowRect->anchorMax = {0, 1};
        rowRect->pivot = {0, 1};
        const int col = index % columns, line = index / columns;
        rowRect->SetAnchoredPosition({m_Spacing.x + col * (cell.x + m_Spacing.x),
                                      -(m_Spacing.y + line * (cell.y + m_Spacing.y))});
        // Rounds up, so a part-filled line counts: 5 rows in 3 columns give (5 + 2) / 3 = 2 lines.
        const int lines = (m_Rows + columns - 1) / columns;
        contentRect->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Vertical,
                                               m_Spacing.y + lines * (cell.y + m_Spacing.y));
    }
    return row;
}

void CreateScrollList::Clear() {
    if (engine::GameObject* content = m_ContentPanel.Get())
        for (engine::Transform* child : content->transform().Children())
            engine::Object::Destroy(&child->gameObject());
    // Destroyed rows linger until the end of the frame, but the count restarts at once, so rows
    // added right after Clear begin at the first cell.
    m_Rows = 0;
    if (engine::GameObject* content = m_ContentPanel.Get())
        if (auto* rt = content->GetComponent<ui::RectTransform>())
            rt->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Vertical, 0);
}

void CreateScrollList::PopulateList(int _MaxPlayer, int _PlayerCount, std::string _ServerName,
                                    std::string _MapName, int _GameType) {
    engine::GameObject* row = AddRow();
    if (RoomListRow* r = FindOn<RoomListRow>(row))
        r->Init(_MaxPlayer, _PlayerCount, _ServerName, _MapName, _GameType);
}

void CreateScrollList::PopulateList(int _Rank, int _Points, std::string _PlayerName,
                                    bool _IsCurretPlayer) {
    engine::GameObject* row = AddRow();
    if (auto* r = row ? row->GetComponent<MonthlyPlayerRow>() : nullptr)
        r->Init(_Rank, _Points, _PlayerName, _IsCurretPlayer);
}

void CreateScrollList::PopulateGearList(const std::string& _Sprite, int _Price, std::string _Name,
                                        MoneyType _MType, int _ID, bool _IsEquiped,
                                        bool _IsBought) {
    engine::GameObject* row = AddRow();
    if (!row) return;
    engine::Transform& t = row->transform();
    engine::Vector3 p = t.LocalPosition();
    t.SetLocalPosition({p.x, p.y, 0});
    if (auto* gear = row->GetComponent<GearButton>())
        gear->Init(_ID);
    else
        row->SetName(std::to_string(_ID));
    auto childOf = [&t](int i) -> engine::GameObject* {
        engine::Transform* c = t.GetChild(i);
        return c ? &c->gameObject() : nullptr;
    };
    if (engine::GameObject* c = childOf(0))
        if (auto* text = c->GetComponent<ui::Text>()) text->text = _Name;
    if (engine::GameObject* c = childOf(1))
        if (auto* image = c->GetComponent<ui::Image>()) image->sprite = _Sprite;
    ShopRows* shop = ShopRows::Find();
    auto* back = row->GetComponent<ui::Image>();
    if (_IsBought && shop && back) back->color = shop->BoughtButtonColor();
    // Comes after the bought colour on purpose: an equipped item's colour replaces it.
    if (_IsEquiped) {
        if (engine::GameObject* mark = childOf(3)) mark->SetActive(true);
        if (shop && back) back->color = shop->SelectedButtonColor();
    }
    if (engine::GameObject* c = childOf(2)) c->SetActive(false);
}

void CreateScrollList::PopulateFlagList() {
    ItemContainer* items = ItemContainer::m_Instance;
    if (!items) return;
    const int count = static_cast<int>(items->m_FlagTexturs.size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* row = AddRow();
        if (auto* f = row ? row->GetComponent<Flag>() : nullptr) f->Init(i);
    }
}
