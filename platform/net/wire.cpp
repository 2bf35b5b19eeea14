/*
 * Turns messages into bytes and back, driven by one table that lists the fields of each message
 * kind. A message is one kind byte followed by its fields in table order, with multi-byte numbers
 * in little-endian form and no field names or padding. Encode walks the table with a Writer and
 * Decode walks the same table with a Reader, so a layout change is made in the table and reaches
 * both directions. Writer and Reader remember failure and carry on harmlessly, which lets the two
 * functions check for errors late; a message that breaks a limit or its layout is never handed out
 * in part.
 */
#include "platform/net/wire.h"

#include <cstring>

namespace net {
namespace {

// Also bounds the property keys and the entries of a Texts field. Encode and Decode check the same
// constants, so peers built with different values would disagree on which messages are valid.
constexpr uint32_t kName = 64;      // room names, nicknames, template and scene names
constexpr uint32_t kKeys = 64;      // entries in one property table
constexpr uint32_t kArgs = 32;      // values in one call or stream packet
constexpr uint32_t kVersion = 32;   // game version text
constexpr uint32_t kRooms = 512;    // rooms in one room list
constexpr uint32_t kPlayers = 64;   // players in one join answer
constexpr uint32_t kCallName = 64;  // remote call names

// The entry count is repeated as the 5 in the RoomList definition. Encode and Decode loop up to
// that number, so a field added or removed here needs the number changed too.
const FieldDef kRoomRecord[] = {
    {FieldType::Text, kName},   // name
    {FieldType::U8},            // player count
    {FieldType::U8},            // max players
    {FieldType::U8},            // open
    {FieldType::Table, kKeys},  // lobby-visible properties
};
// Its length is repeated as the 3 in the Joined definition and must change with it.
const FieldDef kPlayerRecord[] = {
    {FieldType::I32},           // actor
    {FieldType::Text, kName},   // nickname
    {FieldType::Table, kKeys},  // properties
};

using F = FieldDef;
using T = FieldType;

// The order of fields is both the wire order and the index order in Message::f. A Records field is
// the exception: its content sits in Message::records and takes no slot in f. Joined, for example,
// lists eleven fields, so its f holds ten values and the players come from records.
const std::vector<KindDef>& BuildTable() {
    // Built once and never changed afterwards, so the pointers that the index keeps to its
    // elements stay valid.
    static const std::vector<KindDef> table = {
        // protocol, game version, nickname
        {MsgKind::Hello,
         "Hello",
         Direction::ToServer,
         {F{T::U16}, F{T::Text, kVersion}, F{T::Text, kName}}},
        {MsgKind::TimeRequest, "TimeRequest", Direction::ToServer, {F{T::F64}}},
        {MsgKind::JoinLobby, "JoinLobby", Direction::ToServer, {}},
        // name, max players, props, lobby-visible keys
        {MsgKind::JoinOrCreate,
         "JoinOrCreate",
         Direction::ToServer,
         {F{T::Text, kName}, F{T::U8}, F{T::Table, kKeys}, F{T::Texts, kKeys}}},
        {MsgKind::LeaveRoom, "LeaveRoom", Direction::ToServer, {}},
        // props, expected values (empty: plain merge)
        {MsgKind::SetRoomProps,
         "SetRoomProps",
         Direction::ToServer,
         {F{T::Table, kKeys}, F{T::Table, kKeys}}},
        {MsgKind::SetPlayerProps,
         "SetPlayerProps",
         Direction::ToServer,
         {F{T::I32}, F{T::Table, kKeys}, F{T::Table, kKeys}}},
        // mask (1 open, 2 visible), values
        {MsgKind::SetRoomFlags, "SetRoomFlags", Direction::ToServer, {F{T::U8}, F{T::U8}}},
        {MsgKind::SetNickname, "SetNickname", Direction::ToServer, {F{T::Text, kName}}},
        // view, name, target, args
        {MsgKind::Rpc,
         "Rpc",
         Direction::ToServer,
         {F{T::U16}, F{T::Text, kCallName}, F{T::U8}, F{T::Values, kArgs}}},
        {MsgKind::Instantiate,
         "Instantiate",
         Direction::ToServer,
         {F{T::U16}, F{T::Text, kName}, F{T::Vec3}, F{T::Quat}}},
        {MsgKind::Destroy, "Destroy", Direction::ToServer, {F{T::U16}}},
        {MsgKind::DestroyPlayerObjects, "DestroyPlayerObjects", Direction::ToServer, {F{T::I32}}},
        {MsgKind::LoadLevel, "LoadLevel", Direction::ToServer, {F{T::Text, kName}}},
        // view, sequence, values
        {MsgKind::Stream,
         "Stream",
         Direction::ToServer,
         {F{T::U16}, F{T::U32}, F{T::Values, kArgs}}},

        {MsgKind::Welcome, "Welcome", Direction::ToClient, {F{T::F64}}},
        {MsgKind::ConnectRefused, "ConnectRefused", Direction::ToClient, {F{T::U16}}},
        {MsgKind::TimeReply, "TimeReply", Direction::ToClient, {F{T::F64}, F{T::F64}}},
        {MsgKind::LobbyJoined, "LobbyJoined", Direction::ToClient, {}},
        {MsgKind::RoomList,
         "RoomList",
         Direction::ToClient,
         {F{T::Records, kRooms, kRoomRecord, 5}}},
        // created, actor, slot, name, max, open, visible, scene, master, props, players
        {MsgKind::Joined,
         "Joined",
         Direction::ToClient,
         {F{T::U8}, F{T::I32}, F{T::U8}, F{T::Text, kName}, F{T::U8}, F{T::U8}, F{T::U8},
          F{T::Text, kName}, F{T::I32}, F{T::Table, kKeys},
          F{T::Records, kPlayers, kPlayerRecord, 3}}},
        // cause, was a create
        {MsgKind::JoinFailed, "JoinFailed", Direction::ToClient, {F{T::U16}, F{T::U8}}},
        {MsgKind::Left, "Left", Direction::ToClient, {}},
        {MsgKind::PlayerJoined,
         "PlayerJoined",
         Direction::ToClient,
         {F{T::I32}, F{T::Text, kName}, F{T::Table, kKeys}}},
        // actor, master after the leave
        {MsgKind::PlayerLeft, "PlayerLeft", Direction::ToClient, {F{T::I32}, F{T::I32}}},
        {MsgKind::MasterChanged, "MasterChanged", Direction::ToClient, {F{T::I32}}},
        {MsgKind::RoomProps, "RoomProps", Direction::ToClient, {F{T::I32}, F{T::Table, kKeys}}},
        {MsgKind::PlayerProps,
         "PlayerProps",
         Direction::ToClient,
         {F{T::I32}, F{T::I32}, F{T::Table, kKeys}}},
        // actor (0 = the room), current values of the expected keys
        {MsgKind::PropsRejected,
         "PropsRejected",
         Direction::ToClient,
         {F{T::I32}, F{T::Table, kKeys}}},
        {MsgKind::RoomFlags, "RoomFlags", Direction::ToClient, {F{T::I32}, F{T::U8}, F{T::U8}}},
        {MsgKind::NicknameChanged,
         "NicknameChanged",
         Direction::ToClient,
         {F{T::I32}, F{T::Text, kName}}},
        // sender, its role (SenderRole bits), then the call as sent: the server relays a
        // call by prefixing these two
        {MsgKind::RpcEvent,
         "RpcEvent",
         Direction::ToClient,
         {F{T::I32}, F{T::U8}, F{T::U16}, F{T::Text, kCallName}, F{T::U8}, F{T::Values, kArgs}}},
        // owner, view, template, position, rotation
        {MsgKind::InstantiateEvent,
         "InstantiateEvent",
         Direction::ToClient,
         {F{T::I32}, F{T::U16}, F{T::Text, kName}, F{T::Vec3}, F{T::Quat}}},
        {MsgKind::DestroyEvent, "DestroyEvent", Direction::ToClient, {F{T::I32}, F{T::U16}}},
        {MsgKind::SceneChanged, "SceneChanged", Direction::ToClient, {F{T::Text, kName}}},
        {MsgKind::StreamEvent,
         "StreamEvent",
         Direction::ToClient,
         {F{T::I32}, F{T::U16}, F{T::U32}, F{T::Values, kArgs}}},
        {MsgKind::Dropped, "Dropped", Direction::ToClient, {F{T::U16}, F{T::Text, 256}}},
        // cause, the kind of the refused message: a quota said no, the peer stays
        {MsgKind::Refused, "Refused", Direction::ToClient, {F{T::U16}, F{T::U8}}},
    };
    return table;
}

// Maps a kind byte to its definition. The 256 slots cover every possible byte, so a lookup needs
// no range check, and a byte without a definition yields null.
const KindDef* g_index[256] = {};

void BuildIndex() {
    // The initializer of a function-local static runs exactly once, even when several threads
    // arrive together, so the index is complete before any caller of BuildIndex goes on.
    static bool built = [] {
        for (const auto& k : BuildTable()) g_index[static_cast<uint8_t>(k.kind)] = &k;
        return true;
    }();
    (void)built;
}

// ---- writer -------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(const WireLimits& l) : l_(l) { out_.reserve(64); }
    void U8(uint8_t v) { out_.push_back(v); }
    // Low byte first: 0x1234 is written as 34 12.
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(uint8_t(v >> (8 * i)));
    }
    // Copies the bit pattern instead of converting the number, so NaN and -0.0 arrive unchanged
    // and the bitwise comparison in Value::operator== still holds after a trip over the wire.
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        U64(u);
    }
    // A 16-bit length, then the raw bytes with no terminator. A string over the limit is still
    // appended, but ok_ is now false and Encode throws the whole buffer away. The limit counts
    // bytes, not characters, so a name in UTF-8 can reach it with fewer than 64 letters.
    void Text(const std::string& s, uint32_t limit) {
        if (s.size() > limit) ok_ = false;
        U16(uint16_t(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // Writes the type tag and then the payload; fixed-size types carry no length. Short -1 becomes
    // 02 FF FF, and a Vector3 takes 13 bytes, one for the tag and twelve for three floats. A type
    // added to Storage without a branch here would still compile but would write its tag alone,
    // and the reader would then lose its place.
    void Val(const Value& v) {
        U8(static_cast<uint8_t>(v.Type()));
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, bool>)
                    U8(a ? 1 : 0);
                else if constexpr (std::is_same_v<A, uint8_t>)
                    U8(a);
                else if constexpr (std::is_same_v<A, int16_t>)
                    U16(uint16_t(a));
                else if constexpr (std::is_same_v<A, int32_t>)
                    U32(uint32_t(a));
                else if constexpr (std::is_same_v<A, int64_t>)
                    U64(uint64_t(a));
                else if constexpr (std::is_same_v<A, float>)
                    F32(a);
                else if constexpr (std::is_same_v<A, double>)
                    F64(a);
                else if constexpr (std::is_same_v<A, std::string>)
                    Text(a, l_.maxText);
                else if constexpr (std::is_same_v<A, ByteArray>) {
                    if (a.size() > l_.maxArray) ok_ = false;
                    U16(uint16_t(a.size()));
                    out_.insert(out_.end(), a.begin(), a.end());
                } else if constexpr (std::is_same_v<A, IntArray>) {
                    // The limit counts elements, not bytes: three ints take 15 bytes, made up of
                    // the tag, a two-byte count and twelve bytes of data.
                    if (a.size() > l_.maxArray) ok_ = false;
                    U16(uint16_t(a.size()));
                    for (int32_t x : a) U32(uint32_t(x));
                } else if constexpr (std::is_same_v<A, Vector3>) {
                    F32(a.x), F32(a.y), F32(a.z);
                } else if constexpr (std::is_same_v<A, Quaternion>) {
                    F32(a.x), F32(a.y), F32(a.z), F32(a.w);
                }
            },
            v.Raw());
    }
    // Entries go out in insertion order, each as a key followed by a tagged value. A table holding
    // only "hp" as Int 7 takes 11 bytes: two for the count, four for the key and five for the
    // value.
    void Table(const Hashtable& t, uint32_t limit) {
        if (t.Size() > limit) ok_ = false;
        U16(uint16_t(t.Size()));
        for (const auto& [k, v] : t) {
            Text(k, kName);
            Val(v);
        }
    }
    // Writes one field as its definition demands. The variant in f must hold the matching
    // alternative, otherwise the writer is marked as failed; there is no conversion between types.
    // The parameter type is spelled net::Field because this method's own name hides it.
    void Field(const FieldDef& s, const net::Field& f) {
        // Integer fields of every width travel through Message as int64_t, so the range is checked
        // before narrowing. Without that, 300 in a U8 field would silently go out as 44. The 0
        // returned on failure only lets the writing continue, since the message is already lost.
        auto intField = [&](int64_t lo, int64_t hi) -> int64_t {
            const int64_t* p = std::get_if<int64_t>(&f);
            if (!p || *p < lo || *p > hi) {
                ok_ = false;
                return 0;
            }
            return *p;
        };
        switch (s.type) {
            case FieldType::U8:
                U8(uint8_t(intField(0, 0xFF)));
                break;
            case FieldType::U16:
                U16(uint16_t(intField(0, 0xFFFF)));
                break;
            case FieldType::I32:
                // Goes through int32_t so that a negative number keeps its two's complement form:
                // -1 is written as FF FF FF FF.
                U32(uint32_t(int32_t(intField(INT32_MIN, INT32_MAX))));
                break;
            case FieldType::U32:
                U32(uint32_t(intField(0, UINT32_MAX)));
                break;
            case FieldType::F64:
                if (auto* d = std::get_if<double>(&f))
                    F64(*d);
                else
                    ok_ = false;
                break;
            case FieldType::Text:
                if (auto* t = std::get_if<std::string>(&f))
                    Text(*t, s.limit);
                else
                    ok_ = false;
                break;
            case FieldType::Vec3:
                if (auto* v = std::get_if<Vector3>(&f))
                    F32(v->x), F32(v->y), F32(v->z);
                else
                    ok_ = false;
                break;
            case FieldType::Quat:
                if (auto* q = std::get_if<Quaternion>(&f))
                    F32(q->x), F32(q->y), F32(q->z), F32(q->w);
                else
                    ok_ = false;
                break;
            case FieldType::Values:
                if (auto* vs = std::get_if<ValueList>(&f)) {
                    if (vs->size() > s.limit) ok_ = false;
                    // This count is a single byte, unlike the two-byte counts of tables and text
                    // lists, so the limit for a Values field has to stay at 255 or below. The
                    // present limit is 32.
                    U8(uint8_t(vs->size()));
                    for (const auto& v : *vs) Val(v);
                } else {
                    ok_ = false;
                }
                break;
            case FieldType::Table:
                if (auto* t = std::get_if<Hashtable>(&f))
                    Table(*t, s.limit);
                else
                    ok_ = false;
                break;
            case FieldType::Texts:
                if (auto* ts = std::get_if<std::vector<std::string>>(&f)) {
                    if (ts->size() > s.limit) ok_ = false;
                    U16(uint16_t(ts->size()));
                    for (const auto& t : *ts) Text(t, kName);
                } else {
                    ok_ = false;
                }
                break;
            case FieldType::Records:
                // Records are expanded in Encode, which has the whole message at hand. Getting
                // here means a record definition itself contains a Records field, which the format
                // does not support.
                ok_ = false;
                break;  // handled by the caller
        }
    }
    // Returned by mutable reference so that Encode can move the buffer out.
    std::vector<uint8_t>& Out() { return out_; }
    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }

private:
    // Held by reference, so the limits must outlive the writer.
    const WireLimits& l_;
    std::vector<uint8_t> out_;
    bool ok_ = true;
};

// ---- reader -------------------------------------------------------------------------------

class Reader {
public:
    // Keeps a view of the bytes and a reference to the limits; both must outlive the reader.
    // Values it returns are copies and do not depend on the buffer.
    Reader(std::span<const uint8_t> b, const WireLimits& l) : b_(b), l_(l) {}

    // Guards each read and turns false for good after the first error, so later reads return zero
    // or empty and leave the position alone.
    bool Need(size_t n) {
        if (err_ != DecodeError::None) return false;
        // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. With 10 bytes, position 8 and a request for 4, the 2 left are too few.
        if (b_.size() - pos_ < n) {
            Fail(DecodeError::Truncated, "read past the end");
            return false;
        }
        return true;
    }
    void Fail(DecodeError e, std::string d) {
        // Keeps the first error only. Whatever fails after it is usually a consequence, and would
        // hide the real cause in the detail text.
        if (err_ == DecodeError::None) {
            err_ = e;
            detail_ = std::move(d);
        }
    }
    uint8_t U8() { return Need(1) ? b_[pos_++] : 0; }
    uint16_t U16() {
        if (!Need(2)) return 0;
        uint16_t v = uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        // Widened before the shift, because a byte promoted to a signed int could overflow when
        // moved up by 24 bits.
        for (int i = 0; i < 4; ++i) v |= uint32_t(b_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    uint64_t U64() {
        if (!Need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(b_[pos_ + i]) << (8 * i);
        pos_ += 8;
        return v;
    }
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    double F64() {
        uint64_t u = U64();
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    // Reads a 16-bit count and gives 0 after any error, so callers can use the result in a loop or
    // a size without a check of their own.
    uint32_t Count(uint32_t limit, const char* what) {
        uint32_t n = U16();
        if (n > limit) Fail(DecodeError::OverLimit, std::string(what) + " over its limit");
        return err_ == DecodeError::None ? n : 0;
    }
    std::string Text(uint32_t limit) {
        uint32_t n = Count(limit, "text");
        // The length is compared with the bytes really left before the string is built, so a short
        // message claiming 60 characters ends as Truncated.
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    Value Val() {
        uint8_t tag = U8();
        // Has to come before the tag is used: a failed U8 returns 0, which would otherwise pass
        // for a Bool tag.
        if (err_ != DecodeError::None) return {};
        // Past this point the tag is one of the known types, 0 to 11, and the cast below is
        // meaningful.
        if (tag >= kValueTypeCount) {
            Fail(DecodeError::BadValueTag, "unknown value tag " + std::to_string(tag));
            return {};
        }
        switch (static_cast<ValueType>(tag)) {
            case ValueType::Bool: {
                uint8_t b = U8();
                // Only 0 and 1 are accepted, so each bool has a single encoding.
                if (b > 1) Fail(DecodeError::BadField, "bool not 0 or 1");
                return Value(b == 1);
            }
            case ValueType::Byte:
                return Value(U8());
            case ValueType::Short:
                return Value(int16_t(U16()));
            case ValueType::Int:
                return Value(int32_t(U32()));
            case ValueType::Long:
                return Value(int64_t(U64()));
            case ValueType::Float:
                return Value(F32());
            case ValueType::Double:
                return Value(F64());
            case ValueType::Text:
                return Value(Text(l_.maxText));
            case ValueType::Bytes: {
                uint32_t n = Count(l_.maxArray, "byte array");
                if (!Need(n)) return {};
                ByteArray a(b_.begin() + pos_, b_.begin() + pos_ + n);
                pos_ += n;
                return Value(std::move(a));
            }
            case ValueType::Ints: {
                uint32_t n = Count(l_.maxArray, "int array");
                // Checked before the vector is allocated, so the memory used is bounded by the
                // data that actually arrived and not by the count alone.
                if (!Need(size_t(n) * 4)) return {};
                IntArray a(n);
                for (auto& x : a) x = int32_t(U32());
                return Value(std::move(a));
            }
            case ValueType::Vector3: {
                // Read into named variables because declarators are evaluated from left to right,
                // while the order of function arguments is unspecified; reading inside the
                // constructor call could swap the components. The other vector and quaternion
                // reads follow the same pattern.
                float x = F32(), y = F32(), z = F32();
                return Value(Vector3(x, y, z));
            }
            case ValueType::Quaternion: {
                float x = F32(), y = F32(), z = F32(), w = F32();
                return Value(Quaternion(x, y, z, w));
            }
        }
        return {};
    }
    Hashtable Table(uint32_t limit) {
        Hashtable t;
        uint32_t n = Count(limit, "property table");
        for (uint32_t i = 0; i < n && err_ == DecodeError::None; ++i) {
            std::string k = Text(kName);
            Value v = Val();
            // Set would quietly overwrite the earlier value, so a repeated key is reported as an
            // error. If the key or value was itself cut short, Fail keeps that first error.
            if (t.Contains(k)) Fail(DecodeError::BadField, "key twice in one table");
            t.Set(k, std::move(v));
        }
        return t;
    }
    // The counterpart of Writer::Field: it picks the alternative that Encode would expect for the
    // same definition, with all integer widths widened to int64_t. After an error it still returns
    // a value of the right type, which the caller must discard.
    net::Field Field(const FieldDef& s) {
        switch (s.type) {
            case FieldType::U8:
                return int64_t(U8());
            case FieldType::U16:
                return int64_t(U16());
            case FieldType::I32:
                // The inner cast restores the sign before widening: FF FF FF FF becomes -1 here,
                // but 4294967295 in the U32 case below.
                return int64_t(int32_t(U32()));
            case FieldType::U32:
                return int64_t(U32());
            case FieldType::F64:
                return F64();
            case FieldType::Text:
                return Text(s.limit);
            case FieldType::Vec3: {
                float x = F32(), y = F32(), z = F32();
                return Vector3(x, y, z);
            }
            case FieldType::Quat: {
                float x = F32(), y = F32(), z = F32(), w = F32();
                return Quaternion(x, y, z, w);
            }
            case FieldType::Values: {
                ValueList vs;
                uint32_t n = U8();
                if (n > s.limit) Fail(DecodeError::OverLimit, "too many values");
                // The error test in the condition ends the loop both for a count over the limit
                // and for a value that fails halfway.
                for (uint32_t i = 0; i < n && err_ == DecodeError::None; ++i) vs.push_back(Val());
                return vs;
            }
            case FieldType::Table:
                return Table(s.limit);
            case FieldType::Texts: {
                std::vector<std::string> ts;
                uint32_t n = Count(s.limit, "text list");
                for (uint32_t i = 0; i < n && err_ == DecodeError::None; ++i)
                    ts.push_back(Text(kName));
                return ts;
            }
            case FieldType::Records:
                break;
        }
        // Reached only for a Records field, which Decode unpacks itself and which cannot appear
        // inside a record.
        Fail(DecodeError::BadField, "records field out of place");
        return int64_t(0);
    }
    bool AtEnd() const { return pos_ == b_.size(); }
    DecodeError Error() const { return err_; }
    const std::string& Detail() const { return detail_; }

private:
    std::span<const uint8_t> b_;
    const WireLimits& l_;
    size_t pos_ = 0;
    DecodeError err_ = DecodeError::None;
    std::string detail_;
};

}  // namespace

const std::vector<KindDef>& KindTable() {
    return BuildTable();
}

// Returns null for a kind that is not in the table. The pointer refers to static data, so callers
// may keep it.
const KindDef* FindKind(MsgKind kind) {
    BuildIndex();
    return g_index[static_cast<uint8_t>(kind)];
}

// The switch has no default, which lets compilers warn when a new error lacks a name; the final
// return covers values outside the enum.
const char* DecodeErrorName(DecodeError e) {
    switch (e) {
        case DecodeError::None:
            return "none";
        case DecodeError::Empty:
            return "empty message";
        case DecodeError::TooLarge:
            return "message too large";
        case DecodeError::UnknownKind:
            return "unknown message kind";
        case DecodeError::WrongDirection:
            return "message kind not for this side";
        case DecodeError::Truncated:
            return "truncated message";
        case DecodeError::OverLimit:
            return "over a limit";
        case DecodeError::BadValueTag:
            return "bad value tag";
        case DecodeError::BadField:
            return "bad field";
        case DecodeError::TrailingBytes:
            return "trailing bytes";
    }
    return "?";
}

// Returns an empty vector on any failure. That is unambiguous, because a valid message has at
// least its kind byte. SetNickname with "Ann" gives six bytes: the kind, a two-byte length of 3
// and three letters.
std::vector<uint8_t> Encode(const Message& m, const WireLimits& limits) {
    const KindDef* def = FindKind(m.kind);
    if (!def) return {};
    Writer w(limits);
    w.U8(static_cast<uint8_t>(m.kind));
    size_t fi = 0;
    for (const auto& fd : def->fields) {
        if (fd.type == FieldType::Records) {
            if (m.records.size() > fd.limit) w.Fail();
            w.U16(uint16_t(m.records.size()));
            for (const auto& r : m.records) {
                // Checked before r[i] is read below, since a shorter record would be indexed past
                // its end. The break leaves only the record loop; the failed state makes the final
                // check return nothing.
                if (r.size() != fd.subCount) {
                    w.Fail();
                    break;
                }
                for (size_t i = 0; i < fd.subCount; ++i) w.Field(fd.sub[i], r[i]);
            }
            // Skips the step that advances fi, because records use no slot in m.f.
            continue;
        }
        // Too few values for the kind; stopping here keeps the index inside m.f.
        if (fi >= m.f.size()) return {};
        w.Field(fd, m.f[fi++]);
    }
    // Leftover values mean the caller built the message for another layout, so they are refused as
    // well. The total size is known only now, after all fields are written.
    if (fi != m.f.size() || !w.Ok() || w.Out().size() > limits.maxMessage) return {};
    // Out returns an lvalue reference, so without the move the whole buffer would be copied.
    return std::move(w.Out());
}

// Accepts a message only if the kind is known, belongs to the expected direction, and its fields
// use up the bytes exactly. On failure, error and detail are set and msg keeps its default
// content.
DecodeResult Decode(std::span<const uint8_t> bytes, Direction expected, const WireLimits& limits) {
    DecodeResult res;
    auto fail = [&](DecodeError e, std::string d) {
        res.error = e;
        res.detail = std::move(d);
        return res;
    };
    if (bytes.empty()) return fail(DecodeError::Empty, "no bytes");
    // Refused before any parsing, so an oversized message costs no work on its fields.
    if (bytes.size() > limits.maxMessage)
        return fail(DecodeError::TooLarge, std::to_string(bytes.size()) + " bytes");
    const KindDef* def = FindKind(static_cast<MsgKind>(bytes[0]));
    if (!def) return fail(DecodeError::UnknownKind, "kind " + std::to_string(bytes[0]));
    // A kind is valid one way only: a server expecting ToServer refuses an RpcEvent, even a
    // well-formed one.
    if (def->dir != expected) return fail(DecodeError::WrongDirection, def->name);

    Reader r(bytes.subspan(1), limits);
    Message m;
    m.kind = def->kind;
    m.f.reserve(def->fields.size());
    for (const auto& fd : def->fields) {
        if (fd.type == FieldType::Records) {
            // The count is 0 after an error, so the loop below is skipped and the check at the end
            // of the field loop stops the decoding.
            uint32_t n = r.Count(fd.limit, "record list");
            for (uint32_t i = 0; i < n && r.Error() == DecodeError::None; ++i) {
                Record rec;
                // Runs to the end even if a field fails, as the remaining reads then do nothing.
                // The damaged record is still added, but the message holding it is dropped.
                for (size_t j = 0; j < fd.subCount; ++j) rec.push_back(r.Field(fd.sub[j]));
                m.records.push_back(std::move(rec));
            }
        } else {
            m.f.push_back(r.Field(fd));
        }
        if (r.Error() != DecodeError::None) break;
    }
    if (r.Error() != DecodeError::None)
        return fail(r.Error(), std::string(def->name) + ": " + r.Detail());
    // Extra bytes suggest that the sender used a different layout, so the message is refused even
    // though every field was read.
    if (!r.AtEnd()) return fail(DecodeError::TrailingBytes, def->name);
    // Handed over last, after all checks, so a caller never sees a half-read message.
    res.msg = std::move(m);
    return res;
}

}  // namespace net
