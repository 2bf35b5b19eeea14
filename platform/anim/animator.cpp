#include "platform/anim/animator.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace anim {

void Animator::AddState(std::string name, float length, bool loop) {
    for (auto& s : m_States)
        if (s.name == name) {
            s.length = length;
            s.loop = loop;
            return;
        }
    m_States.push_back({std::move(name), length, loop});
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
void Animator::SetTrigger(std::string_view name) {
    SetBool(name, true);
}
void Animator::ResetTrigger(std::string_view name) {
    SetBool(name, false);
}

namespace {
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
    m_Current.time = m_Current.length > 0 ? normalizedTime * m_Current.length : 0.0f;
    m_Current.normalizedTime = m_Current.length > 0 ? normalizedTime : 0.0f;
    m_History.push_back(name);
}

bool Animator::IsInitialized() const {
    return m_Awoken && IsActiveAndEnabled();
}

void Animator::OnEnable() {
    if (!defaultState.empty() && m_Current.name.empty()) Play(defaultState);
}

void Animator::Update() {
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
            float a = std::fmod(before, len), b = a + step;
            for (float t = e.time; t < b; t += len)
                if (t >= a && (t > a || before == 0)) calls.push_back(e.method);
        } else if ((e.time > before || (before == 0 && e.time == 0)) && e.time <= after &&
                   (len <= 0 || e.time <= len)) {
            calls.push_back(e.method);
        }
    }
    m_Current.time = after;
    if (len > 0) {
        m_Current.normalizedTime = after / len;
        if (!m_Current.loop && m_Current.time > len) m_Current.time = len;
    }
    std::string state = m_Current.name;
    for (auto& method : calls) {
        gameObject().SendMessage(method);
        if (m_Current.name != state || IsDestroyed()) break;  // an event changed state
    }
}

}  // namespace anim
