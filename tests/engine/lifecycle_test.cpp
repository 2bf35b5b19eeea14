/*
 * Checks the order in which the engine wakes, starts, updates, disables and destroys components,
 * how scenes replace one another and what lookups return, then covers child transforms and a
 * little rotation and rounding maths. Recorder components append tagged callback names to one
 * shared list, and tests compare that list, or a local one, with the expected sequence. The
 * fixture owns the world that drives frames and empties the list before each test. Scene loads and
 * Start show their effect only once the world has been stepped, so where a test places its step
 * matters as much as what it expects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {
// One list for all recorders, so entries from different objects interleave in the true order of
// the calls.
std::vector<std::string> g_Calls;

class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : m_Tag(std::move(tag)) {}
    void Awake() override { g_Calls.push_back(m_Tag + ".Awake"); }
    void OnEnable() override { g_Calls.push_back(m_Tag + ".OnEnable"); }
    void Start() override { g_Calls.push_back(m_Tag + ".Start"); }
    void Update() override {
        // Logs the first update only, so stepping several frames does not flood the list; the
        // counter still rises on each call.
        if (m_Updates++ == 0) g_Calls.push_back(m_Tag + ".Update");
    }
    void OnDisable() override { g_Calls.push_back(m_Tag + ".OnDisable"); }
    void OnDestroy() override { g_Calls.push_back(m_Tag + ".OnDestroy"); }

private:
    std::string m_Tag;
    int m_Updates = 0;
};

struct Lifecycle : ::testing::Test {
    TestWorld world;
    // The list is global and would carry entries over from an earlier test in the same process,
    // while world is built anew with each fixture object.
    void SetUp() override { g_Calls.clear(); }
};
}  // namespace

TEST_F(Lifecycle, InstantiateRunsAwakeAndEnableBeforeReturning) {
    Templates::Register("Thing", [] {
        auto* root = GameObject::Create("Thing");
        root->AddComponent<Recorder>("root");
        auto* child = GameObject::Create("Child");
        child->transform().SetParent(&root->transform());
        child->AddComponent<Recorder>("child");
        return root;
    });
    GameObject* go = Object::Instantiate("Thing", Vector3(1, 2, 3), Quaternion::identity());
    ASSERT_NE(go, nullptr);
    // Each object finishes Awake and OnEnable before the next one begins, parent ahead of child.
    // No Start or Update may appear yet, because no frame has run.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake",
                                                 "child.OnEnable"}));
    EXPECT_EQ(go->transform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(go->TemplateName(), "Thing");
    world.Step();
    // The four entries checked above fill indices 0 to 3, so the first frame writes from index 4.
    // Both Starts come before the first Update.
    EXPECT_EQ(g_Calls[4], "root.Start");
    EXPECT_EQ(g_Calls[5], "child.Start");
    EXPECT_EQ(g_Calls[6], "root.Update");
}

TEST_F(Lifecycle, SceneLoadCreatesAllThenAwakesThenFiresLoadedEvent) {
    std::vector<std::string> seenAtAwake;
    SceneManager::Register("Level", [] {
        GameObject::Create("A")->AddComponent<Recorder>("a");
        GameObject::Create("B")->AddComponent<Recorder>("b");
        // Marks the end of the builder. Its place ahead of a.Awake shows that components added
        // while a scene is being built are not woken until the whole scene exists.
        g_Calls.push_back("built");
    });
    SceneManager::AddSceneLoaded(
        [](const std::string& name, LoadSceneMode) { g_Calls.push_back("loaded " + name); });
    SceneManager::LoadScene("Level");
    EXPECT_TRUE(g_Calls.empty());  // deferred to the end of the frame
    world.Step();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"built", "a.Awake", "a.OnEnable", "b.Awake",
                                                 "b.OnEnable", "loaded Level"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
    // "Level" is the first scene registered here, and numbering starts at 0.
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 0);
}

TEST_F(Lifecycle, SceneLoadKeepsPersistentObjectsAndReplacesTheRest) {
    SceneManager::Register("One", [] { GameObject::Create("Local"); });
    SceneManager::Register("Two", [] { GameObject::Create("Other"); });
    SceneManager::LoadScene("One");
    world.Step();
    auto* keeper = GameObject::Create("Keeper");
    auto* keptChild = GameObject::Create("KeptChild");
    // Only the parent is marked to persist below; the child has to survive through this link.
    keptChild->transform().SetParent(&keeper->transform());
    Object::DontDestroyOnLoad(keeper);
    keeper->AddComponent<Recorder>("keeper");
    // Loads by build index: "One" was registered first and is 0, so 1 means "Two".
    SceneManager::LoadScene(1);
    world.Step();
    EXPECT_EQ(GameObject::Find("Local"), nullptr);
    EXPECT_NE(GameObject::Find("Other"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("KeptChild"), keptChild);
    // Together with the pointer checks above, this shows that the keeper was carried over, not
    // destroyed and built again.
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "keeper.OnDestroy"), 0);
}

TEST_F(Lifecycle, UnknownSceneIsLoggedAndIgnored) {
    SceneManager::Register("Only", [] {});
    SceneManager::LoadScene("Only");
    world.Step();
    // A failed load must leave the active scene as it was, and the logged error has to contain the
    // requested name.
    SceneManager::LoadScene("Nowhere");
    world.Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Only");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Nowhere"));
}

TEST_F(Lifecycle, DestroyIsDeferredAndSafeDuringIteration) {
    struct Killer : Component {
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) Object::Destroy(victim);
            // Dropped after use, so a later frame cannot pass a pointer to an object that is
            // already gone.
            victim = nullptr;
        }
    };
    struct Counter : Component {
        // Points at a local of the test, so the count can still be read after the component has
        // been destroyed.
        int* updates;
        explicit Counter(int* u) : updates(u) {}
        void Update() override { ++*updates; }
    };
    int victimUpdates = 0;
    // Created ahead of the victim, so its Update comes first and the victim is already marked when
    // its own turn arrives.
    auto* killerObj = GameObject::Create("Killer");
    auto* killer = killerObj->AddComponent<Killer>();
    auto* victim = GameObject::Create("Victim");
    victim->AddComponent<Counter>(&victimUpdates);
    victim->AddComponent<Recorder>("victim");
    killer->victim = victim;
    // Tests false once its target is destroyed, which the raw pointer cannot show.
    engine::Ref<GameObject> ref(victim);
    world.Step();
    EXPECT_EQ(victimUpdates, 0);  // destroyed earlier in the same frame: skipped
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("Victim"), nullptr);
    EXPECT_NE(std::find(g_Calls.begin(), g_Calls.end(), "victim.OnDestroy"), g_Calls.end());
}

TEST_F(Lifecycle, EachPassCallsInCreationOrderWhatCanRunAndPicksUpNewComponentsNextFrame) {
    std::vector<std::string> calls;
    struct Caller : Component {
        std::vector<std::string>* calls = nullptr;
        std::string name;
        std::function<void()> onUpdate;
        void Update() override {
            calls->push_back(name);
            // The function is taken out of the member before it is called, so an action set once
            // runs in one frame only.
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
        void LateUpdate() override { calls->push_back(name + ".late"); }
    };
    struct Quiet : Component {};  // nothing for any pass
    auto make = [&](GameObject* go, const std::string& name) {
        auto* s = go->AddComponent<Caller>();
        s->calls = &calls;
        s->name = name;
        return s;
    };
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    Caller* first = make(a, "a1");
    a->AddComponent<Quiet>();
    Caller* second = make(b, "b1");
    Caller* third = make(a, "a2");
    first->onUpdate = [&] { make(b, "b2"); };  // made during the pass: runs next frame
    world.Step();
    // Order follows the creation of components, not their grouping by object: a2 shares A with a1
    // yet runs after b1. The new b2 is absent from the late pass too.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "a1.late", "b1.late", "a2.late"}));
    calls.clear();
    second->SetEnabled(false);
    // Removes a component while the pass is still running, to show that the callers around it are
    // neither skipped nor called twice.
    third->onUpdate = [&] { Object::Destroy(first->gameObject().GetComponent<Quiet>()); };
    world.Step();
    // The disabled b1 drops out of both passes, and b2 takes its place at the end.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b2", "a1.late", "a2.late", "b2.late"}));
    // A held a1, the Quiet component and a2; two remain.
    EXPECT_EQ(a->Components().size(), 2u) << "the destroyed component left its object";
    calls.clear();
    second->SetEnabled(true);
    // b1 has just been enabled again, but an inactive object silences its components whatever
    // their own flags say.
    b->SetActive(false);
    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "a1.late", "a2.late"}));
    calls.clear();
    b->SetActive(true);
    Object::Destroy(third);
    world.Step();
    // b1 and b2 return to their old places, so switching off and on does not move a component to
    // the back.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2", "a1.late", "b1.late", "b2.late"}));
}

TEST_F(Lifecycle, DestroyAfterDelayUsesScaledTime) {
    auto* go = GameObject::Create("Temp");
    Object::Destroy(go, 0.5f);
    world.StepSeconds(0.4f);
    EXPECT_NE(GameObject::Find("Temp"), nullptr);
    // 0.4 s was short of the 0.5 s delay; 0.6 s in total is past it.
    world.StepSeconds(0.2f);
    EXPECT_EQ(GameObject::Find("Temp"), nullptr);
}

TEST_F(Lifecycle, DeactivationDisablesAndReactivationEnables) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C");
    child->transform().SetParent(&parent->transform());
    child->AddComponent<Recorder>("c");
    // Adding a component to an active object wakes it at once, so its Awake and OnEnable are
    // dropped here to leave only what the switching causes.
    g_Calls.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is untouched; only the state derived from its parent changes.
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(Lifecycle, ComponentOnInactiveObjectWakesWhenActivated) {
    auto* go = GameObject::Create("Sleeper");
    go->SetActive(false);
    go->AddComponent<Recorder>("s");
    // Awake is held back as well as OnEnable while the object is inactive.
    EXPECT_TRUE(g_Calls.empty());
    go->SetActive(true);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
}

TEST_F(Lifecycle, FindReturnsActiveObjectsInCreationOrder) {
    struct Marker : Component {};
    auto* a = GameObject::Create("Same");
    auto* b = GameObject::Create("Same");
    auto* c = GameObject::Create("Same");
    a->SetTag("T");
    b->SetTag("T");
    c->SetTag("T");
    auto* ma = a->AddComponent<Marker>();
    b->AddComponent<Marker>();
    auto* mc = c->AddComponent<Marker>();
    // b sits between the other two in creation order, so the results below show that it is passed
    // over by name, tag and type alike.
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("Same"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("T"), (std::vector<GameObject*>{a, c}));
    EXPECT_EQ(Object::FindObjectsOfType<Marker>(), (std::vector<Marker*>{ma, mc}));
    a->SetActive(false);
    EXPECT_EQ(Object::FindObjectOfType<Marker>(), mc);
}

TEST_F(Lifecycle, FindByTypeSeesEveryKindThroughItsBasesAndSkipsDestroyedComponents) {
    struct Base : Component {};
    struct Derived : Base {};
    struct Other : Component {};
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    auto* base = a->AddComponent<Base>();
    a->AddComponent<Other>();
    auto* derived = b->AddComponent<Derived>();
    auto* gone = b->AddComponent<Base>();
    // Asked twice: the second answer comes from what the first learnt of each kind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Asking for the base type also returns the derived component, in creation order across
        // both objects.
        EXPECT_EQ(Object::FindObjectsOfType<Base>(), (std::vector<Base*>{base, derived, gone}));
        EXPECT_EQ(Object::FindObjectsOfType<Derived>(), (std::vector<Derived*>{derived}));
        EXPECT_EQ(Object::FindObjectOfType<Derived>(), derived);
    }
    // No step follows, so a destroyed component must vanish from type lookups as soon as Destroy
    // returns.
    Object::Destroy(gone);
    Object::Destroy(base);
    EXPECT_EQ(Object::FindObjectsOfType<Base>(), (std::vector<Base*>{derived}));
    EXPECT_EQ(Object::FindObjectOfType<Base>(), derived);
    EXPECT_EQ(Object::FindObjectsOfType<Other>().size(), 1u);
}

TEST(Hierarchy, ChildrenKeepOrderAndWorldPlacement) {
    TestWorld world;
    auto* root = GameObject::Create("Root");
    root->transform().SetPosition({10, 0, 0});
    root->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c"}) {
        auto* k = GameObject::Create(n);
        k->transform().SetParent(&root->transform(), false);
        kids.push_back(k);
    }
    EXPECT_EQ(root->transform().ChildCount(), 3);
    EXPECT_EQ(&root->transform().GetChild(2)->gameObject(), kids[2]);
    // An index equal to the child count gives null.
    EXPECT_EQ(root->transform().GetChild(3), nullptr);
    EXPECT_EQ(&root->transform().Find("b")->gameObject(), kids[1]);
    kids[2]->transform().SetSiblingIndex(0);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().Name(), "c");
    // A local offset forward turns with the parent: +z becomes +x at yaw 90.
    kids[0]->transform().SetLocalPosition({0, 0, 1});
    // The parent stands at x = 10 and the turned offset adds 1, giving 11.
    EXPECT_EQ(kids[0]->transform().Position(), Vector3(11, 0, 0));
    // Detaching keeps the world position, so the local offset must be worked out again without the
    // parent.
    kids[0]->transform().SetParent(nullptr);
    EXPECT_EQ(kids[0]->transform().Position(), Vector3(11, 0, 0));
    EXPECT_EQ(root->transform().ChildCount(), 2);
}

TEST(Math, EulerLookRotationAndHalfEvenRounding) {
    Quaternion q = Quaternion::Euler(30, 45, 0);
    Vector3 e = q.EulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_EQ(Quaternion::LookRotation({1, 0, 0}) * Vector3::forward(), Vector3(1, 0, 0));
    EXPECT_EQ(Quaternion::FromToRotation({0, 0, -1}, {0, 1, 0}) * Vector3(0, 0, -1),
              Vector3(0, 1, 0));
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Rounding ties
    // away from zero would give 3, 4 and -3.
    EXPECT_EQ(Mathf::RoundToIntHalfEven(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToIntHalfEven(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToIntHalfEven(-2.5f), -2);
}
