/*
 * Adds to integer room or player properties that several clients may change at once. Raise reads
 * the current value and sends base plus delta on condition that the base still holds, then keeps
 * the raise pending. The echo of the write ends it; a rejection sends it again from the newer
 * value, up to a limit. The pending list is shared by all raises and stays in the order of
 * sending, which is how a rejection is matched to its raise.
 */
#include "core/PropertyCounter.h"

#include <list>

#include "core/ProcessReset.h"
#include "platform/engine/log.h"
#include "platform/net/network.h"

namespace {

struct PendingRaise {
    int actor = 0;
    std::string key;
    int delta = 0;
    // The total sent last, not the delta; Applied recognises the echo by it.
    int32_t written = 0;
    int tries = 0;
};

// Actor 0 stands for the room itself. Null means there is no current room or no such player.
const net::Hashtable* TableOf(int actor) {
    const net::Client& c = net::Network::GetClient();
    if (actor == 0) {
        const net::Room* r = c.CurrentRoom();
        return r ? &r->customProperties : nullptr;
    }
    const net::Player* p = c.FindPlayer(actor);
    return p ? &p->customProperties : nullptr;
}

// Writes base + delta expecting base; a key nobody wrote yet is written plainly.
bool Send(PendingRaise& r, std::optional<int32_t> base) {
    net::Client& c = net::Network::GetClient();
    // With a base of 5 and a delta of 2 this writes 7 expecting 5. If the rejection reports 6, the
    // next try writes 8 expecting 6.
    r.written = base.value_or(0) + r.delta;
    ++r.tries;
    net::Hashtable write{{r.key, net::Value(r.written)}};
    net::Hashtable expected;
    if (base) expected.Set(r.key, net::Value(*base));
    return r.actor == 0 ? c.SetRoomProperties(write, expected)
                        : c.SetPlayerProperties(r.actor, write, expected);
}

class Counters : public net::ClientListener {
public:
    std::list<PendingRaise> pending;
    net::Client* client = nullptr;

    void Attach() {
        net::Client& c = net::Network::GetClient();
        // Registers once per client. Raises pending on a former client are dropped, as their
        // answers belong to that connection.
        if (client == &c) return;
        pending.clear();
        client = &c;
        c.AddListener(this);
    }

    // The service's echo of an own write: that raise is done.
    void Applied(int actor, const net::Hashtable& changed, int sender) {
        // Another client's write could carry the same total, so only own echoes may finish a
        // raise.
        if (!client || sender != client->LocalActor()) return;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->actor != actor) continue;
            std::optional<int32_t> v = changed.GetAs<int32_t>(it->key);
            if (v && *v == it->written) {
                pending.erase(it);
                return;
            }
        }
    }
    void OnRoomPropertiesUpdate(const net::Hashtable& changed, int sender) override {
        Applied(0, changed, sender);
    }
    void OnPlayerPropertiesUpdate(int actor, const net::Hashtable& changed, int sender) override {
        Applied(actor, changed, sender);
    }
    // Answers come in the order of the writes: the first raise of that table and key lost.
    void OnPropertiesRejected(int actor, const net::Hashtable& current) override {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->actor != actor || !current.Find(it->key)) continue;
            if (it->tries >= PropertyCounter::kMaxTries) {
                engine::Log::Error("PropertyCounter: \"" + it->key + "\" of actor " +
                                   std::to_string(actor) + " lost " + std::to_string(it->tries) +
                                   " times, raise given up");
                pending.erase(it);
                return;
            }
            // The copy keeps the try count, so the limit spans all resends. It goes to the back
            // because its write is now the latest one sent.
            PendingRaise again = *it;
            pending.erase(it);
            if (Send(again, current.GetAs<int32_t>(again.key))) pending.push_back(again);
            return;
        }
    }
    void OnLeftRoom() override { pending.clear(); }
};

Counters& S() {
    static Counters s;
    return s;
}

const ProcessReset kReset([] {
    S().pending.clear();
    // Forgetting the client makes the next Raise register the listener again, even if the new
    // client has the same address.
    S().client = nullptr;
});

}  // namespace

// True means the write was sent, not that the value has been raised; the outcome arrives later
// through the listener.
bool PropertyCounter::Raise(int actor, const std::string& key, int delta) {
    Counters& s = S();
    s.Attach();
    const net::Hashtable* table = TableOf(actor);
    if (!table) return false;
    PendingRaise r{actor, key, delta};
    if (!Send(r, table->GetAs<int32_t>(key))) return false;
    s.pending.push_back(r);
    return true;
}

size_t PropertyCounter::Pending() {
    return S().pending.size();
}
