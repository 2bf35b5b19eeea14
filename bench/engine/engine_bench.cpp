// Frame cost per updating object, timed-call scheduling, and memory per empty object.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "platform/engine/engine.h"

using namespace engine;

namespace {
// Overrides Update with nothing in it, so a frame over these objects shows the engine's own cost
// of each call.
struct Empty : Component {
    void Update() override {}
};
// Writes to its own field in each update, so every frame also touches the memory of every
// component.
struct Counting : Component {
    int n = 0;
    void Update() override { ++n; }
};
// Invoke and CancelInvoke name the method by a string, so Fire has to be entered in the method
// table under that same text.
struct Target : Component {
    int calls = 0;
    void Fire() { ++calls; }

protected:
    void BindMethods(MethodTable& t) override { t.Add("Fire", &Target::Fire); }
};

// The runtime is shared by the whole process. Without the reset, objects and pending calls left by
// one benchmark would add to the frame time of the next.
void Clean() {
    Log::SetPrinting(false);
    Runtime::Get().Reset();
}
}  // namespace

static void BM_FrameEmptyUpdate(benchmark::State& state) {
    Clean();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("o")->AddComponent<Empty>();
    // One frame outside the timer, so that work done only on an object's first frame is not
    // measured.
    Runtime::Get().Frame(0.016f);
    for (auto _ : state) Runtime::Get().Frame(0.016f);
    // The rate is objects per second over all iterations, and kInvert turns it into seconds per
    // object. With 2000 objects and a frame of 20 microseconds that is 10 ns.
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    Clean();
}
BENCHMARK(BM_FrameEmptyUpdate)->Arg(2000);

static void BM_FrameCountingUpdate(benchmark::State& state) {
    Clean();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("o")->AddComponent<Counting>();
    for (auto _ : state) Runtime::Get().Frame(0.016f);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    Clean();
}
BENCHMARK(BM_FrameCountingUpdate)->Arg(2000);

// A frame while 10,000 calls wait far in the future: the heap is only peeked.
static void BM_FrameWithPendingCalls(benchmark::State& state) {
    Clean();
    auto* t = GameObject::Create("t")->AddComponent<Target>();
    for (int i = 0; i < 10000; ++i) t->Invoke("Fire", 1000.0f + static_cast<float>(i));
    for (auto _ : state) Runtime::Get().Frame(0.016f);
    Clean();
}
BENCHMARK(BM_FrameWithPendingCalls);

static void BM_ScheduleAndCancel(benchmark::State& state) {
    Clean();
    // 10,000 pending calls over 1,000 components; then schedule and cancel one more.
    std::vector<Target*> targets;
    for (int i = 0; i < 1000; ++i)
        targets.push_back(GameObject::Create("t")->AddComponent<Target>());
    // The remainder deals the calls out evenly, ten to each component, all with the same delay.
    for (int i = 0; i < 10000; ++i) targets[static_cast<size_t>(i % 1000)]->Invoke("Fire", 1000.0f);
    // A component with no other pending calls, so its cancel concerns just the one call made
    // before it.
    auto* probe = GameObject::Create("probe")->AddComponent<Target>();
    for (auto _ : state) {
        probe->Invoke("Fire", 5.0f);
        probe->CancelInvoke("Fire");
    }
    Clean();
}
BENCHMARK(BM_ScheduleAndCancel);

static void BM_DueCalls(benchmark::State& state) {
    Clean();
    auto* t = GameObject::Create("t")->AddComponent<Target>();
    for (auto _ : state) {
        state.PauseTiming();
        // The delay is shorter than the 0.016 s frame that follows, so the calls fall due within
        // that frame. Scheduling them is kept out of the measured time.
        for (int i = 0; i < 10000; ++i) t->Invoke("Fire", 0.001f);
        state.ResumeTiming();
        Runtime::Get().Frame(0.016f);
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        10000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Clean();
}
BENCHMARK(BM_DueCalls);

static void BM_EmptyObjectMemory(benchmark::State& state) {
    for (auto _ : state) {
        Clean();
        malloc_trim(0);
        // Counts bytes handed out by malloc, not resident pages, so the difference is what the new
        // objects hold. A growth of 5,000,000 bytes would be reported as 500 per object.
        size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 10000; ++i) GameObject::Create("GameObject");
        size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_object"] = static_cast<double>(after - before) / 10000.0;
    }
    Clean();
}
BENCHMARK(BM_EmptyObjectMemory)->Iterations(3);
