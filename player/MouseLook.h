#pragma once
// Look input into the view: the yaw instance turns the player's body by a step each frame,
// the pitch instance tilts the camera to an absolute angle within its limits. Touch (the
// first touch on the right half of the screen), mouse and the gamepad's right stick, scaled
// by the profile's sensitivity. Off on copies that are not the local player's; in the
// tutorial it turns only while the lesson lets the player aim.
#include "platform/engine/engine.h"

class PlayerController;
class TutorialController;

enum class RotationAxes : int { MouseX = 0, MouseY = 1 };

class MouseLook : public engine::Component {
public:
    RotationAxes axes = RotationAxes::MouseX;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumY = -60;
    float maximumY = 60;
    PlayerController* PC = nullptr;
    TutorialController* m_TutorialController = nullptr;
    float rotationY = 0;
    float rotationX = 0;

    // The look step of a touch: its movement made frame-rate independent, where a ratio
    // that is not a number or infinite counts as 1.
    static engine::Vector2 TouchStep(engine::Vector2 delta, float frameTime, float touchTime);
    // The profile's sensitivity, 5 without a profile.
    static float ProfileSensitivity();

    void Start() override;
    void Update() override;

private:
    bool Blocked() const;
};
