#pragma once
// The one world of the process: objects, scenes, templates, time, timed calls, routines
// and the frame loop. Settled rules:
// - Awake and OnEnable run inside Instantiate (and AddComponent on a live object), before
//   it returns. A scene load creates all the scene's objects, then runs their Awakes in
//   creation order, then fires the scene-loaded event. Start runs before an object's first
//   Update, in a pass of its own at the start of the update phase.
// - Frame order: Input systems, UI systems, Network systems (while the message queue
//   runs), fixed steps (FixedUpdate, then FixedStep systems: physics and contacts), Start
//   pass, Update, due timed calls, routines, LateUpdate, LateUpdate systems, deferred
//   destroys and the scene load, EndOfFrame systems (network sends), Render systems.
// - Find by type, tag or name returns active objects in creation order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

enum class Phase { Input, UI, Network, FixedStep, LateUpdate, EndOfFrame, Render, Count };

// Builds the root object of a template; the runtime runs the Awakes afterwards.
using TemplateBuilder = std::function<GameObject*()>;
// Creates a scene's objects.
using SceneBuilder = std::function<void()>;

enum class LoadSceneMode { Single };
using SceneLoadedHandler = std::function<void(const std::string& scene, LoadSceneMode mode)>;

class Runtime {
public:
    static Runtime& Get();

    // One frame with the given unscaled delta in seconds.
    void Frame(float unscaledDelta);

    // Destroys every object, clears scenes, templates, timers and time, then runs the
    // reset hooks of other libraries. Systems stay registered.
    void Reset();

    int AddSystem(Phase phase, std::function<void()> fn);
    void RemoveSystem(int id);

    void SetApplicationPaused(bool paused);

    // Internal to the engine's own classes.
    GameObject* NewObject(std::string name);
    void AttachComponent(GameObject& go, std::unique_ptr<Component> c);
    void OnActiveChanged(GameObject& go, bool wasActive);
    void DestroyObject(GameObject* go, float delay);
    void DestroyComponent(Component* c);
    void DestroyImmediate(GameObject* go);
    GameObject* Instantiate(std::string_view templateName, const Vector3* pos,
                            const Quaternion* rot, Transform* parent);
    GameObject* Clone(GameObject& original, const Vector3* pos, const Quaternion* rot,
                      Transform* parent);
    void ScheduleInvoke(Component& c, std::string_view method, float delay, float period);
    void CancelInvoke(Component& c, std::string_view method);
    void CancelAllInvokes(Component& c);
    bool IsInvoking(const Component& c, std::string_view method) const;
    void StartRoutine(Component& c, std::string name, Routine r);
    void StopRoutine(Component& c, std::string_view name);
    void StopAllRoutines(Component& c);
    const MethodTable& MethodsFor(const Component& c);
    GameObject* FindById(uint64_t id) const;
    Component* FindComponentById(uint64_t id) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_Objects; }

    // Templates and scenes.
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    void RegisterScene(std::string name, SceneBuilder builder);
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    void LoadSceneNow(std::string_view name);
    const std::string& ActiveSceneName() const { return m_ActiveScene; }
    int ActiveSceneBuildIndex() const;
    bool HasScene(std::string_view name) const;
    bool IsSceneLoadPending() const { return !m_PendingScene.empty(); }
    int AddSceneLoadedHandler(SceneLoadedHandler handler);
    void RemoveSceneLoadedHandler(int id);
    void MarkPersistent(GameObject& go);

    // Time.
    struct TimeState {
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        float maximumDeltaTime = 0.3333333f;
        uint64_t frameCount = 0;
        bool inFixedStep = false;
    };
    TimeState& Time() { return m_Time; }

    static void AddResetHook(std::function<void()> fn);

    // Process-wide state of another library (registries, mixers), owned by the runtime so
    // that one order of tear-down holds at exit: made on first use, destroyed after every
    // object (whose destructors may still reach it), in the reverse order of creation.
    template <class T>
    static T& Shared() {
        static T* const state = [] {
            auto slot = std::make_unique<SharedSlot<T>>();
            T* value = &slot->value;
            Get().m_Shared.push_back(std::move(slot));
            return value;
        }();
        return *state;
    }

    Runtime();
    // Routines, then objects, then the shared state.
    ~Runtime();

private:
    struct SharedBase {
        virtual ~SharedBase() = default;
    };
    template <class T>
    struct SharedSlot final : SharedBase {
        T value{};
    };

    struct InvokeSlot;
    struct RoutineSlot;
    struct HeapEntry;
    struct System {
        int id;
        Phase phase;
        std::function<void()> fn;
    };

    void RunSystems(Phase phase);
    void FlushAwakes();
    void AwakeAndEnable(Component& c);
    void RunStartPass();
    void RunTimedCalls();
    void RunRoutines();
    void ProcessDestroys();
    void FinishDestroy(GameObject& go);
    void ProcessSceneLoad();
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);
    void StopRoutinesOf(GameObject& go);
    void ResumeRoutine(uint32_t slot);
    void StopRoutineSlot(uint32_t slot);
    void FreeRoutineSlot(uint32_t slot);
    void FreeInvoke(uint32_t slot);
    void Compact();
    // One per-frame pass: calls `call` on each component the pass has at its start.
    template <class Call>
    void RunPass(int pass, bool Component::*nothing, const char* failed, Call call);

    std::vector<std::unique_ptr<GameObject>> m_Objects;
    std::unordered_map<uint64_t, GameObject*> m_ById;
    std::unordered_map<uint64_t, Component*> m_ComponentsById;
    // What each per-frame pass (fixed step, update, late update) calls, in creation order. A
    // component leaves a pass once it shows it has nothing for it, so the passes only walk
    // the few that do.
    static constexpr int kFixedPass = 0, kUpdatePass = 1, kLatePass = 2, kPassCount = 3;
    std::vector<Component*> m_Passes[kPassCount];
    uint64_t m_NextId = 1;
    int m_BuildDepth = 0;
    std::vector<Component*> m_PendingAwake;
    std::vector<uint64_t> m_StartQueue;  // component ids
    std::vector<GameObject*> m_DestroyQueue;
    struct DelayedDestroy {
        double due;
        uint64_t objectId;
    };
    std::vector<DelayedDestroy> m_DelayedDestroys;
    bool m_NeedsCompact = false;

    std::vector<InvokeSlot> m_InvokeSlots;
    std::vector<uint32_t> m_FreeInvokeSlots;
    std::vector<HeapEntry> m_InvokeHeap;
    uint64_t m_InvokeSeq = 0;

    std::vector<RoutineSlot> m_Routines;
    std::vector<uint32_t> m_FreeRoutineSlots;

    std::unordered_map<std::type_index, std::unique_ptr<MethodTable>> m_MethodTables;
    std::unordered_map<std::string, TemplateBuilder> m_Templates;
    std::vector<std::pair<std::string, SceneBuilder>> m_Scenes;
    std::string m_ActiveScene;
    std::string m_PendingScene;
    std::vector<std::pair<int, SceneLoadedHandler>> m_SceneLoaded;
    int m_NextHandlerId = 1;

    std::vector<System> m_Systems;
    int m_NextSystemId = 1;
    TimeState m_Time;
    double m_FixedAccumulator = 0;
    std::vector<std::unique_ptr<SharedBase>> m_Shared;  // creation order
};

// Another library's process-wide state, cleared by Runtime::Reset.
inline void OnReset(std::function<void()> fn) {
    Runtime::AddResetHook(std::move(fn));
}

class Time {
public:
    static float DeltaTime() { return Runtime::Get().Time().deltaTime; }
    static float UnscaledDeltaTime() { return Runtime::Get().Time().unscaledDeltaTime; }
    static float FixedDeltaTime() { return Runtime::Get().Time().fixedDeltaTime; }
    static void SetFixedDeltaTime(float v) { Runtime::Get().Time().fixedDeltaTime = v; }
    static float time() { return static_cast<float>(Runtime::Get().Time().time); }
    static double TimeAsDouble() { return Runtime::Get().Time().time; }
    static float UnscaledTime() { return static_cast<float>(Runtime::Get().Time().unscaledTime); }
    static float TimeScale() { return Runtime::Get().Time().timeScale; }
    static void SetTimeScale(float s) { Runtime::Get().Time().timeScale = s < 0 ? 0 : s; }
    static uint64_t FrameCount() { return Runtime::Get().Time().frameCount; }
    static float RealtimeSinceStartup() { return UnscaledTime(); }
};

// Instantiate, destroy and find.
class Object {
public:
    static GameObject* Instantiate(std::string_view templateName);
    static GameObject* Instantiate(std::string_view templateName, Vector3 pos, Quaternion rot,
                                   Transform* parent = nullptr);
    static GameObject* Instantiate(std::string_view templateName, Transform* parent);
    // Objects made from a template are rebuilt from it. Others are copied: names, tags,
    // layers, placement, children and every component with a copy (Component::Copy), with
    // references inside the tree pointing at the clone; the Awakes run after all of that.
    static GameObject* Instantiate(GameObject& original);
    static GameObject* Instantiate(GameObject& original, Transform* parent);
    static GameObject* Instantiate(GameObject& original, Vector3 pos, Quaternion rot,
                                   Transform* parent = nullptr);

    // Destroy is deferred to the end of the frame (or after the delay, in scaled time).
    static void Destroy(GameObject* go, float delay = 0);
    static void Destroy(Component* c);
    static void DestroyImmediate(GameObject* go);
    static void DontDestroyOnLoad(GameObject* go);

    template <class T>
    static T* FindObjectOfType() {
        for (auto& o : Runtime::Get().Objects())
            if (!o->IsDestroyed() && o->ActiveInHierarchy())
                for (auto& c : o->Components())
                    if (T* t = c->IsDestroyed() ? nullptr : ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    static std::vector<T*> FindObjectsOfType() {
        std::vector<T*> out;
        for (auto& o : Runtime::Get().Objects())
            if (!o->IsDestroyed() && o->ActiveInHierarchy())
                for (auto& c : o->Components())
                    if (T* t = c->IsDestroyed() ? nullptr : ComponentAs<T>(c.get()))
                        out.push_back(t);
        return out;
    }
};

class Templates {
public:
    static void Register(std::string name, TemplateBuilder builder) {
        Runtime::Get().RegisterTemplate(std::move(name), std::move(builder));
    }
    static bool Has(std::string_view name) { return Runtime::Get().HasTemplate(name); }
};

class SceneManager {
public:
    // Build index = order of registration.
    static void Register(std::string name, SceneBuilder builder) {
        Runtime::Get().RegisterScene(std::move(name), std::move(builder));
    }
    static bool Has(std::string_view name) { return Runtime::Get().HasScene(name); }
    // Deferred to the end of the frame; an unknown name is logged and ignored.
    static void LoadScene(std::string_view name) { Runtime::Get().LoadScene(name); }
    static void LoadScene(int buildIndex) { Runtime::Get().LoadScene(buildIndex); }
    static const std::string& ActiveSceneName() { return Runtime::Get().ActiveSceneName(); }
    static int ActiveSceneBuildIndex() { return Runtime::Get().ActiveSceneBuildIndex(); }
    static int AddSceneLoaded(SceneLoadedHandler h) {
        return Runtime::Get().AddSceneLoadedHandler(std::move(h));
    }
    static void RemoveSceneLoaded(int id) { Runtime::Get().RemoveSceneLoadedHandler(id); }
};

// A handle that turns null when its component (or object) is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : m_Id(p ? Id(p) : 0) {}  // NOLINT: implicit, like a pointer
    T* Get() const {
        if (!m_Id) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return Runtime::Get().FindById(m_Id);
        } else {
            return dynamic_cast<T*>(Runtime::Get().FindComponentById(m_Id));
        }
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    static uint64_t Id(T* p) { return p->Id(); }
    uint64_t m_Id = 0;
};

}  // namespace engine
