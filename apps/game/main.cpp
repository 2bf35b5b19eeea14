// The game client. Headless for now: loads the first scene, runs a few frames and exits.
#include <cstdlib>
#include <string>

#include "platform/engine/engine.h"

int main(int argc, char** argv) {
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    auto& runtime = engine::Runtime::Get();
    engine::SceneManager::Register("Connection", [] {
        engine::GameObject::Create("Main Camera");
        engine::Log::Info("Scene Connection built");
    });
    engine::SceneManager::LoadScene("Connection");
    for (int f = 0; f < frames && !engine::Application::IsQuitRequested(); ++f)
        runtime.Frame(1.0f / 60.0f);
    engine::Log::Info("Ran " + std::to_string(engine::Time::FrameCount()) + " frames in scene " +
                      engine::SceneManager::ActiveSceneName());
    return 0;
}
