/*
 * Keeps the live listeners in a list that both constructors append to and the destructor erases
 * from, and scans it afresh on each call, so enabling or disabling a listener moves the hearing
 * point at once.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/rendering.h"

namespace audio {
namespace {

std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> all;  // live, in creation order
    return all;
}

ListenerPose PoseOf(const engine::Transform& t) {
    ListenerPose pose;
    pose.present = true;
    pose.position = t.Position();
    pose.right = t.Right().Normalized();
    return pose;
}

}  // namespace

AudioListener::AudioListener() {
    Listeners().push_back(this);
}

// Written out because a defaulted copy constructor would not add the copy to the list.
AudioListener::AudioListener(const AudioListener& other) : Component(other) {
    Listeners().push_back(this);
}

AudioListener::~AudioListener() {
    std::erase(Listeners(), this);
}

ListenerPose AudioListener::Current() {
    for (AudioListener* l : Listeners())
        if (!l->IsDestroyed() && l->IsActiveAndEnabled()) return PoseOf(l->transform());
    if (engine::Camera* camera = engine::Camera::main()) return PoseOf(camera->transform());
    return {};
}

}  // namespace audio
