#include "match/RoomBrowserPlaceholder.h"

#include "platform/engine/engine.h"

namespace {

class RoomBrowserPlaceholder : public engine::Component {
public:
    void Awake() override {
        engine::Log::Warning("RoomBrowser is a placeholder: the room browser is not built yet");
    }
};

}  // namespace

void RegisterRoomBrowserPlaceholder() {
    if (engine::SceneManager::Has("RoomBrowser")) return;
    engine::SceneManager::Register("RoomBrowser", [] {
        engine::GameObject::Create("RoomBrowser")->AddComponent<RoomBrowserPlaceholder>();
    });
}
