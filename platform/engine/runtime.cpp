/*
 * Keeps the world of objects and components and moves it forward frame by frame. Frame sets the
 * clock, runs registered systems by phase, then fixed steps, Start calls, updates, timed calls and
 * routines, and ends with destruction, a requested scene load and Compact. Builders run while
 * m_BuildDepth is above zero, which holds Awake back until the tree is complete. Destroying first
 * marks and unregisters; Compact frees the memory later, so raw pointers in the pass lists stay
 * valid while callbacks run.
 */
#include "platform/engine/runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "platform/engine/clone_map.h"
#include "platform/engine/log.h"

namespace engine {

// One scheduled call, reused through a free list. A cancelled call's heap entry stays in the heap,
// so freeing the slot raises `generation` instead: an entry pushed for slot 3 at generation 0 no
// longer matches once the slot is at 1, and RunTimedCalls drops it when it surfaces.
struct Runtime::InvokeSlot {
    Component* component = nullptr;
    const std::pair<const std::string, MethodTable::Method>* method = nullptr;
    double due = 0;
    float period = -1;   // below 0: one-shot
    uint64_t frame = 0;  // scheduled in this frame: runs in a later one
    uint32_t generation = 0;
    uint32_t listIndex = 0;  // position in the component's pending list
    bool live = false;
};

// Holds its own copy of the due time, so the heap order does not change when a slot is reused.
// Equal due times fall back to `seq`: two calls due at 5.0 run in the order they were pushed.
struct Runtime::HeapEntry {
    double due;
    uint64_t seq;
    uint32_t slot;
    uint32_t generation;
    bool operator>(const HeapEntry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

// Owns the coroutine frame through a raw handle, so retiring the slot must destroy it exactly
// once. `running` is true while the coroutine is on the call stack, when its frame must not be
// destroyed; a stop is then noted in stopRequested.
struct Runtime::RoutineSlot {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::string name;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
};

namespace {
// A function-local static is built on first use, so hooks can be added during static
// initialisation whatever the order of the translation units.
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
// Catches what derives from std::exception; an exception of another type passes on to the caller.
template <class F>
void Guarded(const char* what, F&& f) {
    // An error ends the callback that raised it; the frame goes on.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": " + e.what());
    }
}
std::string TypeName(const Component& c) {
    int status = 0;
    // The demangled name is allocated with malloc, so it is copied into a string and released with
    // free, which also accepts the null of a failed call. On failure the mangled name is used.
    char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(c).name();
    std::free(name);
    return out;
}
// The standard heap functions keep the largest element in front; comparing with `>` turns that
// round, so the front is the earliest due call.
constexpr auto kHeapCmp = [](const auto& a, const auto& b) { return a > b; };
}  // namespace

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

// Constructor and destructor are defined here because the slot types are complete only in this
// file.
Runtime::Runtime() = default;

Runtime::~Runtime() {
    // Destroying a coroutine frame runs the destructors of its locals, so this comes first, while
    // the components they may refer to still exist.
    for (auto& r : m_Routines)
        if (r.live && r.handle) r.handle.destroy();
    m_Routines.clear();
    // Components are destroyed as plain objects here: no callbacks run at exit.
    for (auto& pass : m_Passes) pass.clear();
    m_ComponentsById.clear();
    m_ById.clear();
    // Released from the back, so the last entry added goes first, and after the objects are gone.
    m_Objects.clear();
    while (!m_Shared.empty()) m_Shared.pop_back();
}

void Runtime::AddResetHook(std::function<void()> fn) {
    ResetHooks().push_back(std::move(fn));
}

// Systems of one phase run in the order they were added. The returned id is the handle for
// RemoveSystem.
int Runtime::AddSystem(Phase phase, std::function<void()> fn) {
    int id = m_NextSystemId++;
    m_Systems.push_back({id, phase, std::move(fn)});
    return id;
}

void Runtime::RemoveSystem(int id) {
    std::erase_if(m_Systems, [id](const System& s) { return s.id == id; });
}

void Runtime::RunSystems(Phase phase) {
    // The size is read again on each turn, so a system added for this phase while it runs still
    // gets its turn in the same run.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].phase == phase) {
            auto fn = m_Systems[i].fn;  // a system may remove itself
            Guarded("System failed", fn);
        }
}

// ---- objects and components ------------------------------------------------------------

GameObject* Runtime::NewObject(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    // Objects and components draw ids from the same counter, so an id found in one map cannot also
    // name an entry in the other.
    go->m_Id = m_NextId++;
    GameObject* raw = go.get();
    m_ById[raw->m_Id] = raw;
    // m_Objects owns the object; the id map and the returned pointer merely refer to it, and it
    // lives until Compact or the runtime's end.
    m_Objects.push_back(std::move(go));
    return raw;
}

// Takes ownership and enters the component in each pass list. Outside a build, Awake and OnEnable
// run before this returns; inside one they wait in m_PendingAwake, so that Awake finds parents,
// siblings and position in place.
void Runtime::AttachComponent(GameObject& go, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_GameObject = &go;
    raw->m_Id = m_NextId++;
    m_ComponentsById[raw->m_Id] = raw;
    for (auto& pass : m_Passes) pass.push_back(raw);
    go.m_Components.push_back(std::move(c));
    if (m_BuildDepth > 0)
        m_PendingAwake.push_back(raw);
    else
        AwakeAndEnable(*raw);
}

void Runtime::AwakeAndEnable(Component& c) {
    // On an inactive object nothing happens and m_Awoken stays false; OnActiveChanged comes back
    // here when the object is activated.
    if (c.m_Destroyed || !c.m_GameObject->ActiveInHierarchy()) return;
    if (!c.m_Awoken) {
        // Set before the call, so that code reached from Awake cannot wake the component a second
        // time.
        c.m_Awoken = true;
        Guarded("Awake failed", [&] { c.Awake(); });
        // Queued by id, not pointer: if the component is destroyed before its Start, the lookup in
        // RunStartPass finds nothing.
        m_StartQueue.push_back(c.m_Id);
    }
    // Tested afresh because Awake may have disabled or destroyed the component or deactivated its
    // object. A disabled component is thus awoken but not enabled.
    if (c.m_Enabled && !c.m_Destroyed && c.m_GameObject->ActiveInHierarchy())
        Guarded("OnEnable failed", [&] { c.OnEnable(); });
}

void Runtime::FlushAwakes() {
    while (!m_PendingAwake.empty()) {
        std::vector<Component*> batch;
        // Taken out before the calls, since an Awake that instantiates a template fills and
        // flushes m_PendingAwake itself. The outer loop goes round again for whatever was left
        // there.
        batch.swap(m_PendingAwake);
        for (Component* c : batch) AwakeAndEnable(*c);
    }
}

void Runtime::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    // Parents come before their children, an order FinishDestroy passes on to the callbacks.
    out.push_back(&go);
    for (Transform* c : go.transform().Children()) CollectSubtree(c->gameObject(), out);
}

void Runtime::OnActiveChanged(GameObject& go, bool wasActive) {
    // Walk down while the activeness really changed: o was active before exactly when its
    // parent was and it is active itself.
    std::function<void(GameObject&, bool)> visit = [&](GameObject& o, bool before) {
        // When a root goes from active to inactive, a child switched on itself has before = true
        // and now = false and gets OnDisable. A child switched off itself has false for both, so
        // the walk stops there and leaves its subtree alone.
        bool now = o.ActiveInHierarchy();
        if (now == before || o.m_Destroyed) return;
        // Walked by index because a callback may add components and make the vector reallocate.
        for (size_t i = 0; i < o.m_Components.size(); ++i) {
            Component* c = o.m_Components[i].get();
            if (c->m_Destroyed) continue;
            if (now) {
                if (!c->m_Awoken) {
                    if (m_BuildDepth == 0) AwakeAndEnable(*c);  // else the flush wakes it
                } else if (c->m_Enabled) {
                    Guarded("OnEnable failed", [&] { c->OnEnable(); });
                }
            } else if (c->m_Awoken && c->m_Enabled) {
                Guarded("OnDisable failed", [&] { c->OnDisable(); });
            }
        }
        // Deactivation ends routines for good; they do not resume on reactivation. Pending timed
        // calls are kept and still run while the object is inactive.
        if (!now) StopRoutinesOf(o);
        // Iterates over a copy, as callbacks below may attach or detach children.
        auto children = o.transform().Children();
        for (Transform* t : children) {
            GameObject& child = t->gameObject();
            visit(child, before && child.ActiveSelf());
        }
    };
    visit(go, wasActive);
}

// Defers the destruction to ProcessDestroys at the end of the frame. Null and already destroyed
// objects are ignored.
void Runtime::DestroyObject(GameObject* go, float delay) {
    if (!go || go->m_Destroyed) return;
    if (delay > 0) {
        // Keeps the id because the object may be freed before the delay is over. With time at 10
        // and a delay of 2 it is due at 12 and runs as normal until then.
        m_DelayedDestroys.push_back({m_Time.time + delay, go->m_Id});
        return;
    }
    if (go->m_PendingDestroy) return;
    // Keeps the object from being queued twice, and makes RunPass leave it out for the rest of the
    // frame.
    go->m_PendingDestroy = true;
    m_DestroyQueue.push_back(go);
}

// Unlike objects, a single component gets its OnDisable and OnDestroy at once; its memory stays
// until Compact, so a method that destroys its own component can still return.
void Runtime::DestroyComponent(Component* c) {
    if (!c || c->m_Destroyed) return;
    GameObject& go = *c->m_GameObject;
    if (c->m_Awoken && c->m_Enabled && go.ActiveInHierarchy())
        Guarded("OnDisable failed", [&] { c->OnDisable(); });
    // Set between the two callbacks: OnDisable still sees a live component, while a second Destroy
    // issued from OnDestroy returns at the top.
    c->m_Destroyed = true;
    if (c->m_Awoken) Guarded("OnDestroy failed", [&] { c->OnDestroy(); });
    CancelAllInvokes(*c);
    StopAllRoutines(*c);
    m_ComponentsById.erase(c->m_Id);
    // Tells Compact which live objects to search, sparing it a walk over the components of the
    // others.
    go.m_LostComponent = true;
    m_NeedsCompact = true;
}

// Ends a whole subtree: callbacks, timed calls, routines and id entries. The tree is collected
// first, so reparenting in a callback does not change which objects are visited.
void Runtime::FinishDestroy(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) {
        // A callback of an earlier object may already have destroyed this one.
        if (o->m_Destroyed) continue;
        // Read before the object is marked destroyed and kept for its whole OnDisable loop. Those
        // calls finish before the first OnDestroy, so a component can still use its siblings in
        // OnDisable.
        bool active = o->ActiveInHierarchy();
        for (size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            if (c->m_Destroyed) continue;
            if (c->m_Awoken && c->m_Enabled && active)
                Guarded("OnDisable failed", [&] { c->OnDisable(); });
        }
        o->m_Destroyed = true;
        for (size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            if (c->m_Destroyed) continue;
            c->m_Destroyed = true;
            // A component that was never awoken gets no OnDestroy, so Awake and OnDestroy stay
            // paired.
            if (c->m_Awoken) Guarded("OnDestroy failed", [&] { c->OnDestroy(); });
            CancelAllInvokes(*c);
            StopAllRoutines(*c);
            m_ComponentsById.erase(c->m_Id);
        }
        m_ById.erase(o->m_Id);
    }
    // Takes the root out of its parent's children, since the parent may live on after Compact
    // frees this subtree.
    root.transform().DetachFromParent();
    m_NeedsCompact = true;
}

// Runs the callbacks now instead of at the frame's end, but the memory still waits for Compact, so
// an entry for this object in m_DestroyQueue can be tested and skipped.
void Runtime::DestroyImmediate(GameObject* go) {
    if (!go || go->m_Destroyed) return;
    FinishDestroy(*go);
}

void Runtime::ProcessDestroys() {
    if (!m_DelayedDestroys.empty()) {
        std::vector<DelayedDestroy> due;
        // Due entries are moved out first and acted on afterwards, so the list is not touched
        // while it is being filtered.
        std::erase_if(m_DelayedDestroys, [&](const DelayedDestroy& d) {
            if (d.due <= m_Time.time) {
                due.push_back(d);
                return true;
            }
            return false;
        });
        for (auto& d : due)
            if (GameObject* go = FindById(d.objectId)) DestroyObject(go, 0);
    }
    // Repeats until the queue stays empty, because an OnDestroy may queue further objects; those
    // go in the same frame.
    while (!m_DestroyQueue.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(m_DestroyQueue);
        for (GameObject* go : batch)
            if (!go->m_Destroyed) FinishDestroy(*go);
    }
}

// Frees what was marked destroyed. It must not run while a pass or a callback loop is walking
// these lists.
void Runtime::Compact() {
    if (!m_NeedsCompact) return;
    m_NeedsCompact = false;
    const auto gone = [](Component* c) { return c->m_Destroyed; };
    // The pass lists hold raw pointers and the filter reads m_Destroyed through them, so they must
    // be cleaned before the components are freed below.
    for (auto& pass : m_Passes) std::erase_if(pass, gone);
    // A destroyed object goes with all its components; only live ones that lost some are
    // walked.
    for (auto& o : m_Objects)
        if (o->m_LostComponent && !o->m_Destroyed) {
            o->m_LostComponent = false;
            std::erase_if(o->m_Components,
                          [](const std::unique_ptr<Component>& c) { return c->m_Destroyed; });
        }
    std::erase_if(m_Objects, [](const std::unique_ptr<GameObject>& o) { return o->m_Destroyed; });
}

GameObject* Runtime::FindById(uint64_t id) const {
    auto it = m_ById.find(id);
    return it == m_ById.end() ? nullptr : it->second;
}

Component* Runtime::FindComponentById(uint64_t id) const {
    auto it = m_ComponentsById.find(id);
    return it == m_ComponentsById.end() ? nullptr : it->second;
}

void Runtime::MarkPersistent(GameObject& go) {
    // LoadSceneNow tests the flag on roots alone, so marking a child has to mark its root, which
    // keeps the whole tree.
    go.transform().Root()->gameObject().m_Persistent = true;
}

// ---- templates and scenes ----------------------------------------------------------------

void Runtime::RegisterTemplate(std::string name, TemplateBuilder builder) {
    // Registering a name again replaces its builder.
    m_Templates[std::move(name)] = std::move(builder);
}

bool Runtime::HasTemplate(std::string_view name) const {
    return m_Templates.count(std::string(name)) > 0;
}

// Runs the template's builder with Awake held back, then places the result. Null `pos` or `rot`
// leaves what the builder set. Returns null for an unknown name or a builder that throws a
// std::exception.
GameObject* Runtime::Instantiate(std::string_view templateName, const Vector3* pos,
                                 const Quaternion* rot, Transform* parent) {
    auto it = m_Templates.find(std::string(templateName));
    if (it == m_Templates.end()) {
        Log::Error("No template named " + std::string(templateName));
        return nullptr;
    }
    ++m_BuildDepth;
    GameObject* root = nullptr;
    try {
        root = it->second();
    } catch (const std::exception& e) {
        Log::Error("Template " + std::string(templateName) + " failed: " + e.what());
    }
    if (root) {
        root->m_TemplateName = std::string(templateName);
        // Parent first, because the position and rotation set next are meant to hold after the
        // object has its parent. All three precede the flush, so Awake sees the final placement.
        if (parent) root->transform().SetParent(parent, false);
        if (pos) root->transform().SetPosition(*pos);
        if (rot) root->transform().SetRotation(*rot);
    }
    // A template built inside another one only lowers the depth, say from 2 to 1; the outermost
    // call wakes the whole lot.
    if (--m_BuildDepth == 0) FlushAwakes();
    return root;
}

// An object made from a template is built anew from that template, so changes made to it since are
// not carried over, apart from its name. Others are copied object by object and component by
// component.
GameObject* Runtime::Clone(GameObject& original, const Vector3* pos, const Quaternion* rot,
                           Transform* parent) {
    if (!original.m_TemplateName.empty()) {
        GameObject* copy = Instantiate(original.m_TemplateName, pos, rot, parent);
        if (copy) copy->SetName(original.Name());
        return copy;
    }
    ++m_BuildDepth;
    CloneMap map;
    std::vector<std::pair<GameObject*, GameObject*>> pairs;
    std::function<GameObject*(GameObject&, Transform*)> copyTree = [&](GameObject& src,
                                                                       Transform* p) {
        GameObject* dst = NewObject(src.Name());
        dst->m_Tag = src.m_Tag;
        dst->m_Layer = src.m_Layer;
        dst->m_ActiveSelf = src.m_ActiveSelf;
        if (p) dst->transform().SetParent(p, false);
        dst->transform().SetLocalPosition(src.transform().LocalPosition());
        dst->transform().SetLocalRotation(src.transform().LocalRotation());
        dst->transform().SetLocalScale(src.transform().LocalScale());
        // m_ActiveSelf was written directly, without OnActiveChanged, so the inherited state is
        // worked out here. The parent is copied before its children, so its own state is already
        // settled.
        dst->RefreshActiveInHierarchy(p ? p->gameObject().ActiveInHierarchy() : true);
        // Records which copy stands for which source, for RemapReferences below.
        map.Add(src, *dst);
        pairs.emplace_back(&src, dst);
        for (Transform* c : src.transform().Children())
            copyTree(c->gameObject(), &dst->transform());
        return dst;
    };
    GameObject* root = copyTree(original, parent);
    // Every object first, then the components, so references may point anywhere in the tree.
    std::vector<Component*> copies;
    for (auto [src, dst] : pairs) {
        for (size_t i = 0; i < src->m_Components.size(); ++i) {
            const Component& c = *src->m_Components[i];
            if (c.m_Destroyed) continue;
            std::unique_ptr<Component> copy = c.Copy();
            // A derived class without a copy of its own would come back as its base.
            if (!copy || typeid(*copy) != typeid(c)) {
                Log::Warning(TypeName(c) + " on " + src->Name() +
                             " has no copy; the clone goes without it");
                continue;
            }
            map.Add(c, *copy);
            copies.push_back(copy.get());
            // m_BuildDepth is above zero here, so attaching does not wake the copy while its
            // references still point into the original.
            AttachComponent(*dst, std::move(copy));
        }
    }
    // Needs the finished map: the first component copied may refer to the last one.
    for (Component* c : copies)
        Guarded("Remapping a copy failed", [&] { c->RemapReferences(map); });
    if (pos) root->transform().SetPosition(*pos);
    if (rot) root->transform().SetRotation(*rot);
    if (--m_BuildDepth == 0) FlushAwakes();
    return root;
}

// A known name keeps its place in the list when its builder is replaced, so build indices, which
// are positions in this list, do not shift.
void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    for (auto& s : m_Scenes)
        if (s.first == name) {
            s.second = std::move(builder);
            return;
        }
    m_Scenes.emplace_back(std::move(name), std::move(builder));
}

bool Runtime::HasScene(std::string_view name) const {
    for (auto& s : m_Scenes)
        if (s.first == name) return true;
    return false;
}

// Notes the request; the load happens in ProcessSceneLoad at the end of the frame. Of several
// valid requests in one frame the last wins, and an unknown name leaves an earlier request
// standing.
void Runtime::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Scene " + std::string(name) + " is not registered");
        return;
    }
    m_PendingScene = std::string(name);
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_Scenes.size())) {
        Log::Error("No scene with build index " + std::to_string(buildIndex));
        return;
    }
    m_PendingScene = m_Scenes[static_cast<size_t>(buildIndex)].first;
}

// Gives -1 when no registered scene carries the active name.
int Runtime::ActiveSceneBuildIndex() const {
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (m_Scenes[i].first == m_ActiveScene) return static_cast<int>(i);
    return -1;
}

int Runtime::AddSceneLoadedHandler(SceneLoadedHandler handler) {
    int id = m_NextHandlerId++;
    m_SceneLoaded.emplace_back(id, std::move(handler));
    return id;
}

void Runtime::RemoveSceneLoadedHandler(int id) {
    std::erase_if(m_SceneLoaded, [id](auto& p) { return p.first == id; });
}

void Runtime::LoadSceneNow(std::string_view name) {
    // A copy, so registering the scene again while it is being built does not destroy the function
    // that is running. It is looked up before anything is torn down: an unknown name leaves the
    // current scene intact.
    SceneBuilder builder;
    for (auto& s : m_Scenes)
        if (s.first == name) builder = s.second;
    if (!builder) {
        Log::Error("Scene " + std::string(name) + " is not registered");
        return;
    }
    // Everything not kept across loads goes first.
    std::vector<GameObject*> roots;
    // Gathered before destroying, because callbacks may create objects and make m_Objects
    // reallocate. Children need no entry; they go with their root.
    for (auto& o : m_Objects)
        if (!o->m_Destroyed && !o->transform().Parent() && !o->m_Persistent)
            roots.push_back(o.get());
    for (GameObject* r : roots) FinishDestroy(*r);
    // The queue holds raw pointers, which must not outlast the objects Compact frees next.
    m_DestroyQueue.clear();
    Compact();

    m_ActiveScene = std::string(name);
    ++m_BuildDepth;
    Guarded("Scene build failed", builder);
    if (--m_BuildDepth == 0) FlushAwakes();
    // Handlers run after the new scene's Awake and OnEnable but before its Start, which waits for
    // the next RunStartPass. The copy lets a handler add or remove handlers.
    auto handlers = m_SceneLoaded;
    for (auto& h : handlers)
        Guarded("Scene-loaded handler failed",
                [&] { h.second(m_ActiveScene, LoadSceneMode::Single); });
}

void Runtime::ProcessSceneLoad() {
    if (m_PendingScene.empty()) return;
    // Cleared before loading, so a LoadScene call from the builder or a handler is kept for the
    // next frame. The explicit clear is needed because a moved-from string has no guaranteed
    // value.
    std::string name = std::move(m_PendingScene);
    m_PendingScene.clear();
    LoadSceneNow(name);
}

// ---- timed calls ----------------------------------------------------------------------

void Runtime::ScheduleInvoke(Component& c, std::string_view method, float delay, float period) {
    // The table entry's address serves as the method's identity; CancelInvoke and IsInvoking
    // compare it instead of names.
    auto* entry = c.Methods().FindMethod(method);
    if (!entry) {
        Log::Warning("Trying to Invoke method " + std::string(method) + " on " +
                     c.gameObject().Name() + " couldn't be called.");
        return;
    }
    if (c.m_Destroyed) return;
    uint32_t slot;
    if (!m_FreeInvokeSlots.empty()) {
        slot = m_FreeInvokeSlots.back();
        m_FreeInvokeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_InvokeSlots.size());
        m_InvokeSlots.emplace_back();
    }
    InvokeSlot& s = m_InvokeSlots[slot];
    s.component = &c;
    s.method = entry;
    // A negative delay counts as zero. Even then the call waits for a later frame, because `frame`
    // below records the current one.
    s.due = m_Time.time + std::max(0.0f, delay);
    s.period = period;
    s.frame = m_Time.frameCount;
    s.live = true;
    // The slot remembers its position in the component's list, so FreeInvoke can remove it without
    // a search.
    s.listIndex = static_cast<uint32_t>(c.m_Invokes.size());
    c.m_Invokes.push_back(slot);
    m_InvokeHeap.push_back({s.due, m_InvokeSeq++, slot, s.generation});
    std::push_heap(m_InvokeHeap.begin(), m_InvokeHeap.end(), kHeapCmp);
}

void Runtime::FreeInvoke(uint32_t slot) {
    InvokeSlot& s = m_InvokeSlots[slot];
    if (!s.live) return;
    auto& list = s.component->m_Invokes;
    // Removal by swapping: the last entry fills the gap and learns its new position. With slots 4,
    // 7, 9, freeing 4 leaves 9, 7 and sets slot 9's listIndex to 0. If the slot is itself the
    // last, it just overwrites itself.
    uint32_t moved = list.back();
    list[s.listIndex] = moved;
    m_InvokeSlots[moved].listIndex = s.listIndex;
    list.pop_back();
    s.live = false;
    s.component = nullptr;
    ++s.generation;
    m_FreeInvokeSlots.push_back(slot);
}

void Runtime::CancelInvoke(Component& c, std::string_view method) {
    auto* entry = c.Methods().FindMethod(method);
    if (!entry) return;
    // Goes backwards because FreeInvoke fills the gap with the last entry, which has already been
    // looked at.
    for (size_t i = c.m_Invokes.size(); i-- > 0;) {
        uint32_t slot = c.m_Invokes[i];
        if (m_InvokeSlots[slot].method == entry) FreeInvoke(slot);
    }
}

void Runtime::CancelAllInvokes(Component& c) {
    while (!c.m_Invokes.empty()) FreeInvoke(c.m_Invokes.back());
}

bool Runtime::IsInvoking(const Component& c, std::string_view method) const {
    auto* entry = c.Methods().FindMethod(method);
    if (!entry) return false;
    for (uint32_t slot : c.m_Invokes)
        if (m_InvokeSlots[slot].method == entry) return true;
    return false;
}

// Runs the calls due by now in order of due time, not more than one run per call and frame.
void Runtime::RunTimedCalls() {
    // Putting these straight back would pop them again at once, as they may still be due, and the
    // loop would not end.
    std::vector<HeapEntry> later;  // scheduled this frame: wait for the next
    while (!m_InvokeHeap.empty() && m_InvokeHeap.front().due <= m_Time.time) {
        std::pop_heap(m_InvokeHeap.begin(), m_InvokeHeap.end(), kHeapCmp);
        HeapEntry e = m_InvokeHeap.back();
        m_InvokeHeap.pop_back();
        InvokeSlot& s = m_InvokeSlots[e.slot];
        // Left over from a cancelled call; the slot is free or already serves another one.
        if (!s.live || s.generation != e.generation) continue;
        if (s.frame >= m_Time.frameCount) {
            later.push_back(e);
            continue;
        }
        Component* c = s.component;
        auto* method = s.method;
        if (s.period < 0) {
            // Freed before the method runs, so IsInvoking no longer counts this call and the
            // method can schedule itself again.
            FreeInvoke(e.slot);
        } else {
            // Counted from the planned time, not from now, so late frames cause no drift. A call
            // due at 1.0 with period 0.5 that runs at 1.7 is next due at 1.5, and so runs again in
            // the next frame to catch up. The minimum step makes a zero period still advance.
            s.due = e.due + std::max(s.period, 1e-6f);
            s.frame = m_Time.frameCount;  // at most once per frame
            later.push_back({s.due, m_InvokeSeq++, e.slot, s.generation});
        }
        if (c->m_Destroyed) continue;
        try {
            method->second(*c);
        } catch (const std::exception& ex) {
            Log::Error("Invoke " + method->first + " failed: " + ex.what());
        }
    }
    for (auto& e : later) {
        m_InvokeHeap.push_back(e);
        std::push_heap(m_InvokeHeap.begin(), m_InvokeHeap.end(), kHeapCmp);
    }
}

// ---- routines -------------------------------------------------------------------------

void Runtime::StartRoutine(Component& c, std::string name, Routine r) {
    if (!r.Valid()) return;
    if (c.m_Destroyed || !c.gameObject().ActiveInHierarchy()) {
        Log::Warning("Coroutine " + name + " couldn't be started because " + c.gameObject().Name() +
                     " is inactive");
        return;
    }
    uint32_t slot;
    if (!m_FreeRoutineSlots.empty()) {
        slot = m_FreeRoutineSlots.back();
        m_FreeRoutineSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_Routines.size());
        m_Routines.emplace_back();
    }
    RoutineSlot& s = m_Routines[slot];
    s.handle = r.Release();
    s.owner = &c;
    s.name = std::move(name);
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    ResumeRoutine(slot);  // runs up to its first wait now
}

void Runtime::ResumeRoutine(uint32_t slot) {
    m_Routines[slot].running = true;
    // The handle is copied out because the routine may start others and make the vector reallocate
    // during the resume.
    Routine::Handle h = m_Routines[slot].handle;
    h.promise().kind = WaitKind::None;
    h.resume();
    RoutineSlot& s = m_Routines[slot];  // the vector may have grown
    s.running = false;
    // The promise suspends at its end instead of freeing itself, so done() may be asked here and
    // the frame has to be destroyed by hand. A requested stop ends the routine even though it is
    // merely waiting.
    if (h.done() || s.stopRequested) FreeRoutineSlot(slot);
}

void Runtime::FreeRoutineSlot(uint32_t slot) {
    RoutineSlot& s = m_Routines[slot];
    if (s.handle) s.handle.destroy();
    s.handle = {};
    s.live = false;
    s.owner = nullptr;
    m_FreeRoutineSlots.push_back(slot);
}

void Runtime::StopRoutineSlot(uint32_t slot) {
    // A routine stopping itself is freed once its resume returns.
    if (m_Routines[slot].running)
        m_Routines[slot].stopRequested = true;
    else
        FreeRoutineSlot(slot);
}

// Stops each routine of this component with that name, as several may run under one name.
void Runtime::StopRoutine(Component& c, std::string_view name) {
    for (uint32_t i = 0; i < m_Routines.size(); ++i) {
        const RoutineSlot& s = m_Routines[i];
        if (s.live && s.owner == &c && s.name == name) StopRoutineSlot(i);
    }
}

void Runtime::StopAllRoutines(Component& c) {
    for (uint32_t i = 0; i < m_Routines.size(); ++i) {
        const RoutineSlot& s = m_Routines[i];
        if (s.live && s.owner == &c) StopRoutineSlot(i);
    }
}

void Runtime::StopRoutinesOf(GameObject& go) {
    for (auto& c : go.m_Components) StopAllRoutines(*c);
}

void Runtime::RunRoutines() {
    // Slots added during the loop wait for the next frame. A freed slot below `n` can be refilled
    // and reached in this same loop; the frame tests below then hold back its frame and time
    // waits.
    size_t n = m_Routines.size();
    for (uint32_t i = 0; i < n; ++i) {
        RoutineSlot& s = m_Routines[i];
        if (!s.live || s.running || s.stopRequested) continue;
        auto& p = s.handle.promise();
        bool ready = false;
        switch (p.kind) {
            case WaitKind::None:
                ready = true;
                break;
            case WaitKind::Frame:
                ready = m_Time.frameCount > p.frame;
                break;
            case WaitKind::Time:
                // Time alone is not enough: the frame must also be later than the one recorded
                // with the wait.
                ready = m_Time.time >= p.wakeTime && m_Time.frameCount > p.frame;
                break;
            case WaitKind::Condition:
                // A condition wait without a predicate counts as over.
                ready = !p.condition || p.condition();
                break;
        }
        if (ready) ResumeRoutine(i);
    }
}

// ---- frame ----------------------------------------------------------------------------

void Runtime::RunStartPass() {
    if (m_StartQueue.empty()) return;
    std::vector<uint64_t> queue;
    // Components awoken by a Start land in the emptied member queue and start in the next frame.
    queue.swap(m_StartQueue);
    std::vector<uint64_t> waiting;
    for (uint64_t id : queue) {
        Component* c = FindComponentById(id);
        if (!c || c->m_Started) continue;
        if (!c->IsActiveAndEnabled()) {
            waiting.push_back(id);  // starts once it is enabled
            continue;
        }
        // RunPass skips components until this is set. It is set before the call, so a Start that
        // throws is not tried again.
        c->m_Started = true;
        Guarded("Start failed", [&] { c->Start(); });
    }
    // Put in front of the newly queued ones, so components that have waited longer start first.
    m_StartQueue.insert(m_StartQueue.begin(), waiting.begin(), waiting.end());
}

template <class Call>
void Runtime::RunPass(int pass, bool Component::*nothing, const char* failed, Call call) {
    std::vector<Component*>& list = m_Passes[pass];
    // Components added meanwhile wait for the next frame.
    const size_t count = list.size();
    bool idle = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->*nothing) {
            idle = true;
            continue;
        }
        if (!c->m_Enabled || !c->m_Started || c->m_Destroyed) continue;
        const GameObject* o = c->m_GameObject;
        // An object queued for destruction still exists until ProcessDestroys but gets no further
        // updates.
        if (!o->m_ActiveInHierarchy || o->m_PendingDestroy) continue;
        Guarded(failed, [&] { call(*c); });
    }
    // Destroyed ones leave at the compaction, before they are freed.
    if (idle) std::erase_if(list, [&](Component* c) { return c->*nothing; });
}

void Runtime::Frame(float unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    // Caps the step after a hitch. With a maximum of 0.25 and a time scale of 2, a frame of 1 s
    // moves `time` by 0.5, while unscaledTime moves by the full 1.
    float clamped = std::min(unscaledDelta, m_Time.maximumDeltaTime);
    m_Time.frameCount++;
    m_Time.unscaledDeltaTime = unscaledDelta;
    m_Time.unscaledTime += unscaledDelta;
    m_Time.deltaTime = clamped * m_Time.timeScale;
    m_Time.time += m_Time.deltaTime;

    RunSystems(Phase::Input);
    RunSystems(Phase::UI);
    RunSystems(Phase::Network);

    m_FixedAccumulator += m_Time.deltaTime;
    // Turns variable frames into equal steps and carries the rest over: with a step of 0.02, a
    // frame of 0.05 gives two steps and leaves 0.01. The test for a positive step prevents an
    // endless loop at zero.
    while (m_FixedAccumulator >= m_Time.fixedDeltaTime && m_Time.fixedDeltaTime > 0) {
        m_FixedAccumulator -= m_Time.fixedDeltaTime;
        m_Time.fixedTime += m_Time.fixedDeltaTime;
        m_Time.inFixedStep = true;
        RunPass(kFixedPass, &Component::m_NoFixedUpdate, "FixedUpdate failed",
                [](Component& c) { c.FixedUpdate(); });
        RunSystems(Phase::FixedStep);
        m_Time.inFixedStep = false;
    }

    // Comes after the fixed steps, so a new component gets its Start and first Update in one frame
    // and its first FixedUpdate in a later one.
    RunStartPass();
    RunPass(kUpdatePass, &Component::m_NoUpdate, "Update failed", [](Component& c) { c.Update(); });
    RunTimedCalls();
    RunRoutines();
    RunPass(kLatePass, &Component::m_NoLateUpdate, "LateUpdate failed",
            [](Component& c) { c.LateUpdate(); });
    RunSystems(Phase::LateUpdate);
    // Destruction precedes the scene load, and both precede Compact, so the systems of the last
    // two phases run after the destroyed objects have been freed.
    ProcessDestroys();
    ProcessSceneLoad();
    Compact();
    RunSystems(Phase::EndOfFrame);
    RunSystems(Phase::Render);
}

void Runtime::SetApplicationPaused(bool paused) {
    // Objects created by a handler are not told. Disabled components are, provided they are awoken
    // and their object is active.
    size_t count = m_Objects.size();
    for (size_t i = 0; i < count; ++i) {
        GameObject* o = m_Objects[i].get();
        if (o->m_Destroyed || !o->m_ActiveInHierarchy) continue;
        for (size_t j = 0; j < o->m_Components.size(); ++j) {
            Component* c = o->m_Components[j].get();
            if (c->m_Awoken && !c->m_Destroyed)
                Guarded("OnApplicationPause failed", [&] { c->OnApplicationPause(paused); });
        }
    }
}

// Ends persistent objects too, with their callbacks, and then empties the registries those
// callbacks may have added to. Systems and reset hooks stay registered, and ids go on counting, so
// an old id does not come to name a new object.
void Runtime::Reset() {
    std::vector<GameObject*> roots;
    for (auto& o : m_Objects)
        if (!o->m_Destroyed && !o->transform().Parent()) roots.push_back(o.get());
    for (GameObject* r : roots) FinishDestroy(*r);
    m_DestroyQueue.clear();
    m_NeedsCompact = true;
    Compact();
    // Destroys frames still held after the teardown, before the slots that own them are cleared.
    for (auto& s : m_Routines)
        if (s.live && s.handle) s.handle.destroy();
    m_Routines.clear();
    m_FreeRoutineSlots.clear();
    m_InvokeSlots.clear();
    m_FreeInvokeSlots.clear();
    m_InvokeHeap.clear();
    m_PendingAwake.clear();
    m_StartQueue.clear();
    m_DelayedDestroys.clear();
    m_ById.clear();
    m_ComponentsById.clear();
    for (auto& pass : m_Passes) pass.clear();
    m_Templates.clear();
    m_Scenes.clear();
    m_ActiveScene.clear();
    m_PendingScene.clear();
    m_SceneLoaded.clear();
    m_BuildDepth = 0;
    m_Time = TimeState{};
    m_FixedAccumulator = 0;
    // Hooks come last, so what they register is not wiped by the clearing above.
    for (auto& hook : ResetHooks()) Guarded("Reset hook failed", hook);
}

// ---- Object facade ---------------------------------------------------------------------

GameObject* Object::Instantiate(std::string_view templateName) {
    return Runtime::Get().Instantiate(templateName, nullptr, nullptr, nullptr);
}
GameObject* Object::Instantiate(std::string_view templateName, Vector3 pos, Quaternion rot,
                                Transform* parent) {
    // The addresses of the by-value arguments are good for the length of the call; the overloads
    // without a placement pass null instead.
    return Runtime::Get().Instantiate(templateName, &pos, &rot, parent);
}
GameObject* Object::Instantiate(std::string_view templateName, Transform* parent) {
    return Runtime::Get().Instantiate(templateName, nullptr, nullptr, parent);
}
GameObject* Object::Instantiate(GameObject& original) {
    return Runtime::Get().Clone(original, nullptr, nullptr, nullptr);
}
GameObject* Object::Instantiate(GameObject& original, Transform* parent) {
    return Runtime::Get().Clone(original, nullptr, nullptr, parent);
}
GameObject* Object::Instantiate(GameObject& original, Vector3 pos, Quaternion rot,
                                Transform* parent) {
    return Runtime::Get().Clone(original, &pos, &rot, parent);
}
void Object::Destroy(GameObject* go, float delay) {
    Runtime::Get().DestroyObject(go, delay);
}
void Object::Destroy(Component* c) {
    Runtime::Get().DestroyComponent(c);
}
void Object::DestroyImmediate(GameObject* go) {
    Runtime::Get().DestroyImmediate(go);
}
void Object::DontDestroyOnLoad(GameObject* go) {
    if (go) Runtime::Get().MarkPersistent(*go);
}

}  // namespace engine
