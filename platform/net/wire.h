#pragma once
// Binary wire format. One table lists every message kind with its field types and limits;
// the same table drives encoding and the strict decoder, so the two cannot drift apart.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/values.h"

namespace net {

// Raised on every incompatible change of the message table.
inline constexpr uint16_t kProtocolVersion = 2;

enum class MsgKind : uint8_t {
    // client to server
    Hello = 1,
    TimeRequest,
    JoinLobby,
    JoinOrCreate,
    LeaveRoom,
    SetRoomProps,
    SetPlayerProps,
    SetRoomFlags,
    SetNickname,
    Rpc,
    Instantiate,
    Destroy,
    DestroyPlayerObjects,
    LoadLevel,
    Stream,
    // server to client
    Welcome = 64,
    ConnectRefused,
    TimeReply,
    LobbyJoined,
    RoomList,
    Joined,
    JoinFailed,
    Left,
    PlayerJoined,
    PlayerLeft,
    MasterChanged,
    RoomProps,
    PlayerProps,
    PropsRejected,
    RoomFlags,
    NicknameChanged,
    RpcEvent,
    InstantiateEvent,
    DestroyEvent,
    SceneChanged,
    StreamEvent,
    Dropped,
    Refused,
    // New kinds go at the end of their direction's run; the markers below move with them.
};
inline constexpr MsgKind kLastToServerKind = MsgKind::Stream;
inline constexpr MsgKind kLastToClientKind = MsgKind::Refused;

enum class Direction : uint8_t { ToServer, ToClient };

enum class FieldType : uint8_t {
    U8,
    U16,
    I32,
    U32,
    F64,
    Text,
    Vec3,
    Quat,
    Values,
    Table,
    Texts,
    Records
};

struct FieldDef {
    FieldType type;
    uint32_t limit = 0;                    // text bytes, list or table entries
    const struct FieldDef* sub = nullptr;  // Records: the fields of one record
    uint8_t subCount = 0;
};

struct KindDef {
    MsgKind kind;
    const char* name;
    Direction dir;
    std::vector<FieldDef> fields;
};

// Limits on what any one message may carry. Values nested in calls, streams and tables are
// held to these too.
struct WireLimits {
    uint32_t maxMessage = 16 * 1024;
    uint32_t maxText = 1024;
    uint32_t maxArray = 4096;
};

const KindDef* FindKind(MsgKind kind);
const std::vector<KindDef>& KindTable();

using Field = std::variant<int64_t, double, std::string, Vector3, Quaternion, ValueList, Hashtable,
                           std::vector<std::string>>;
using Record = std::vector<Field>;

struct Message {
    MsgKind kind{};
    std::vector<Field> f;
    std::vector<Record> records;  // at most one Records field, always the last

    int64_t I(size_t i) const { return std::get<int64_t>(f.at(i)); }
    double D(size_t i) const { return std::get<double>(f.at(i)); }
    const std::string& S(size_t i) const { return std::get<std::string>(f.at(i)); }
    const ValueList& V(size_t i) const { return std::get<ValueList>(f.at(i)); }
    const Hashtable& T(size_t i) const { return std::get<Hashtable>(f.at(i)); }
    const std::vector<std::string>& Ss(size_t i) const {
        return std::get<std::vector<std::string>>(f.at(i));
    }
    Vector3 V3(size_t i) const { return std::get<Vector3>(f.at(i)); }
    Quaternion Q(size_t i) const { return std::get<Quaternion>(f.at(i)); }
};

enum class DecodeError : uint8_t {
    None = 0,
    Empty,
    TooLarge,
    UnknownKind,
    WrongDirection,
    Truncated,
    OverLimit,
    BadValueTag,
    BadField,
    TrailingBytes,
};
const char* DecodeErrorName(DecodeError e);

struct DecodeResult {
    std::optional<Message> msg;
    DecodeError error = DecodeError::None;
    std::string detail;
};

// Encodes by the table; returns empty bytes when the fields do not fit the table (a bug in
// the caller, never input from outside).
std::vector<uint8_t> Encode(const Message& m, const WireLimits& limits = {});
DecodeResult Decode(std::span<const uint8_t> bytes, Direction expected,
                    const WireLimits& limits = {});

// Convenience builder: Msg(MsgKind::Rpc, {int64_t(view), std::string(name), ...}).
inline Message Msg(MsgKind k, std::vector<Field> f = {}, std::vector<Record> r = {}) {
    return Message{k, std::move(f), std::move(r)};
}
inline Field I(int64_t v) {
    return Field(v);
}

}  // namespace net
