/*
 * Stands in for the real room browser under the same scene name: the registered builder makes a
 * single object whose component writes a warning to the log when it wakes.
 */
#include "match/RoomBrowserPlaceholder.h"

#include "core/SceneName.h"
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
    if (engine::SceneManager::Has(SceneName::RoomBrowser)) return;
    engine::SceneManager::Register(SceneName::RoomBrowser, [] {
        engine::GameObject::Create(SceneName::RoomBrowser)->AddComponent<RoomBrowserPlaceholder>();
    });
}
