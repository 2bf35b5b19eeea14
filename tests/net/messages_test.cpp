// Every message kind has its row in the wire table, and each typed view reads the fields
// its row lays out.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/net/messages.h"

using namespace net;

namespace {

TEST(Messages, EveryKindHasATableRowOfItsDirection) {
    size_t kinds = 0;
    // Walks the kinds by number, so each run must have no gaps from its first kind to its last
    // constant. A kind added past that constant without moving it is not visited here.
    auto check = [&](int first, MsgKind last, Direction dir) {
        for (int v = first; v <= int(last); ++v, ++kinds) {
            const KindDef* k = FindKind(MsgKind(v));
            ASSERT_NE(k, nullptr) << "kind " << v << " has no row";
            EXPECT_EQ(k->dir, dir) << k->name;
        }
    };
    check(int(MsgKind::Hello), kLastToServerKind, Direction::ToServer);
    check(int(MsgKind::Welcome), kLastToClientKind, Direction::ToClient);
    // The loops prove that each kind has a row. Equal totals prove the reverse, since a surplus
    // row would make the table larger than the two runs together.
    EXPECT_EQ(KindTable().size(), kinds) << "a row whose kind lies outside both runs";
}

template <class View>
void ExpectViewMatchesItsRow() {
    // Looks the row up by the view's own kind. A field added to the row or to the view alone makes
    // the counts differ and fails here.
    const KindDef* k = FindKind(View::kKind);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->fields.size(), View::kFields) << k->name;
}

// The tuple pointer only carries the list of view types for deduction. It is null and never read,
// so no view has to be constructed.
template <class... Views>
void ExpectViewsMatch(std::tuple<Views...>*) {
    (ExpectViewMatchesItsRow<Views>(), ...);
}

TEST(Messages, EachViewHasTheFieldCountOfItsRow) {
    using AllViews =
        std::tuple<msg::Hello, msg::TimeRequest, msg::JoinOrCreate, msg::SetRoomProps,
                   msg::SetPlayerProps, msg::SetRoomFlags, msg::SetNickname, msg::Rpc,
                   msg::Instantiate, msg::Destroy, msg::DestroyPlayerObjects, msg::LoadLevel,
                   msg::Stream, msg::Welcome, msg::Refused, msg::Dropped, msg::TimeReply,
                   msg::Joined, msg::JoinFailed, msg::PlayerJoined, msg::PlayerLeft,
                   msg::MasterChanged, msg::RoomProps, msg::PlayerProps, msg::PropsRejected,
                   msg::RoomFlags, msg::NicknameChanged, msg::RpcEvent, msg::InstantiateEvent,
                   msg::DestroyEvent, msg::SceneChanged, msg::StreamEvent>;
    // The list above is written by hand, so a new view is checked only once it is added there.
    ExpectViewsMatch(static_cast<AllViews*>(nullptr));

    // In these two messages the last field is a list of records. The size of one record is kept in
    // that field's sub-count, which the check on whole rows does not cover.
    EXPECT_EQ(FindKind(MsgKind::RoomList)->fields.back().subCount, msg::RoomEntry::kFields);
    EXPECT_EQ(FindKind(MsgKind::Joined)->fields.back().subCount, msg::PlayerEntry::kFields);
}

TEST(Messages, AViewReadsTheFieldsItNames) {
    // Fields are matched by position, so neighbours differ where they could be confused: actor
    // 1002 against master 1001, room "Room" against scene "Rust", open 1 against visible 0.
    const Message joined = Msg(MsgKind::Joined,
                               {I(1), I(1002), I(2), std::string("Room"), I(8), I(1), I(0),
                                std::string("Rust"), I(1001), Hashtable{{"MN", Value("Rust")}}},
                               {Record{I(1002), std::string("Ann"), Hashtable{}}});
    // Going through encode and decode means the views read what came off the wire, not the message
    // as it was built.
    const DecodeResult back = Decode(Encode(joined), Direction::ToClient);
    ASSERT_TRUE(back.msg) << DecodeErrorName(back.error);
    const msg::Joined view{*back.msg};
    EXPECT_TRUE(view.created());
    EXPECT_EQ(view.actor(), 1002);
    EXPECT_EQ(view.slot(), 2);
    EXPECT_EQ(view.name(), "Room");
    EXPECT_EQ(view.maxPlayers(), 8);
    EXPECT_TRUE(view.open());
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(view.scene(), "Rust");
    EXPECT_EQ(view.master(), 1001);
    EXPECT_EQ(view.props().GetAs<std::string>("MN"), "Rust");
    // The player is not one of the message's own fields but its first record, read through a view
    // of its own.
    const msg::PlayerEntry player{back.msg->records.at(0)};
    EXPECT_EQ(player.actor(), 1002);
    EXPECT_EQ(player.nickname(), "Ann");
}

}  // namespace
