#pragma once
// Fills a scroll view with rows cloned from a row template. Rows are only added; emptying
// a list is its owner's business (Clear is there for it).
#include <string>

#include "core/MoneyType.h"
#include "platform/engine/engine.h"

class CreateScrollList : public engine::Component {
public:
    ENGINE_COPYABLE(CreateScrollList)
    // The row template; it may stay inactive in the scene, the rows are shown.
    engine::Ref<engine::GameObject> m_SampleButton;
    // The scroll view's content: every row becomes its child. It grows down from its top
    // edge as rows come, m_Columns rows abreast, so the view can scroll over all of them.
    engine::Ref<engine::GameObject> m_ContentPanel;
    int m_Columns = 1;
    engine::Vector2 m_Spacing{8, 8};

    // One room row, through the row's RoomListRow::Init with the same values.
    void PopulateList(int _MaxPlayer, int _PlayerCount, std::string _ServerName,
                      std::string _MapName, int _GameType);
    // One leaderboard row, through MonthlyPlayerRow::Init.
    void PopulateList(int _Rank, int _Points, std::string _PlayerName, bool _IsCurretPlayer);
    // One gear or skin row of the shop, named by its id, with its name and picture; the
    // shop's bought colour, then its selected colour with the equipped mark (child 3) for
    // the equipped item. Price and currency are not shown.
    void PopulateGearList(const std::string& _Sprite, int _Price, std::string _Name,
                          MoneyType _MType, int _ID, bool _IsEquiped, bool _IsBought);
    // One Flag row for every flag texture of the asset registry, each with its index;
    // nothing while the registry is missing.
    void PopulateFlagList();

    // A new row: the template cloned under the content, scale 1, shown and placed. Null
    // without a template or content.
    engine::GameObject* AddRow();
    // Removes every row (at the end of the frame) and shrinks the content back.
    void Clear();
    int RowCount() const { return m_Rows; }

    void RemapReferences(const engine::CloneMap& map) override;

private:
    int m_Rows = 0;
};
