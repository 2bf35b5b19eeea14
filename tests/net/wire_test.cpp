// The wire format: round trips, limits, and a strict decoder that refuses what it cannot read.
#include <gtest/gtest.h>

#include <random>

#include "harness.h"
#include "platform/net/wire.h"

using namespace net;

namespace {

// Checks the wire codec from both sides and then inside a running server. Encode and Decode are
// run against each other with messages built from KindTable, so a kind added there is covered
// without a new test. Hand-made and random bytes then go to Decode alone, where a refusal is an
// empty msg with an error code, while Encode refuses by returning no bytes. The last test sends
// raw junk from harness peers and matches each lost connection with a line in the server log.
TEST(Wire, EveryKindInTheTableRoundTrips) {
    // One message per kind, with fields made from the table itself.
    for (const KindDef& k : KindTable()) {
        Message m;
        m.kind = k.kind;
        for (const FieldDef& f : k.fields) {
            // Gives one sample value per field type. The unsigned samples have their top bit set
            // (200, 60000 and 4000000000), so a decoder that read them as signed would return
            // negative numbers and fail the comparison of m.f.
            auto make = [](const FieldDef& s) -> Field {
                switch (s.type) {
                    case FieldType::U8:
                        return int64_t(200);
                    case FieldType::U16:
                        return int64_t(60000);
                    case FieldType::I32:
                        return int64_t(-7);
                    case FieldType::U32:
                        return int64_t(4000000000);
                    case FieldType::F64:
                        return 1.25;
                    case FieldType::Text:
                        return std::string("abc");
                    case FieldType::Vec3:
                        return Vector3(1, 2, 3);
                    case FieldType::Quat:
                        return Quaternion(0, 1, 0, 0);
                    case FieldType::Values:
                        return ValueList{Value(int16_t(-1)), Value("x")};
                    case FieldType::Table:
                        return Hashtable{{"MN", Value("Oasis")}, {"RL", Value(-1.0f)}};
                    case FieldType::Texts:
                        return std::vector<std::string>{"MN", "MD"};
                    case FieldType::Records:
                        break;
                }
                return int64_t(0);
            };
            // Records live in m.records and not in m.f, so they are built here from the
            // sub-fields. Two copies make the decoder read a repeated group and not just a single
            // one.
            if (f.type == FieldType::Records) {
                Record r;
                for (size_t i = 0; i < f.subCount; ++i) r.push_back(make(f.sub[i]));
                m.records = {r, r};
            } else {
                m.f.push_back(make(f));
            }
        }
        auto bytes = Encode(m);
        ASSERT_FALSE(bytes.empty()) << k.name;
        auto back = Decode(bytes, k.dir);
        ASSERT_TRUE(back.msg) << k.name << ": " << back.detail;
        EXPECT_EQ(back.msg->f, m.f) << k.name;
        EXPECT_EQ(back.msg->records.size(), m.records.size()) << k.name;
        // Comparing the bytes again covers what is inside the records, since the line above
        // compares only their number.
        EXPECT_EQ(Encode(*back.msg), bytes) << k.name;
    }
}

TEST(Wire, ValuesKeepTheirExactType) {
    // Same number, different types: never equal, never converted.
    EXPECT_NE(Value(int32_t(1)), Value(uint8_t(1)));
    EXPECT_NE(Value(1.0f), Value(1.0));
    // 65 and 66 are the character codes of A and B, so the contents match and only the type
    // differs.
    EXPECT_NE(Value("AB"), Value(ByteArray{65, 66}));
    EXPECT_EQ(Value(Vector3(1, 2, 3)), Value(Vector3(1, 2, 3)));
    // 3.0000005f is two float steps above 3, so this holds only if vectors compare exactly, with
    // no tolerance.
    EXPECT_NE(Value(Vector3(1, 2, 3)), Value(Vector3(1, 2, 3.0000005f)));
    Hashtable t{{"RS", Value(int32_t(2))}};
    EXPECT_EQ(t.GetAs<int32_t>("RS"), 2);
    EXPECT_FALSE(t.GetAs<float>("RS").has_value()) << "a typed read of another type fails";
}

struct BadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    DecodeError error;
};

// Several cases start from one valid Rpc message and damage it in a single place, so the expected
// error can only come from that damage.
TEST(Wire, StrictDecoderRefusesWithACodedReason) {
    auto rpc =
        Encode(Msg(MsgKind::Rpc, {I(5), std::string("Go"), I(0), ValueList{Value(int32_t(1))}}));
    // The message ends with the four bytes of an int32. Dropping one cuts that value short.
    auto truncated = rpc;
    truncated.pop_back();
    auto trailing = rpc;
    trailing.push_back(0);
    auto badTag = rpc;
    // The only argument is encoded last, as a tag and four bytes of int32, which puts the tag
    // fifth from the end.
    badTag[badTag.size() - 5] = 0xEE;  // the value's type tag
    // The length 255 is written low byte first and all 255 characters follow, so the text is
    // complete and only its limit can refuse it.
    std::vector<uint8_t> longText = {uint8_t(MsgKind::SetNickname), 0xFF, 0x00};
    longText.resize(3 + 255, 'a');
    // The last byte is the bool. Everything before it has to parse, or the decoder would stop
    // earlier with another error.
    std::vector<uint8_t> badBool = {uint8_t(MsgKind::Rpc), 5, 0, 1, 0, 'G', 0, 1, 0, 2};
    std::vector<uint8_t> dupKey = Encode(Msg(MsgKind::SetRoomProps, {Hashtable{}, Hashtable{}}));
    // Written by hand: a count of 2, key k with the value 1, key k again with the value 2, then a
    // count of 0 for the second table.
    dupKey = {uint8_t(MsgKind::SetRoomProps),
              2,
              0,
              1,
              0,
              'k',
              3,
              1,
              0,
              0,
              0,
              1,
              0,
              'k',
              3,
              2,
              0,
              0,
              0,
              0,
              0};
    // The oversized case begins with a kind the server accepts, so TooLarge must be decided from
    // the length before the body is read.
    std::vector<BadCase> cases = {
        {"empty", {}, DecodeError::Empty},
        {"unknown kind", {0xEE}, DecodeError::UnknownKind},
        {"server kind sent to the server",
         {uint8_t(MsgKind::Welcome), 0, 0, 0, 0, 0, 0, 0, 0},
         DecodeError::WrongDirection},
        {"truncated", truncated, DecodeError::Truncated},
        {"trailing bytes", trailing, DecodeError::TrailingBytes},
        {"bad value tag", badTag, DecodeError::BadValueTag},
        {"name over its limit", longText, DecodeError::OverLimit},
        {"bool not 0 or 1", badBool, DecodeError::BadField},
        {"key twice", dupKey, DecodeError::BadField},
        {"too large", std::vector<uint8_t>(20000, uint8_t(MsgKind::JoinLobby)),
         DecodeError::TooLarge},
    };
    for (const auto& c : cases) {
        auto r = Decode(c.bytes, Direction::ToServer);
        EXPECT_FALSE(r.msg) << c.what;
        EXPECT_EQ(r.error, c.error)
            << c.what << ": " << DecodeErrorName(r.error) << " " << r.detail;
    }
}

TEST(Wire, EncoderRefusesWhatTheTableDoesNotAllow) {
    // 70000 is above 65535. Cut to 16 bits it would go out as 4464, a different id, so the encoder
    // has to refuse it.
    EXPECT_TRUE(Encode(Msg(MsgKind::Destroy, {I(70000)})).empty()) << "over a u16";
    EXPECT_TRUE(Encode(Msg(MsgKind::Destroy, {std::string("x")})).empty()) << "wrong field type";
    EXPECT_TRUE(Encode(Msg(MsgKind::Destroy, {})).empty()) << "missing field";
    EXPECT_TRUE(Encode(Msg(MsgKind::SetNickname, {std::string(65, 'n')})).empty());
    ValueList many(33, Value(true));
    EXPECT_TRUE(Encode(Msg(MsgKind::Rpc, {I(1), std::string("x"), I(0), many})).empty());
}

TEST(Wire, RandomAndTruncatedInputNeverCrashesTheDecoder) {
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    auto good =
        Encode(Msg(MsgKind::JoinOrCreate, {std::string("Room"), I(10),
                                           Hashtable{{"MN", Value("Oasis")}, {"ST", Value(-1.0)}},
                                           std::vector<std::string>{"MN"}}));
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> b;
        if (i % 2 == 0) {
            b.resize(rng() % 64);
            for (auto& x : b) x = uint8_t(rng());
            if (!b.empty()) b[0] = uint8_t(1 + rng() % 15);  // mostly real kinds
        } else {
            b = good;
            // The new size is at most good.size() - 1, so this is always a cut message. About half
            // of them also get one byte overwritten.
            b.resize(rng() % good.size());
            if (!b.empty() && rng() % 2) b[rng() % b.size()] = uint8_t(rng());
        }
        auto r = Decode(b, Direction::ToServer);
        if (!r.msg) {
            ++refused;
            EXPECT_NE(r.error, DecodeError::None);
        }
        // The client's side of the table is held to the same rules.
        if (!b.empty()) b[0] = uint8_t(64 + rng() % 21);
        auto c = Decode(b, Direction::ToClient);
        if (!c.msg) {
            EXPECT_NE(c.error, DecodeError::None);
        }
    }
    // This is a floor and not an exact count, because random bytes may happen to form a legal
    // message.
    EXPECT_GT(refused, 15000);
}

// Each of 300 peers enters the keeper's room and sends one junk message that bypasses the encoder.
// The keeper and a late arrival then show that the drops did not harm the room.
TEST(Wire, MalformedMessagesDropTheirPeerWithALoggedReason) {
    std::mt19937 rng(99);
    nettest::Harness h(false);
    auto& keeper = h.Peer("Keeper");
    ASSERT_TRUE(h.Enter(keeper, "R"));
    int drops = 0;
    for (int i = 0; i < 300; ++i) {
        auto& p = h.Peer("F" + std::to_string(i));
        ASSERT_TRUE(h.Enter(p, "R"));
        std::vector<uint8_t> junk(1 + rng() % 40);
        for (auto& x : junk) x = uint8_t(rng());
        junk[0] = uint8_t(1 + rng() % 15);
        p.Net().SendRawForTest(junk, Channel::Reliable);
        p.Pump();
        h.Step();
        // Read before the Disconnect below, so what is counted comes from the junk and not from
        // the test's own leaving.
        if (p.Count("ConnectionLost") == 1) {
            ++drops;
            EXPECT_EQ(p.Last("ConnectionLost")->cause, int(Cause::MalformedMessage));
        }
        // Junk that happened to decode leaves its peer connected. It leaves here so that such
        // peers do not pile up in the room.
        if (p.Net().State() == ConnectionState::Connected) p.Net().Disconnect();
        p.Pump();
    }
    EXPECT_GT(drops, 200);
    size_t logged = 0;
    for (const auto& l : h.ServerLog()) logged += l.find("dropped:") != std::string::npos;
    // One log line per drop: a silent drop and a drop logged twice both fail here.
    EXPECT_EQ(logged, size_t(drops));
    // The server is still serving the room.
    auto& late = h.Peer("Late");
    ASSERT_TRUE(h.Enter(late, "R"));
    EXPECT_TRUE(keeper.Net().InRoom());
}

}  // namespace
