#pragma once
// Cause codes of failed connects, lost connections and refused joins. 1039 and 1041 are the
// two causes the game treats as "change nothing".
#include <cstdint>

namespace net {

enum class Cause : uint16_t {
    None = 0,
    InvalidAddress = 1001,
    ConnectTimeout = 1020,
    ConnectRefused = 1022,
    ProtocolMismatch = 1023,
    DisconnectByServer = 1030,
    MalformedMessage = 1031,
    ClientTimeout = 1040,
    InternalReceiveException = 1039,
    ServerTimeout = 1041,
    // quotas: a message refused, or the peer dropped for keeping on
    TooManyMessages = 1050,
    TooManyBytes = 1051,
    BufferFull = 1052,
    HandshakeTimeout = 1053,
    TooManyConnections = 1054,
    // join and create refusals
    GameFull = 32765,
    GameClosed = 32764,
    GameDoesNotExist = 32758,
    ServerFull = 32762,
    InvalidOperation = 32761,
};

inline const char* CauseName(Cause c) {
    switch (c) {
        case Cause::None:
            return "None";
        case Cause::InvalidAddress:
            return "InvalidAddress";
        case Cause::ConnectTimeout:
            return "ConnectTimeout";
        case Cause::ConnectRefused:
            return "ConnectRefused";
        case Cause::ProtocolMismatch:
            return "ProtocolMismatch";
        case Cause::DisconnectByServer:
            return "DisconnectByServer";
        case Cause::MalformedMessage:
            return "MalformedMessage";
        case Cause::ClientTimeout:
            return "ClientTimeout";
        case Cause::InternalReceiveException:
            return "InternalReceiveException";
        case Cause::ServerTimeout:
            return "ServerTimeout";
        case Cause::TooManyMessages:
            return "TooManyMessages";
        case Cause::TooManyBytes:
            return "TooManyBytes";
        case Cause::BufferFull:
            return "BufferFull";
        case Cause::HandshakeTimeout:
            return "HandshakeTimeout";
        case Cause::TooManyConnections:
            return "TooManyConnections";
        case Cause::GameFull:
            return "GameFull";
        case Cause::GameClosed:
            return "GameClosed";
        case Cause::GameDoesNotExist:
            return "GameDoesNotExist";
        case Cause::ServerFull:
            return "ServerFull";
        case Cause::InvalidOperation:
            return "InvalidOperation";
    }
    return "Unknown";
}

// AllBufferedLatest is buffered like AllBuffered but replaces the earlier buffered call of
// the same view and name: for calls whose latest one carries the whole state (the weapon in
// hand, a pickup or flag state), so a long-lived room keeps one call per view and name and a
// joiner ends where the others are.
enum class RpcTarget : uint8_t {
    All = 0,
    AllBuffered = 1,
    MasterClient = 2,
    AllBufferedLatest = 3
};

// What the sender was to the call's view when it sent the call, stamped by the server at
// relay time (worked out locally for own calls). Buffered calls keep the stamp they got.
enum SenderRole : uint8_t {
    kSenderOwnsView = 1,   // the view's owner; for a scene view, the master client
    kSenderWasMaster = 2,  // the room's master client
};

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };

// View ids: 1..999 are scene views (the same on every client); an actor's instantiated views
// are slot * 1000 + n, the slot being reused after its actor leaves, so ids stay below 32000
// (a short) for the whole life of a room.
inline constexpr int kMaxSlots = 31;
inline constexpr int kViewsPerSlot = 1000;

}  // namespace net
