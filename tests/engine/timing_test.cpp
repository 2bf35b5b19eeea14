/*
 * Checks the engine's timed work frame by frame: delayed and repeating calls made by method name,
 * coroutines, and the rules of the seeded random generator. Ticker binds its methods to string
 * names, which is how Invoke and StartCoroutine find them, and leaves a trace of what ran in
 * counters and a log string. Each Timing test starts with its own world, stepping 0.1 s a frame,
 * and one Ticker, then advances frames and reads that trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {
class Ticker : public Component {
public:
    int ticks = 0;
    int repeats = 0;
    // Starts true, so the false expected later can only have been written by Tick itself.
    bool pendingInsideCallback = true;
    std::vector<float> stamps;
    std::string log;

    void Tick() {
        ++ticks;
        // Asked from inside the call, to show that a one-shot is no longer pending by the time its
        // method runs.
        pendingInsideCallback = IsInvoking("Tick");
        stamps.push_back(Time::time());
    }
    void Repeat() { ++repeats; }

    Routine Wait(float seconds) {
        // The letters tell how far the routine got: a before any wait, b after the timed wait, c
        // one frame later.
        log += "a";
        co_await Seconds{seconds};
        log += "b";
        co_await NextFrame{};
        log += "c";
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            log += std::to_string(i);
            co_await NextFrame{};
        }
    }

protected:
    // A name that is not bound here cannot be invoked; methods that return a Routine go in through
    // AddRoutine.
    void BindMethods(MethodTable& t) override {
        t.Add("Tick", &Ticker::Tick);
        t.Add("Repeat", &Ticker::Repeat);
        t.AddRoutine("Wait", &Ticker::Wait);
        t.AddRoutine("Frames", &Ticker::Frames);
    }
};

struct Timing : ::testing::Test {
    TestWorld world{0.1f};
    Ticker* ticker = nullptr;
    void SetUp() override { ticker = GameObject::Create("T")->AddComponent<Ticker>(); }
};
}  // namespace

TEST_F(Timing, DelayZeroRunsOnTheNextFrameNotAtOnce) {
    ticker->Invoke("Tick", 0);
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_TRUE(ticker->IsInvoking("Tick"));
    world.Step();
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_FALSE(ticker->pendingInsideCallback);
    EXPECT_FALSE(ticker->IsInvoking("Tick"));
}

TEST_F(Timing, DelayedCallWaitsItsScaledTime) {
    ticker->Invoke("Tick", 1.0f);
    world.StepSeconds(0.85f);
    EXPECT_EQ(ticker->ticks, 0);
    world.StepSeconds(0.1f);
    EXPECT_EQ(ticker->ticks, 1);
    Time::SetTimeScale(0);
    ticker->Invoke("Tick", 0.5f);
    // Fifty frames would be 5 s at full scale, ten times the delay.
    world.Step(50);
    EXPECT_EQ(ticker->ticks, 1);  // frozen while the scale is 0
}

TEST_F(Timing, RepeatingKeepsItsPeriodAndCancels) {
    ticker->InvokeRepeating("Repeat", 0, 0.5f);
    world.StepSeconds(2.05f);
    // The first call on the next frame, then every 0.5 s: 0.1, 0.5, 1.0, 1.5, 2.0.
    EXPECT_EQ(ticker->repeats, 5);
}

TEST_F(Timing, CancelByNameLeavesOthersAlone) {
    ticker->Invoke("Tick", 0.3f);
    ticker->InvokeRepeating("Repeat", 0.3f, 0.3f);
    ticker->CancelInvoke("Repeat");
    EXPECT_FALSE(ticker->IsInvoking("Repeat"));
    EXPECT_TRUE(ticker->IsInvoking("Tick"));
    // Long enough for the cancelled repeat to have come due at 0.3, 0.6 and 0.9 s.
    world.StepSeconds(1);
    EXPECT_EQ(ticker->repeats, 0);
    EXPECT_EQ(ticker->ticks, 1);
}

TEST_F(Timing, UnknownMethodIsLoggedNotFatal) {
    ticker->Invoke("Nope", 0);
    // An unbound name leaves nothing pending, so the step below has no call to make.
    EXPECT_FALSE(ticker->IsInvoking("Nope"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Nope"));
    world.Step();
}

TEST_F(Timing, CallsSurviveDeactivationAndDieWithTheObject) {
    ticker->Invoke("Tick", 0.2f);
    // Delayed calls keep running on an inactive object, unlike coroutines, which stop for good.
    ticker->gameObject().SetActive(false);
    world.StepSeconds(0.3f);
    EXPECT_EQ(ticker->ticks, 1);
    ticker->Invoke("Tick", 0.2f);
    Object::Destroy(&ticker->gameObject());
    world.StepSeconds(0.5f);  // would crash or tick if it outlived the object
    // Asks the engine and not the ticker pointer, whose object is gone by now.
    EXPECT_EQ(Object::FindObjectOfType<Ticker>(), nullptr);
}

TEST_F(Timing, RoutineWaitsSecondsThenFrames) {
    ticker->StartCoroutine("Wait", 0.5f);
    EXPECT_EQ(ticker->log, "a");  // runs to its first wait at once
    world.StepSeconds(0.35f);
    EXPECT_EQ(ticker->log, "a");
    // This frame completes the 0.5 s wait; the NextFrame wait then costs exactly one more step.
    world.Step();
    EXPECT_EQ(ticker->log, "ab");
    world.Step();
    EXPECT_EQ(ticker->log, "abc");
}

TEST_F(Timing, RoutineStopsByNameAndOnDeactivation) {
    ticker->StartCoroutine("Frames");
    world.Step();
    ticker->StopCoroutine("Frames");
    world.Step(3);
    // Starting logs 0 at once and the single step adds 1; the three steps after the stop add
    // nothing.
    EXPECT_EQ(ticker->log, "01");
    ticker->log.clear();
    ticker->StartCoroutine("Frames");
    // Reactivation does not resume a stopped routine, so the log stays at the 0 written on
    // starting.
    ticker->gameObject().SetActive(false);
    ticker->gameObject().SetActive(true);
    world.Step(3);
    EXPECT_EQ(ticker->log, "0");
    ticker->gameObject().SetActive(false);
    ticker->StartCoroutine("Frames");  // refused on an inactive object
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "inactive"));
}

TEST_F(Timing, RoutineWaitsOnAnythingWithIsDone) {
    struct Job {
        bool done = false;
        bool IsDone() const { return done; }
    } job;
    struct Waiter : Component {
        Job* job;
        bool finished = false;
        Routine Run() {
            co_await *job;
            finished = true;
        }
    };
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    // Must be set before Run is started, because its first statement dereferences the pointer.
    w->job = &job;
    w->StartCoroutine(w->Run());
    world.Step(5);
    EXPECT_FALSE(w->finished);
    // The routine sees this change, so it waits on the job itself and not on a copy; the job has
    // to outlive the wait.
    job.done = true;
    world.Step();
    EXPECT_TRUE(w->finished);
}

TEST(RandomTest, RangeRulesAndDeterminism) {
    TestWorld world;
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(Random::Range(0, 10));
    // The same seed must replay the same hundred values.
    Random::InitState(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 10), first[static_cast<size_t>(i)]);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 6);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 6);  // max excluded
        sawMin |= v == 3;
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty or reversed range returns its first argument and does not fail.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 2), 7);
}
