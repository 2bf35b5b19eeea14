// What an event costs game code: nothing listening (a normal run), and written to a file.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/script/events.h"

namespace {

// The string and the field list are built on each call, log or no log, so their cost is part of
// both results.
void LogKill() {
    const std::string killer = "Player";
    script::Events::Log("kill",
                        {{"killer", killer}, {"victim", "Bot"}, {"weapon", 12}, {"head", true}});
}

void BM_EventWithNoLog(benchmark::State& state) {
    // A log left open earlier would turn this into a measurement of writing.
    script::Events::Close();
    for (auto _ : state) LogKill();
}
BENCHMARK(BM_EventWithNoLog);

void BM_EventToFile(benchmark::State& state) {
    // mkstemp writes the final name into this array, so it can't be a string literal.
    char path[] = "/tmp/events_bench.XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    if (fd < 0 || !script::Events::Open(path, nullptr)) {
        state.SkipWithError("cannot open a temporary event log");
        return;
    }
    for (auto _ : state) LogKill();
    script::Events::Close();
    std::remove(path);
}
BENCHMARK(BM_EventToFile);

}  // namespace
