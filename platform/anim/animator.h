#pragma once
// Animator: parameters are stored and read back, states are played by name, and timed
// events call a method by name on the object (SendMessage). A state with a clip moves what
// the clip's curves are bound to (transforms, UI colour and alpha, active flags) as its
// time runs, headless too: on entry, then every frame after the time advanced. A looping
// state wraps its clip; any other holds the clip's last values.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/runtime.h"

namespace anim {

struct AnimatorStateInfo {
    std::string name;
    float time = 0;            // seconds in the state (scaled by speed)
    float length = 0;          // 0 when the state has no declared length
    float normalizedTime = 0;  // time / length, or 0 without a length
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

// A test on a parameter: Greater / Less than the threshold, Equals it, or the bool If /
// IfNot set.
struct AnimatorCondition {
    enum class Mode { Greater, Less, Equals, NotEqual, If, IfNot };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0;
};

class Animator : public engine::Component {
public:
    ENGINE_COPYABLE(Animator)
    float speed = 1;
    // Played when the animator is enabled, if set.
    std::string defaultState;

    // Declares a state. Once any state is declared, playing an unknown one logs a warning
    // and is ignored; with none declared, any name plays.
    void AddState(std::string name, float length = 0, bool loop = false);
    // A state that moves things; its length is the clip's.
    void AddState(std::string name, AnimationClip clip, bool loop = false);
    // Calls `method` on this object's components when the state reaches `time` seconds.
    void AddEvent(std::string_view state, float time, std::string method);
    bool HasState(std::string_view name) const;
    // Goes from `from` ("" for any state) to `to` once every condition holds (none: when
    // the `from` state's time is up). Checked every frame before the time advances, in the
    // order added; a transition to the state already playing is skipped.
    void AddTransition(std::string from, std::string to,
                       std::vector<AnimatorCondition> conditions = {});

    void SetFloat(std::string_view name, float v);
    void SetBool(std::string_view name, bool v);
    void SetInteger(std::string_view name, int v);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // 0 / false for a parameter never set; a value read with another type converts.
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // normalizedTime in [0, 1] of the state's length (ignored without a length).
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void CrossFade(std::string_view state, float duration) { Play(state); }
    const AnimatorStateInfo& CurrentState() const { return m_Current; }
    const std::string& CurrentStateName() const { return m_Current.name; }
    bool IsInState(std::string_view name) const { return m_Current.name == name; }
    // Every state played, in order (tests and debugging).
    const std::vector<std::string>& PlayHistory() const { return m_History; }
    // An enabled animator on an active object, after creation.
    bool IsInitialized() const;

    void Awake() override { m_Awoken = true; }
    void OnEnable() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    using Value = std::variant<float, int, bool>;
    struct State {
        std::string name;
        float length = 0;
        bool loop = false;
        AnimationClip clip;
    };
    struct Transition {
        std::string from, to;
        std::vector<AnimatorCondition> conditions;
    };
    bool Holds(const AnimatorCondition& c) const;
    void RunTransitions();
    struct Event {
        std::string state;
        float time;
        std::string method;
    };
    const State* FindState(std::string_view name) const;
    void Enter(const std::string& name, float normalizedTime);
    // Poses the current state's bindings at its time.
    void Apply();
    engine::Vector3 RestEuler(engine::GameObject& go);

    std::map<std::string, Value, std::less<>> m_Params;
    std::vector<State> m_States;
    std::vector<Event> m_Events;
    std::vector<Transition> m_Transitions;
    std::vector<std::string> m_History;
    AnimatorStateInfo m_Current;
    // The current state's binding targets, by curve index.
    std::vector<engine::Ref<engine::GameObject>> m_Targets;
    // Local Euler angles each rotated object had when first bound: the axes a clip leaves
    // alone come from here, so rotations never drift through Euler read-backs.
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Vector3>> m_Rest;
    bool m_Awoken = false;
};

}  // namespace anim
