#pragma once
// Test fixture: a clean process (every reset hook run), a fixed frame delta, a fixed seed
// and a temporary data folder that is removed afterwards.
#include <string>

class TestWorld {
public:
    explicit TestWorld(float frameDelta = 1.0f / 60.0f, int seed = 12345);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    void Step(int frames = 1);
    // Steps whole frames until at least this much scaled time has passed.
    void StepSeconds(float seconds);
    float FrameDelta() const { return m_Delta; }
    const std::string& DataDir() const { return m_DataDir; }

private:
    float m_Delta;
    std::string m_DataDir;
};
