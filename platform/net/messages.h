/*
 * Gives decoded messages and records named, typed getters without copying them: each struct holds
 * a reference, and a getter picks one field by its position. Strings, tables and lists come back
 * as references, so the message or record must outlive both the view and whatever was taken from
 * it. Integers are held as int64_t and narrowed by a cast where the getter returns a smaller type,
 * which changes a number that does not fit without any error. The indexes mirror the wire layout,
 * so a change to a row means changing its getters and kFields together.
 */
#pragma once
// Typed views of decoded messages: one per kind that is read by field, naming the fields
// of its row in the wire table (wire.cpp) in order. Decode has checked a message against
// that row, so a view's reads cannot fail on type or count; kFields lets a test hold each
// view to its row.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/wire.h"

namespace net::msg {

// --- client to server --------------------------------------------------------------------

struct Hello {
    static constexpr MsgKind kKind = MsgKind::Hello;
    static constexpr size_t kFields = 3;
    const Message& m;
    // Stays int64_t, so a comparison sees the number exactly as it was sent; a cast to int would
    // let 4294967297 pass for 1.
    int64_t protocol() const { return m.I(0); }
    const std::string& version() const { return m.S(1); }
    const std::string& nickname() const { return m.S(2); }
};

struct TimeRequest {
    static constexpr MsgKind kKind = MsgKind::TimeRequest;
    static constexpr size_t kFields = 1;
    const Message& m;
    double sentAt() const { return m.D(0); }
};

struct JoinOrCreate {
    static constexpr MsgKind kKind = MsgKind::JoinOrCreate;
    static constexpr size_t kFields = 4;
    const Message& m;
    const std::string& name() const { return m.S(0); }
    // The cast keeps the low 32 bits, so 4294967298 reads as 2. A limit tested on this result is
    // tested on the narrowed number, not on the one sent.
    int maxPlayers() const { return int(m.I(1)); }
    const Hashtable& props() const { return m.T(2); }
    const std::vector<std::string>& lobbyKeys() const { return m.Ss(3); }
};

struct SetRoomProps {
    static constexpr MsgKind kKind = MsgKind::SetRoomProps;
    static constexpr size_t kFields = 2;
    const Message& m;
    const Hashtable& props() const { return m.T(0); }
    const Hashtable& expected() const { return m.T(1); }  // empty: plain merge
};

struct SetPlayerProps {
    static constexpr MsgKind kKind = MsgKind::SetPlayerProps;
    static constexpr size_t kFields = 3;
    const Message& m;
    int actor() const { return int(m.I(0)); }
    // The actor number comes first here, so the tables sit one index later than in SetRoomProps.
    // Both are Hashtable: swapping the two indexes would still compile and read without an error.
    const Hashtable& props() const { return m.T(1); }
    const Hashtable& expected() const { return m.T(2); }
};

struct SetRoomFlags {
    static constexpr MsgKind kKind = MsgKind::SetRoomFlags;
    static constexpr size_t kFields = 2;
    const Message& m;
    int mask() const { return int(m.I(0)); }  // 1 open, 2 visible
    int values() const { return int(m.I(1)); }
};

struct SetNickname {
    static constexpr MsgKind kKind = MsgKind::SetNickname;
    static constexpr size_t kFields = 1;
    const Message& m;
    const std::string& nickname() const { return m.S(0); }
};

struct Rpc {
    static constexpr MsgKind kKind = MsgKind::Rpc;
    static constexpr size_t kFields = 4;
    const Message& m;
    int view() const { return int(m.I(0)); }
    const std::string& name() const { return m.S(1); }
    // Returned as a plain int, not as RpcTarget, so whoever turns it into the enum must first
    // check that it names a target.
    int target() const { return int(m.I(2)); }
    const ValueList& args() const { return m.V(3); }
};

struct Instantiate {
    static constexpr MsgKind kKind = MsgKind::Instantiate;
    static constexpr size_t kFields = 4;
    const Message& m;
    int view() const { return int(m.I(0)); }
    const std::string& templateName() const { return m.S(1); }
    Vector3 position() const { return m.V3(2); }
    Quaternion rotation() const { return m.Q(3); }
};

struct Destroy {
    static constexpr MsgKind kKind = MsgKind::Destroy;
    static constexpr size_t kFields = 1;
    const Message& m;
    // Narrowed to 16 bits, unlike the int in Instantiate: 65537 reads as 1 and -1 as 65535, so the
    // two getters agree only on ids from 0 to 65535.
    uint16_t view() const { return uint16_t(m.I(0)); }
};

struct DestroyPlayerObjects {
    static constexpr MsgKind kKind = MsgKind::DestroyPlayerObjects;
    static constexpr size_t kFields = 1;
    const Message& m;
    int actor() const { return int(m.I(0)); }
};

struct LoadLevel {
    static constexpr MsgKind kKind = MsgKind::LoadLevel;
    static constexpr size_t kFields = 1;
    const Message& m;
    const std::string& scene() const { return m.S(0); }
};

struct Stream {
    static constexpr MsgKind kKind = MsgKind::Stream;
    // Counts the fields of the wire row, not the getters below, so it stays 3 although only the
    // view id has a getter.
    static constexpr size_t kFields = 3;
    const Message& m;
    uint16_t view() const { return uint16_t(m.I(0)); }
};

// --- server to client --------------------------------------------------------------------

struct Welcome {
    static constexpr MsgKind kKind = MsgKind::Welcome;
    static constexpr size_t kFields = 1;
    const Message& m;
    double serverTime() const { return m.D(0); }
};

// ConnectRefused, Dropped, Refused and JoinFailed all start with their cause.
struct Refused {
    static constexpr MsgKind kKind = MsgKind::Refused;
    static constexpr size_t kFields = 2;
    const Message& m;
    int64_t cause() const { return m.I(0); }
    // The cast does not check that the number names an enumerator, so a switch over the result
    // needs a default branch for kinds it does not know.
    MsgKind refusedKind() const { return MsgKind(m.I(1)); }
};

struct Dropped {
    static constexpr MsgKind kKind = MsgKind::Dropped;
    static constexpr size_t kFields = 2;
    const Message& m;
    int64_t cause() const { return m.I(0); }
    const std::string& detail() const { return m.S(1); }
};

struct TimeReply {
    static constexpr MsgKind kKind = MsgKind::TimeReply;
    static constexpr size_t kFields = 2;
    const Message& m;
    // Two doubles side by side: swapped indexes would compile and read without an error, and only
    // the times worked out from them would be wrong.
    double sentAt() const { return m.D(0); }
    double serverTime() const { return m.D(1); }
};

// One record of RoomList.
struct RoomEntry {
    // A record is a part of a message, so there is no kKind. The getters use std::get on the
    // record's own fields, which throws std::bad_variant_access when a field holds another type:
    // the types must already stand in the order read below.
    static constexpr size_t kFields = 5;
    const Record& r;
    const std::string& name() const { return std::get<std::string>(r[0]); }
    int playerCount() const { return int(std::get<int64_t>(r[1])); }
    int maxPlayers() const { return int(std::get<int64_t>(r[2])); }
    bool open() const { return std::get<int64_t>(r[3]) != 0; }
    const Hashtable& lobbyProps() const { return std::get<Hashtable>(r[4]); }
};

// One player record of Joined.
struct PlayerEntry {
    static constexpr size_t kFields = 3;
    const Record& r;
    int actor() const { return int(std::get<int64_t>(r[0])); }
    const std::string& nickname() const { return std::get<std::string>(r[1]); }
    const Hashtable& props() const { return std::get<Hashtable>(r[2]); }
};

struct Joined {
    static constexpr MsgKind kKind = MsgKind::Joined;
    // One more than the getters use: they stop at index 9, and field 10 has no getter here but
    // still counts towards the row.
    static constexpr size_t kFields = 11;
    const Message& m;
    bool created() const { return m.I(0) != 0; }
    int actor() const { return int(m.I(1)); }
    int slot() const { return int(m.I(2)); }
    const std::string& name() const { return m.S(3); }
    int maxPlayers() const { return int(m.I(4)); }
    bool open() const { return m.I(5) != 0; }
    bool visible() const { return m.I(6) != 0; }
    const std::string& scene() const { return m.S(7); }
    int master() const { return int(m.I(8)); }
    const Hashtable& props() const { return m.T(9); }
};

struct JoinFailed {
    static constexpr MsgKind kKind = MsgKind::JoinFailed;
    static constexpr size_t kFields = 2;
    const Message& m;
    int64_t cause() const { return m.I(0); }
    // Any nonzero number means true, so 1 and 2 read the same.
    bool wasCreate() const { return m.I(1) != 0; }
};

struct PlayerJoined {
    static constexpr MsgKind kKind = MsgKind::PlayerJoined;
    static constexpr size_t kFields = 3;
    const Message& m;
    int actor() const { return int(m.I(0)); }
    const std::string& nickname() const { return m.S(1); }
    const Hashtable& props() const { return m.T(2); }
};

struct PlayerLeft {
    static constexpr MsgKind kKind = MsgKind::PlayerLeft;
    static constexpr size_t kFields = 2;
    const Message& m;
    int actor() const { return int(m.I(0)); }
    int master() const { return int(m.I(1)); }  // after the leave
};

struct MasterChanged {
    static constexpr MsgKind kKind = MsgKind::MasterChanged;
    static constexpr size_t kFields = 1;
    const Message& m;
    int master() const { return int(m.I(0)); }
};

struct RoomProps {
    static constexpr MsgKind kKind = MsgKind::RoomProps;
    static constexpr size_t kFields = 2;
    const Message& m;
    int sender() const { return int(m.I(0)); }
    const Hashtable& props() const { return m.T(1); }
};

struct PlayerProps {
    static constexpr MsgKind kKind = MsgKind::PlayerProps;
    static constexpr size_t kFields = 3;
    const Message& m;
    int sender() const { return int(m.I(0)); }
    // The player whose properties these are, kept apart from the sender at index 0. RoomProps has
    // no such field, so its table sits at 1 and this one at 2.
    int actor() const { return int(m.I(1)); }
    const Hashtable& props() const { return m.T(2); }
};

struct PropsRejected {
    static constexpr MsgKind kKind = MsgKind::PropsRejected;
    static constexpr size_t kFields = 2;
    const Message& m;
    int actor() const { return int(m.I(0)); }  // 0: the room
    const Hashtable& current() const { return m.T(1); }
};

struct RoomFlags {
    static constexpr MsgKind kKind = MsgKind::RoomFlags;
    static constexpr size_t kFields = 3;
    const Message& m;
    // Field 0 has no getter here, so the two flags start at index 1.
    bool open() const { return m.I(1) != 0; }
    bool visible() const { return m.I(2) != 0; }
};

struct NicknameChanged {
    static constexpr MsgKind kKind = MsgKind::NicknameChanged;
    static constexpr size_t kFields = 2;
    const Message& m;
    int actor() const { return int(m.I(0)); }
    const std::string& nickname() const { return m.S(1); }
};

struct RpcEvent {
    static constexpr MsgKind kKind = MsgKind::RpcEvent;
    static constexpr size_t kFields = 6;
    const Message& m;
    int sender() const { return int(m.I(0)); }
    // Only the low eight bits survive the cast: 256 would read as 0, with no role bit set.
    uint8_t role() const { return uint8_t(m.I(1)); }  // SenderRole bits
    int view() const { return int(m.I(2)); }
    const std::string& name() const { return m.S(3); }
    // Index 5, not 4: field 4 has no getter here, though kFields counts it.
    const ValueList& args() const { return m.V(5); }
};

struct InstantiateEvent {
    static constexpr MsgKind kKind = MsgKind::InstantiateEvent;
    static constexpr size_t kFields = 5;
    const Message& m;
    int owner() const { return int(m.I(0)); }
    int view() const { return int(m.I(1)); }
    const std::string& templateName() const { return m.S(2); }
    Vector3 position() const { return m.V3(3); }
    Quaternion rotation() const { return m.Q(4); }
};

struct DestroyEvent {
    static constexpr MsgKind kKind = MsgKind::DestroyEvent;
    static constexpr size_t kFields = 2;
    const Message& m;
    int sender() const { return int(m.I(0)); }
    int view() const { return int(m.I(1)); }
};

struct SceneChanged {
    static constexpr MsgKind kKind = MsgKind::SceneChanged;
    static constexpr size_t kFields = 1;
    const Message& m;
    const std::string& scene() const { return m.S(0); }
};

struct StreamEvent {
    static constexpr MsgKind kKind = MsgKind::StreamEvent;
    static constexpr size_t kFields = 4;
    const Message& m;
    int sender() const { return int(m.I(0)); }
    int view() const { return int(m.I(1)); }
    // The wire integer has 64 bits, so a full uint32_t such as 4294967295 arrives without turning
    // negative and the cast gives it back unchanged; 4294967296 would wrap to 0.
    uint32_t sequence() const { return uint32_t(m.I(2)); }
    const ValueList& values() const { return m.V(3); }
};

}  // namespace net::msg
