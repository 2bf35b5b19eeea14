#pragma once
// The messages the load benchmarks send: a player's stream and a hit call, each carrying
// its send time (steady clock, the same in every process) as its first value.
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/wire.h"

namespace netbench {

inline int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
inline double Now() {
    return double(NowNs()) * 1e-9;
}

inline std::vector<uint8_t> StreamBytes(int view, uint32_t seq) {
    using namespace net;
    // The player's seven stream values, with the send time in front.
    return Encode(
        Msg(MsgKind::Stream, {I(view), I(seq),
                              ValueList{Value(int64_t(NowNs())), Value(int32_t(350)),
                                        Value(int32_t(-1200)), Value(uint8_t(4)), Value(false),
                                        Value(true), Value(int32_t(100)), Value(int32_t(0))}}));
}
inline std::vector<uint8_t> RpcBytes(int view) {
    using namespace net;
    return Encode(
        Msg(MsgKind::Rpc, {I(view), std::string("TakeDamage"), I(0),
                           ValueList{Value(int64_t(NowNs())), Value(int32_t(2500)),
                                     Value(int32_t(1001)), Value(uint8_t(3)), Value(uint8_t(0))}}));
}

// The send time carried by a relayed message (as a bare relay forwards it, or as the room
// server stamps it), or -1.
inline int64_t SentAt(const uint8_t* data, size_t len, bool relayFormat) {
    using namespace net;
    auto r = Decode(std::span<const uint8_t>(data, len),
                    relayFormat ? Direction::ToServer : Direction::ToClient,
                    WireLimits{1 << 20, 1024, 4096});
    if (!r.msg) return -1;
    const Message& m = *r.msg;
    const ValueList* vs = nullptr;
    if (m.kind == MsgKind::Stream)
        vs = &m.V(2);
    else if (m.kind == MsgKind::Rpc)
        vs = &m.V(3);
    else if (m.kind == MsgKind::StreamEvent)
        vs = &m.V(3);
    else if (m.kind == MsgKind::RpcEvent)
        vs = &m.V(5);
    if (!vs || vs->empty() || !(*vs)[0].Is<int64_t>()) return -1;
    return *(*vs)[0].Get<int64_t>();
}

}  // namespace netbench
