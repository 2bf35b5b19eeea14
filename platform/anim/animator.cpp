/*
 * Runs a small state machine over named states and poses objects from the current state's clip.
 * Update first lets a transition switch state, then advances the time, applies the curves and last
 * sends the events passed on the way. Play and transitions both end in Enter, which resets the
 * time and resolves the clip's paths to objects once, so that Apply only walks two lists of
 * matching order. Curves and events can themselves change the state or switch the object off, so
 * the current state is checked again after each such step.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace anim {

// Adding a known name changes its length and loop flag but keeps the clip it has.
void Animator::AddState(std::string name, float length, bool loop) {
    for (auto& s : m_States)
        if (s.name == name) {
            s.length = length;
            s.loop = loop;
            return;
        }
    m_States.push_back({std::move(name), length, loop, {}});
}

void Animator::AddState(std::string name, AnimationClip clip, bool loop) {
    // The length must be read before the clip is moved into the state below.
    float length = clip.Length();
    AddState(name, length, loop);
    for (auto& s : m_States)
        if (s.name == name) s.clip = std::move(clip);
}

void Animator::AddTransition(std::string from, std::string to,
                             std::vector<AnimatorCondition> conditions) {
    m_Transitions.push_back({std::move(from), std::move(to), std::move(conditions)});
}

bool Animator::Holds(const AnimatorCondition& c) const {
    using M = AnimatorCondition::Mode;
    // A parameter never set reads as 0 or false, so IfNot holds for it, and so does Less with a
    // threshold above 0.
    switch (c.mode) {
        case M::Greater:
            return GetFloat(c.parameter) > c.threshold;
        case M::Less:
            return GetFloat(c.parameter) < c.threshold;
        case M::Equals:
            return GetFloat(c.parameter) == c.threshold;
        case M::NotEqual:
            return GetFloat(c.parameter) != c.threshold;
        case M::If:
            return GetBool(c.parameter);
        case M::IfNot:
            return !GetBool(c.parameter);
    }
    return false;
}

void Animator::RunTransitions() {
    // Transitions are tried in the order they were added, and the first that holds wins; at most
    // one is taken per call.
    for (auto& t : m_Transitions) {
        // An empty from matches any state. Skipping the current state as a target stops such a
        // transition from restarting it on every update while its conditions hold.
        if (t.to == m_Current.name || (!t.from.empty() && t.from != m_Current.name)) continue;
        bool all = true;
        for (auto& c : t.conditions) all = all && Holds(c);
        // Without conditions: when the state has run its length.
        if (t.conditions.empty())
            all = !t.from.empty() && m_Current.length > 0 && m_Current.time >= m_Current.length;
        if (!all) continue;
        Play(t.to);
        return;
    }
}

void Animator::AddEvent(std::string_view state, float time, std::string method) {
    m_Events.push_back({std::string(state), time, std::move(method)});
}

bool Animator::HasState(std::string_view name) const {
    return FindState(name) != nullptr;
}

const Animator::State* Animator::FindState(std::string_view name) const {
    for (auto& s : m_States)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::SetFloat(std::string_view name, float v) {
    m_Params.insert_or_assign(std::string(name), Value(v));
}
void Animator::SetBool(std::string_view name, bool v) {
    m_Params.insert_or_assign(std::string(name), Value(v));
}
void Animator::SetInteger(std::string_view name, int v) {
    m_Params.insert_or_assign(std::string(name), Value(v));
}
// A trigger is stored as a plain bool and reads true until it is reset or set anew.
void Animator::SetTrigger(std::string_view name) {
    SetBool(name, true);
}
void Animator::ResetTrigger(std::string_view name) {
    SetBool(name, false);
}

namespace {
// Lets a parameter be read as another type than it was set with: true reads as 1, and a float of
// 2.7 reads as the integer 2.
template <class T, class V>
T As(const V& v) {
    return std::visit([](auto x) { return static_cast<T>(x); }, v);
}
}  // namespace

float Animator::GetFloat(std::string_view name) const {
    auto it = m_Params.find(name);
    return it == m_Params.end() ? 0.0f : As<float>(it->second);
}
bool Animator::GetBool(std::string_view name) const {
    auto it = m_Params.find(name);
    return it != m_Params.end() && std::visit([](auto x) { return x != 0; }, it->second);
}
int Animator::GetInteger(std::string_view name) const {
    auto it = m_Params.find(name);
    return it == m_Params.end() ? 0 : As<int>(it->second);
}
bool Animator::HasParameter(std::string_view name) const {
    return m_Params.find(name) != m_Params.end();
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    // An animator without any states accepts every name and just records it. Once states exist, an
    // unknown name is logged and the current state goes on. Playing the current state again
    // restarts it.
    if (!m_States.empty() && !FindState(state)) {
        engine::Log::Warning("Animator on " + gameObject().Name() + ": no state " +
                             std::string(state));
        return;
    }
    Enter(std::string(state), normalizedTime);
}

void Animator::Enter(const std::string& name, float normalizedTime) {
    const State* s = FindState(name);
    m_Current = AnimatorStateInfo{};
    m_Current.name = name;
    m_Current.length = s ? s->length : 0.0f;
    m_Current.loop = s && s->loop;
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    // The start is a fraction of the length: 0.25 of a state of length 2 begins at time 0.5. A
    // state without a length starts at 0.
    m_Current.time = m_Current.length > 0 ? normalizedTime * m_Current.length : 0.0f;
    m_Current.normalizedTime = m_Current.length > 0 ? normalizedTime : 0.0f;
    m_History.push_back(name);
    // m_Targets must match the clip's curves index by index, so a path that finds no object still
    // adds a null entry, which Apply skips.
    m_Targets.clear();
    if (s && !s->clip.Empty()) {
        engine::Transform& root = transform();
        for (auto& c : s->clip.Curves()) {
            engine::Transform* t = c.path.empty() ? &root : root.Find(c.path);
            m_Targets.emplace_back(t ? &t->gameObject() : nullptr);
        }
    }
    // Poses the objects at once instead of leaving the previous state's pose until the next
    // update.
    Apply();
}

// Remembers an object's angles from the first time a rotation curve drives it. Axes without a
// curve take these values, because angles read back from a rotation may come out as a different
// but equivalent set.
engine::Vector3 Animator::RestEuler(engine::GameObject& go) {
    for (auto& [ref, euler] : m_Rest)
        if (ref.Get() == &go) return euler;
    engine::Vector3 e = go.transform().LocalEulerAngles();
    m_Rest.emplace_back(&go, e);
    return e;
}

void Animator::Apply() {
    const State* s = FindState(m_Current.name);
    if (!s || m_Targets.empty()) return;
    float t = m_Current.time;
    // A looping state's time keeps growing and is wrapped only here: time 5 on a length of 2
    // samples the curves at 1.
    if (s->loop && s->length > 0) t = std::fmod(t, s->length);
    using P = AnimatedProperty;
    struct Turn {
        engine::GameObject* go;
        engine::Vector3 euler;
    };
    // Rotation curves are gathered per object and written once after the loop, so that three axes
    // make one rotation.
    std::vector<Turn> turns;
    const auto& curves = s->clip.Curves();
    for (size_t i = 0; i < curves.size() && i < m_Targets.size(); ++i) {
        engine::GameObject* go = m_Targets[i].Get();
        if (!go) continue;
        const float v = curves[i].curve.Evaluate(t);
        engine::Transform& tr = go->transform();
        const P p = curves[i].property;
        switch (p) {
            case P::PositionX:
            case P::PositionY:
            case P::PositionZ: {
                // Reads the whole vector and changes one component, so axes without a curve keep
                // their present value.
                engine::Vector3 pos = tr.LocalPosition();
                (p == P::PositionX ? pos.x : p == P::PositionY ? pos.y : pos.z) = v;
                tr.SetLocalPosition(pos);
                break;
            }
            case P::ScaleX:
            case P::ScaleY:
            case P::ScaleZ: {
                engine::Vector3 sc = tr.LocalScale();
                (p == P::ScaleX ? sc.x : p == P::ScaleY ? sc.y : sc.z) = v;
                tr.SetLocalScale(sc);
                break;
            }
            case P::RotationX:
            case P::RotationY:
            case P::RotationZ: {
                Turn* turn = nullptr;
                for (auto& x : turns)
                    if (x.go == go) turn = &x;
                if (!turn) turn = &turns.emplace_back(Turn{go, RestEuler(*go)});
                (p == P::RotationX   ? turn->euler.x
                 : p == P::RotationY ? turn->euler.y
                                     : turn->euler.z) = v;
                break;
            }
            case P::ColorR:
            case P::ColorG:
            case P::ColorB:
            case P::ColorA:
                if (auto* g = go->GetComponent<ui::Graphic>()) {
                    engine::Color& c = g->color;
                    (p == P::ColorR ? c.r : p == P::ColorG ? c.g : p == P::ColorB ? c.b : c.a) = v;
                }
                break;
            case P::GroupAlpha:
                if (auto* g = go->GetComponent<ui::CanvasGroup>()) g->alpha = v;
                break;
            case P::Active:
                go->SetActive(v > 0.5f);
                break;
        }
        // An Active curve may have switched off this object or one above it; the remaining curves
        // are then left unapplied.
        if (IsDestroyed() || !gameObject().ActiveInHierarchy()) return;
    }
    for (auto& turn : turns) turn.go->transform().SetLocalEulerAngles(turn.euler);
}

// RestEuler finds its entries by object identity, so the remembered angles have to follow the
// clone map along with the targets.
void Animator::RemapReferences(const engine::CloneMap& map) {
    map.Remap(m_Targets);
    for (auto& rest : m_Rest) map.Remap(rest.first);
}

bool Animator::IsInitialized() const {
    return m_Awoken && IsActiveAndEnabled();
}

void Animator::OnEnable() {
    // Only an animator that has not entered a state starts the default one; enabling it again
    // resumes the state and time it had.
    if (!defaultState.empty() && m_Current.name.empty()) Play(defaultState);
}

void Animator::Update() {
    // Transitions run even when speed or the frame time is zero. A state entered here already
    // advances in this same update.
    if (!m_Transitions.empty()) RunTransitions();
    if (m_Current.name.empty()) return;
    float before = m_Current.time;
    float step = engine::Time::DeltaTime() * speed;
    if (!(step > 0)) return;
    float after = before + step;
    // Events between the old and the new time; a looping state wraps.
    std::vector<std::string> calls;
    float len = m_Current.length;
    for (auto& e : m_Events) {
        if (e.state != m_Current.name) continue;
        if (m_Current.loop && len > 0) {
            // Works on the wrapped time and lets b run past the length. With length 2, a = 1.9 and
            // a step of 0.3, b is 2.2, so an event at 0.1 is met again at 2.1 and called.
            float a = std::fmod(before, len), b = a + step;
            for (float t = e.time; t < b; t += len)
                if (t >= a && (t > a || before == 0)) calls.push_back(e.method);
        } else if ((e.time > before || (before == 0 && e.time == 0)) && e.time <= after &&
                   (len <= 0 || e.time <= len)) {
            // The time is later held at the length, so an event at the very end is not called
            // again: from 1.9 to 2.1 on a length of 2 it fires, and after that before is 2.
            calls.push_back(e.method);
        }
    }
    m_Current.time = after;
    if (len > 0) {
        m_Current.normalizedTime = after / len;
        // Holding the time at the length keeps the last pose and lets a transition without
        // conditions see the state as finished on the next update.
        if (!m_Current.loop && m_Current.time > len) m_Current.time = len;
    }
    std::string state = m_Current.name;
    Apply();
    // If applying the curves led to another state, the events collected for the old one are
    // dropped.
    if (m_Current.name != state || IsDestroyed()) return;
    // The method names were copied into calls beforehand, so a handler may add events or play a
    // state without disturbing this loop.
    for (auto& method : calls) {
        gameObject().SendMessage(method);
        if (m_Current.name != state || IsDestroyed()) break;  // an event changed state
    }
}

}  // namespace anim
