/*
 * Gives each test a freshly reset engine with a fixed frame time, a seeded random generator,
 * captured logs and its own temporary data directory, and undoes this at the end.
 */
#include "tests/support/test_world.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>

#include "platform/engine/engine.h"

namespace {
std::string MakeTempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path() /
                ("vask-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left files here.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base.string();
}
}  // namespace

TestWorld::TestWorld(float frameDelta, int seed) : m_Delta(frameDelta), m_DataDir(MakeTempDir()) {
    engine::Application::SetDataPath(m_DataDir);
    engine::Runtime::Get().Reset();
    engine::Random::InitState(seed);
    engine::Log::SetPrinting(false);
    engine::Log::StartCapture();
}

TestWorld::~TestWorld() {
    engine::Runtime::Get().Reset();
    engine::Log::StopCapture();
    engine::Log::SetPrinting(true);
    std::error_code ec;
    // The error_code overload does not throw on a failed delete, which would end the program in a
    // destructor.
    std::filesystem::remove_all(m_DataDir, ec);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Runtime::Get().Frame(m_Delta);
}

void TestWorld::StepSeconds(float seconds) {
    // The small margin keeps rounding in the summed frame times from costing an extra frame.
    double end = engine::Time::TimeAsDouble() + seconds - 1e-6;
    while (engine::Time::TimeAsDouble() < end) Step();
}
