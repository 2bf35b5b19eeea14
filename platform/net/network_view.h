#pragma once
// The engine side of the service: network views on objects, remote calls dispatched by
// name and exact argument types, and the per-tick state stream.
//
// A component declares who may send each of its calls beside the handler binding; the
// dispatcher drops a call from anyone else before the handler runs (logged once per sender
// and call name):
//
//   void WeaponController::BindRpcs(net::RpcTable& t) {
//       t.Add("ChangeWeapon", &WeaponController::ChangeWeapon, net::SentBy::Owner);
//       t.Add("FlagCapture", &NetPlayer::FlagCapture, net::SentBy::MasterClient);
//       t.Add("OnPickup", &PickupBase::OnPickup);  // anyone
//   }
//
// Owner means the view's owner, and the master client for a scene view. The rule belongs to
// the call name: overloads of one name share it.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/net/client.h"

namespace net {

class NetworkView;

// Who sent the message being handled.
struct MessageInfo {
    int senderActor = 0;
    const Player* sender = nullptr;  // null when the sender has left
    NetworkView* view = nullptr;
    uint8_t role = 0;  // SenderRole bits: what the sender was when it sent the call
};

// Who may send a remote call.
enum class SentBy : uint8_t { Anyone, Owner, MasterClient };

// True when a call from a sender with these SenderRole bits passes the rule.
inline bool SenderAllowed(SentBy rule, uint8_t role) {
    switch (rule) {
        case SentBy::Anyone:
            return true;
        case SentBy::Owner:
            return (role & kSenderOwnsView) != 0;
        case SentBy::MasterClient:
            return (role & kSenderWasMaster) != 0;
    }
    return false;
}

template <class T>
struct WireTypeOf;
template <>
struct WireTypeOf<bool> {
    static constexpr ValueType value = ValueType::Bool;
};
template <>
struct WireTypeOf<uint8_t> {
    static constexpr ValueType value = ValueType::Byte;
};
template <>
struct WireTypeOf<int16_t> {
    static constexpr ValueType value = ValueType::Short;
};
template <>
struct WireTypeOf<int32_t> {
    static constexpr ValueType value = ValueType::Int;
};
template <>
struct WireTypeOf<int64_t> {
    static constexpr ValueType value = ValueType::Long;
};
template <>
struct WireTypeOf<float> {
    static constexpr ValueType value = ValueType::Float;
};
template <>
struct WireTypeOf<double> {
    static constexpr ValueType value = ValueType::Double;
};
template <>
struct WireTypeOf<std::string> {
    static constexpr ValueType value = ValueType::Text;
};
template <>
struct WireTypeOf<ByteArray> {
    static constexpr ValueType value = ValueType::Bytes;
};
template <>
struct WireTypeOf<IntArray> {
    static constexpr ValueType value = ValueType::Ints;
};
template <>
struct WireTypeOf<Vector3> {
    static constexpr ValueType value = ValueType::Vector3;
};
template <>
struct WireTypeOf<Quaternion> {
    static constexpr ValueType value = ValueType::Quaternion;
};

// The remote-call handlers of one component class, with their declared parameter types.
class RpcTable {
public:
    using Invoker = std::function<void(engine::Component&, const ValueList&, const MessageInfo&)>;
    struct Handler {
        std::vector<ValueType> types;
        Invoker invoke;
    };

    // Handlers take the call's arguments, optionally followed by `const MessageInfo&`.
    // `sentBy` says who may send the call; a second binding of the name may not say
    // otherwise.
    template <class T, class... A>
    void Add(const std::string& name, void (T::*fn)(A...), SentBy sentBy = SentBy::Anyone) {
        auto [rule, fresh] = rules_.emplace(name, sentBy);
        if (!fresh && rule->second != sentBy)
            throw std::logic_error("call \"" + name + "\" bound with two sender rules");
        if constexpr (LastIsInfo<A...>::value) {
            AddWithInfo<T>(name, fn, std::make_index_sequence<sizeof...(A) - 1>{});
        } else {
            AddPlain<T>(name, fn, std::index_sequence_for<A...>{});
        }
    }

    const std::vector<Handler>* Find(const std::string& name) const {
        auto it = handlers_.find(name);
        return it == handlers_.end() ? nullptr : &it->second;
    }
    SentBy SenderRule(const std::string& name) const {
        auto it = rules_.find(name);
        return it == rules_.end() ? SentBy::Anyone : it->second;
    }

private:
    template <class... A>
    struct LastIsInfo : std::false_type {};
    template <class A0, class... A>
    struct LastIsInfo<A0, A...> {
        static constexpr bool value =
            std::is_same_v<std::decay_t<std::tuple_element_t<sizeof...(A), std::tuple<A0, A...>>>,
                           MessageInfo>;
    };
    template <class T, class F, size_t... I>
    void AddPlain(const std::string& name, F fn, std::index_sequence<I...>) {
        using Args = typename MemberArgs<F>::type;
        Handler h;
        h.types = {WireTypeOf<std::decay_t<std::tuple_element_t<I, Args>>>::value...};
        h.invoke = [fn](engine::Component& c, const ValueList& v, const MessageInfo&) {
            (static_cast<T&>(c).*
             fn)(*v[I].template Get<std::decay_t<std::tuple_element_t<I, Args>>>()...);
        };
        handlers_[name].push_back(std::move(h));
    }
    template <class T, class F, size_t... I>
    void AddWithInfo(const std::string& name, F fn, std::index_sequence<I...>) {
        using Args = typename MemberArgs<F>::type;
        Handler h;
        h.types = {WireTypeOf<std::decay_t<std::tuple_element_t<I, Args>>>::value...};
        h.invoke = [fn](engine::Component& c, const ValueList& v, const MessageInfo& info) {
            (static_cast<T&>(c).*fn)(
                *v[I].template Get<std::decay_t<std::tuple_element_t<I, Args>>>()..., info);
        };
        handlers_[name].push_back(std::move(h));
    }
    template <class F>
    struct MemberArgs;
    template <class T, class... A>
    struct MemberArgs<void (T::*)(A...)> {
        using type = std::tuple<A...>;
    };

    std::map<std::string, std::vector<Handler>> handlers_;
    std::map<std::string, SentBy> rules_;
};

// Thrown by a typed stream read that finds another type; it ends that packet's reading.
class InvalidCast : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Stream {
public:
    explicit Stream(bool writing, ValueList values = {})
        : writing_(writing), values_(std::move(values)) {}
    bool IsWriting() const { return writing_; }
    bool IsReading() const { return !writing_; }
    void SendNext(Value v) { values_.push_back(std::move(v)); }
    // Throws InvalidCast when the next value is missing or of another type.
    template <class T>
    T ReceiveNext() {
        if (next_ >= values_.size()) throw InvalidCast("stream read past its last value");
        const Value& v = values_[next_];
        const T* p = v.Get<T>();
        if (!p)
            throw InvalidCast(std::string("stream value is ") + TypeName(v.Type()) + ", not " +
                              TypeName(WireTypeOf<T>::value));
        ++next_;
        return *p;
    }
    const ValueList& Values() const { return values_; }
    ValueList Take() { return std::move(values_); }

private:
    bool writing_;
    ValueList values_;
    size_t next_ = 0;
};

// Base of components that handle remote calls or take part in the stream.
class NetworkBehaviour : public engine::Component {
public:
    NetworkView* networkView() const;
    // Override to declare remote-call handlers; call the base class's version first.
    virtual void BindRpcs(RpcTable& table) {}
    // The owner writes, every other copy reads, each network tick (when observed).
    virtual void OnSerializeView(Stream& stream, const MessageInfo& info) {}
    const RpcTable& Rpcs();

private:
    const RpcTable* rpcs_ = nullptr;
};

class NetworkView : public engine::Component {
public:
    NetworkView();
    ~NetworkView() override;

    int viewID() const { return viewId_; }
    // Scene views: the scene builder gives every client the same id (1..999).
    void SetViewID(int id);
    bool IsSceneView() const { return viewId_ > 0 && viewId_ < kViewsPerSlot; }
    int OwnerActorNr() const { return owner_; }
    // Null for scene views and when the owner is not in the room.
    const Player* Owner() const;
    // The owner's copy; a scene view counts as the master client's.
    bool IsMine() const;
    const std::string& InstantiatedFrom() const { return template_; }

    // The components whose OnSerializeView runs each tick, in order.
    void Observe(NetworkBehaviour* b) { observed_.emplace_back(b); }
    const std::vector<engine::Ref<NetworkBehaviour>>& Observed() const { return observed_; }

    // Sends with the exact C++ types of the arguments: pass uint8_t for a byte, int16_t
    // for a short.
    template <class... A>
    bool RPC(const std::string& name, RpcTarget target, A&&... args) {
        return RPCValues(name, target, ValueList{Value(std::forward<A>(args))...});
    }
    bool RPCValues(const std::string& name, RpcTarget target, ValueList args);

    // Runs a received call on every network behaviour of this object whose handler has
    // this name and exactly these argument types, when the behaviour's sender rule lets
    // info's sender send it. False when none ran.
    bool Dispatch(const std::string& name, const ValueList& args, const MessageInfo& info);

    void OnDestroy() override;

private:
    friend class Network;
    int viewId_ = 0;
    int owner_ = 0;
    std::string template_;
    std::vector<engine::Ref<NetworkBehaviour>> observed_;
};

}  // namespace net
