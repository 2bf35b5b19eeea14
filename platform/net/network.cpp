/*
 * Joins the network client to the engine: one lazily built State owns the client, listens to it,
 * and maps view ids to the live views in this process. Each frame the client is polled in the
 * Network phase, which turns incoming messages into built objects, handler calls and stream reads;
 * at the end of the frame Tick writes the streams of locally owned views and flushes. An object
 * built over the network gets its id through State's pending slot, which the view's constructor
 * empties. The map holds raw pointers, so a view must leave it before it dies.
 */
#include "platform/net/network.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace net {

namespace {

std::string TypeList(const ValueList& args) {
    std::string s;
    for (const auto& a : args) {
        if (!s.empty()) s += ", ";
        s += TypeName(a.Type());
    }
    return s;
}

// The part lengths in front of a packet of a view that observes several components, or
// empty when the packet has none (one component, or a peer that sends plain values).
std::vector<size_t> StreamSegments(const ValueList& values, size_t observed) {
    if (observed < 2 || values.empty()) return {};
    const ByteArray* counts = values[0].Get<ByteArray>();
    if (!counts || counts->size() != observed) return {};
    size_t total = 0;
    for (uint8_t n : *counts) total += n;
    // The lengths must add up to what follows them. With two components and the values [{3,1}, a,
    // b, c, d], 3 + 1 equals 5 - 1 and the result is {3,1}; with {3,2} the sum is 5, so the packet
    // is taken as plain values.
    if (total != values.size() - 1) return {};
    return std::vector<size_t>(counts->begin(), counts->end());
}

double EngineClock() {
    return engine::Runtime::Get().Time().unscaledTime;
}

struct State : ClientListener {
    std::unique_ptr<Client> client;
    NetworkSettings settings;
    std::unordered_map<int, NetworkView*> views;
    std::unordered_map<std::type_index, std::unique_ptr<RpcTable>> tables;
    // Set while the engine builds a networked object, so its view takes the id at once.
    struct Pending {
        int id = 0;
        int owner = 0;
        std::string templ;
    };
    std::optional<Pending> pending;
    double nextTick = 0;
    // (sender, call) pairs whose refusal was logged: a flooding peer logs once.
    std::set<std::pair<int, std::string>> refusedLogged;

    void MakeClient() {
        // The old client must let go of this listener before it is replaced. Logger and scene
        // hooks belong to the client, so they are set again on each new one, and references from
        // GetClient() to the old one dangle afterwards.
        if (client) client->RemoveListener(this);
        client = std::make_unique<Client>();
        client->AddListener(this);
        client->SetLogger([](const std::string& s) { engine::Log::Warning(s); });
        client->SetSceneHooks([] { return engine::SceneManager::ActiveSceneName(); },
                              [](const std::string& s) { engine::SceneManager::LoadScene(s); });
    }

    NetworkView* Find(int id) {
        auto it = views.find(id);
        return it == views.end() ? nullptr : it->second;
    }

    void DestroyLocal(NetworkView* v) {
        auto it = views.find(v->viewID());
        // Erased at once, because the engine destroys the object later: from here on Find no
        // longer returns the view. The pointer check leaves the entry alone when another view has
        // since taken the same id.
        if (it != views.end() && it->second == v) views.erase(it);
        engine::Object::Destroy(&v->gameObject());
    }

    // Networked objects of the room are gone once this client is out of it.
    void DropRoomObjects() {
        // Collected first, since DestroyLocal erases from views and would invalidate the iterator
        // of a loop running over that map. Scene views stay, as they came with the scene and not
        // with the room.
        std::vector<NetworkView*> gone;
        for (auto& [id, v] : views)
            if (!v->IsSceneView()) gone.push_back(v);
        for (auto* v : gone) DestroyLocal(v);
    }

    void OnRpc(const RpcMessage& m) override {
        NetworkView* v = Find(m.viewId);
        if (!v) {
            engine::Log::Warning("Received call \"" + m.name + "\" for view " +
                                 std::to_string(m.viewId) + ", which does not exist here");
            return;
        }
        MessageInfo info{m.sender, client->FindPlayer(m.sender), v, m.role};
        v->Dispatch(m.name, m.args, info);
    }

    void OnInstantiate(const InstantiateMessage& m) override {
        // An id that already has a view builds nothing, so a repeated message cannot make a second
        // object.
        if (Find(m.viewId)) return;
        pending = Pending{m.viewId, m.owner, m.templateName};
        engine::GameObject* go =
            engine::Object::Instantiate(m.templateName, m.position, m.rotation);
        // The first NetworkView constructed during Instantiate empties pending. If it is still
        // set, the template built no view, and it must be cleared so that a later, unrelated view
        // does not take this id.
        bool unclaimed = pending.has_value();
        pending.reset();
        if (!go) {
            engine::Log::Error("Network instantiation of unknown template \"" + m.templateName +
                               "\"");
        } else if (unclaimed) {
            engine::Log::Error("Template \"" + m.templateName + "\" has no network view");
        }
    }

    void OnDestroy(int viewId, int) override {
        if (NetworkView* v = Find(viewId)) DestroyLocal(v);
    }

    void OnStream(int sender, int viewId, const ValueList& values) override {
        NetworkView* v = Find(viewId);
        // Unlike a call, a stream for an unknown view is dropped without a log line.
        if (!v) return;
        MessageInfo info{sender, client->FindPlayer(sender), v, kSenderOwnsView};
        const auto& observed = v->Observed();
        // Returns false only for a value of the wrong type; a component that no longer exists
        // counts as read. Exceptions other than InvalidCast pass through to the caller.
        auto read = [&](NetworkBehaviour* b, Stream& s) {
            if (!b) return true;
            try {
                b->OnSerializeView(s, info);
                return true;
            } catch (const InvalidCast& e) {
                // The values read before the bad one stay applied.
                engine::Log::Error(std::string("InvalidCastException: ") + e.what());
                return false;
            }
        };
        if (std::vector<size_t> counts = StreamSegments(values, observed.size()); !counts.empty()) {
            // Each component reads its own part: a bad value ends only that part's read, so
            // the position read of the same view still happens.
            size_t at = 1;
            // Index 0 holds the lengths, so the parts start at 1: lengths {3,1} give the first
            // component values 1 to 3 and the second value 4. The offset moves on even for a
            // component that is gone, which keeps the later parts aligned.
            for (size_t i = 0; i < observed.size(); ++i) {
                Stream s(false, ValueList(values.begin() + long(at),
                                          values.begin() + long(at + counts[i])));
                at += counts[i];
                read(observed[i].Get(), s);
            }
            return;
        }
        // Without lengths the components share one stream, each reading on from where the one
        // before stopped. After a bad value the place of the next component's data is unknown, so
        // the whole read ends.
        Stream s(false, values);
        for (auto& ref : observed)
            if (!read(ref.Get(), s)) return;
    }

    void OnLeftRoom() override {
        DropRoomObjects();
        refusedLogged.clear();
    }
    void OnDisconnected() override {
        DropRoomObjects();
        refusedLogged.clear();
    }
};

// Null until the first S(). Destructors and OnDestroy test this pointer instead of calling S(), so
// tearing down a view does not start the network layer.
State* g_state = nullptr;

State& S() {
    if (!g_state) {
        // Assigned before the setup below, so a call back into S() during it finds the state
        // instead of building a second one. Reset keeps the object, which is why the engine
        // systems are added only once.
        g_state = new State();
        g_state->MakeClient();
        auto& rt = engine::Runtime::Get();
        rt.AddSystem(engine::Phase::Network, [] { S().client->Poll(); });
        rt.AddSystem(engine::Phase::EndOfFrame, [] { Network::Tick(); });
        engine::OnReset([] { Network::Reset(); });
        // The in-process service runs on the engine's clock, so tests stay deterministic.
        LoopbackServer::Default(EngineClock).Service().SetClock(EngineClock);
    }
    return *g_state;
}

}  // namespace

// ---- NetworkBehaviour / NetworkView -----------------------------------------------------------

NetworkView* NetworkBehaviour::networkView() const {
    return gameObject().GetComponent<NetworkView>();
}

const RpcTable& NetworkBehaviour::Rpcs() {
    if (!rpcs_) {
        // One table per concrete class, filled through the first instance that asks. Handlers must
        // therefore work on the object passed to invoke and not capture this instance. The table
        // sits behind a unique_ptr, so the cached rpcs_ stays valid when the map grows.
        auto& slot = S().tables[std::type_index(typeid(*this))];
        if (!slot) {
            slot = std::make_unique<RpcTable>();
            BindRpcs(*slot);
        }
        rpcs_ = slot.get();
    }
    return *rpcs_;
}

NetworkView::NetworkView() {
    State& s = S();
    if (s.pending) {
        viewId_ = s.pending->id;
        owner_ = s.pending->owner;
        template_ = s.pending->templ;
        // Cleared right away, so a second view in the same template does not take the same id.
        s.pending.reset();
        s.views[viewId_] = this;
    }
}

NetworkView::~NetworkView() {
    if (g_state && viewId_ > 0) {
        auto it = g_state->views.find(viewId_);
        if (it != g_state->views.end() && it->second == this) g_state->views.erase(it);
    }
}

void NetworkView::OnDestroy() {
    if (g_state && viewId_ > 0) {
        auto it = g_state->views.find(viewId_);
        if (it != g_state->views.end() && it->second == this) g_state->views.erase(it);
    }
}

void NetworkView::SetViewID(int id) {
    State& s = S();
    if (viewId_ > 0 && s.Find(viewId_) == this) s.views.erase(viewId_);
    viewId_ = id;
    // Zero or less leaves the view unregistered: it cannot be found and RPCValues refuses to call
    // on it.
    if (id <= 0) return;
    if (NetworkView* other = s.Find(id); other && other != this)
        engine::Log::Error("Two network views with id " + std::to_string(id));
    // On a clash the newcomer takes the entry. If A holds 5 and B sets 5, FindView(5) gives B, and
    // A's later removal leaves B's entry in place because it compares pointers.
    s.views[id] = this;
}

const Player* NetworkView::Owner() const {
    if (owner_ == 0) return nullptr;
    return S().client->FindPlayer(owner_);
}

bool NetworkView::IsMine() const {
    const Client& c = *S().client;
    if (IsSceneView()) return c.IsMasterClient();
    // The test against 0 keeps a view without an owner from counting as local should the local
    // actor number be 0 as well.
    return owner_ != 0 && owner_ == c.LocalActor();
}

bool NetworkView::RPCValues(const std::string& name, RpcTarget target, ValueList args) {
    if (viewId_ <= 0) {
        engine::Log::Error("Call \"" + name + "\" on an object without a network view id");
        return false;
    }
    return S().client->Rpc(viewId_, name, target, std::move(args));
}

// Offers the call to each behaviour on the object: first by name, then by the sender rule, then by
// exact argument types. Every handler that fits runs, and one that throws is logged without
// stopping the others. The result is true once a handler fitted, even if it threw.
bool NetworkView::Dispatch(const std::string& name, const ValueList& args,
                           const MessageInfo& info) {
    // Calls arrive by the thousand a second: no lists are built here. Components a handler
    // adds are not called; by index, as a handler may add some.
    auto sameTypes = [&args](const std::vector<ValueType>& types) {
        if (types.size() != args.size()) return false;
        for (size_t i = 0; i < types.size(); ++i)
            if (args[i].Type() != types[i]) return false;
        return true;
    };
    bool matched = false, refused = false;
    const auto& components = gameObject().Components();
    // n fixes the count at the start, which leaves out components added by a handler; the second
    // test guards the index should the list shrink meanwhile.
    for (size_t i = 0, n = components.size(); i < n && i < components.size(); ++i) {
        auto* b = engine::ComponentAs<NetworkBehaviour>(components[i].get());
        if (!b || b->IsDestroyed()) continue;
        const RpcTable& table = b->Rpcs();
        const auto* handlers = table.Find(name);
        if (!handlers) continue;
        if (!SenderAllowed(table.SenderRule(name), info.role)) {
            refused = true;
            continue;
        }
        for (const auto& h : *handlers) {
            if (!sameTypes(h.types)) continue;
            matched = true;
            try {
                h.invoke(*b, args, info);
            } catch (const std::exception& e) {
                engine::Log::Error("Call \"" + name + "\" failed: " + e.what());
            }
            // A handler may destroy its own object: the engine defers that to the end of
            // the frame, so the rest of this dispatch still runs on live components.
            if (b->IsDestroyed()) break;
        }
    }
    if (refused && !matched) {
        // emplace reports true only for a new pair, so each sender and call name is logged once
        // until the set is cleared on leaving the room, disconnecting or Reset.
        if (g_state && g_state->refusedLogged.emplace(info.senderActor, name).second)
            engine::Log::Warning("Dropped call \"" + name + "\" from actor " +
                                 std::to_string(info.senderActor) + " on " + gameObject().Name() +
                                 ": that sender may not send it");
        return false;
    }
    if (!matched)
        engine::Log::Error("No handler for call \"" + name + "\" with arguments (" +
                           TypeList(args) + ") on " + gameObject().Name());
    return matched;
}

// ---- Network ---------------------------------------------------------------------------------

Client& Network::GetClient() {
    return *S().client;
}
NetworkSettings& Network::Settings() {
    return S().settings;
}

bool Network::ConnectUsingSettings(const std::string& gameVersion) {
    return Connect(S().settings.serverAddress, gameVersion);
}

bool Network::Connect(const std::string& address, const std::string& gameVersion) {
    State& s = S();
    Address a;
    if (!ParseAddress(address, a)) return false;
    // The same client serves one connection after another, so the clock is set on both branches;
    // otherwise an engine clock from an earlier loopback connection would stay in use for a remote
    // server.
    if (a.loopback) {
        s.client->SetClock(EngineClock);
    } else {
        s.client->SetClock({});
    }
    return s.client->Connect(address, gameVersion);
}

engine::GameObject* Network::Instantiate(const std::string& templateName, Vector3 pos,
                                         Quaternion rot, int group) {
    (void)group;  // one interest group: everyone in the room
    State& s = S();
    if (!s.client->InRoom()) {
        engine::Log::Error("Network instantiation of \"" + templateName + "\" outside a room");
        return nullptr;
    }
    if (!engine::Templates::Has(templateName)) {
        engine::Log::Error("Network instantiation of unknown template \"" + templateName + "\"");
        return nullptr;
    }
    // The client hands out the id before the local object exists. That is why the room and the
    // template are checked first, and why a failed build below has to take the id back with
    // Destroy.
    int id = s.client->Instantiate(templateName, pos, rot);
    if (id == 0) {
        engine::Log::Error("No free network view id for \"" + templateName + "\"");
        return nullptr;
    }
    s.pending = State::Pending{id, s.client->LocalActor(), templateName};
    engine::GameObject* go = engine::Object::Instantiate(templateName, pos, rot);
    bool unclaimed = s.pending.has_value();
    s.pending.reset();
    if (!go || unclaimed) {
        engine::Log::Error("Template \"" + templateName + "\" made no networked object");
        s.client->Destroy(id);
        if (go) engine::Object::Destroy(go);
        return nullptr;
    }
    return go;
}

bool Network::Destroy(engine::GameObject* go) {
    if (!go) return false;
    State& s = S();
    NetworkView* v = go->GetComponent<NetworkView>();
    if (!v || v->IsSceneView() || v->viewID() <= 0) {
        engine::Log::Error("Network destroy of " + go->Name() +
                           ", which is not network-instantiated");
        return false;
    }
    // The client decides first; the local object goes only after it agrees, so a refused destroy
    // changes nothing here.
    if (!s.client->Destroy(v->viewID())) {
        engine::Log::Error("Network destroy of " + go->Name() + " refused: not the owner");
        return false;
    }
    s.DestroyLocal(v);
    return true;
}

void Network::DestroyPlayerObjects(int actor) {
    State& s = S();
    for (int id : s.client->DestroyPlayerObjects(actor))
        if (NetworkView* v = s.Find(id)) s.DestroyLocal(v);
}

void Network::LoadLevel(const std::string& scene) {
    S().client->LoadLevel(scene);
}

NetworkView* Network::FindView(int viewId) {
    return S().Find(viewId);
}

void Network::Register(NetworkView* v) {
    S().views[v->viewID()] = v;
}

void Network::Unregister(NetworkView* v) {
    State& s = S();
    auto it = s.views.find(v->viewID());
    if (it != s.views.end() && it->second == v) s.views.erase(it);
}

void Network::Tick() {
    State& s = S();
    Client& c = *s.client;
    if (c.InRoom()) {
        double now = EngineClock();
        // A rate of 20 gives 0.05 seconds. Rates below 1, zero and negatives included, count as 1,
        // which also avoids a division by zero.
        double interval = 1.0 / std::max(1.0f, s.settings.sendRate);
        if (now >= s.nextTick) {
            // Keeps a steady beat without catching up. With an interval of 0.1 and nextTick 5.0, a
            // frame at 5.03 sets 5.1; after a stall until 6.0 it sets 6.0, so the missed sends are
            // not made up in a burst.
            s.nextTick = std::max(s.nextTick + interval, now);
            std::vector<NetworkView*> mine;
            for (auto& [id, v] : s.views)
                if (!v->IsSceneView() && v->OwnerActorNr() == c.LocalActor() &&
                    !v->Observed().empty())
                    mine.push_back(v);
            // The map has no fixed order, so sorting by id makes the send order repeatable.
            std::sort(mine.begin(), mine.end(),
                      [](NetworkView* a, NetworkView* b) { return a->viewID() < b->viewID(); });
            for (NetworkView* v : mine) {
                Stream st(true);
                MessageInfo info{c.LocalActor(), c.LocalPlayer(), v, kSenderOwnsView};
                ByteArray counts;
                for (auto& ref : v->Observed()) {
                    size_t before = st.Values().size();
                    if (NetworkBehaviour* b = ref.Get()) b->OnSerializeView(st, info);
                    // One entry per observed component, 0 for one that is gone, so the list
                    // matches what StreamSegments expects. The length travels in one byte, so a
                    // component must write at most 255 values.
                    counts.push_back(uint8_t(std::min<size_t>(255, st.Values().size() - before)));
                }
                // Tested before the lengths go in front, as a packet with lengths would never look
                // empty.
                if (st.Values().empty()) continue;
                ValueList values = st.Take();
                // Several components: their parts' lengths go in front, one byte each.
                if (counts.size() > 1) values.insert(values.begin(), Value(std::move(counts)));
                c.SendStream(v->viewID(), std::move(values));
            }
        }
    }
    // Outside the tick test, so whatever the client has queued does not wait for the next stream
    // tick.
    c.Flush();
}

void Network::Reset() {
    if (!g_state) return;
    // Disconnecting comes before the map is cleared, because DropRoomObjects finds the room's
    // objects through it. The RPC tables are kept, since behaviours hold plain pointers to them.
    g_state->client->Disconnect();
    g_state->views.clear();
    g_state->pending.reset();
    g_state->nextTick = 0;
    g_state->refusedLogged.clear();
    g_state->settings = NetworkSettings{};
    g_state->MakeClient();
    LoopbackServer::ResetDefault();
    LoopbackServer::Default(EngineClock);
}

}  // namespace net
