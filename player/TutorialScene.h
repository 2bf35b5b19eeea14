#pragma once
// The scene "Tutorial", built in code on the tutorial map: the player object with its
// controller, look, arms, two weapons and the grenade; the play canvas with the lesson
// notes and the touch controls; and the mock shop with its camera, figure and panels.
#include "platform/engine/engine.h"

class TutorialController;

class TutorialScene {
public:
    static constexpr const char* kMapName = "Tutorial";
    static constexpr const char* kSpawnPoint = "TutorialSpawn";
    static constexpr const char* kPlayerObject = "TutorialPlayer";
    // The weapons of the lesson: a rifle and a pistol, then the grenade.
    static constexpr int kWeaponIds[2] = {0, 1};
    static constexpr int kGrenadeId = 8;
    // What the mock shop shows: a balance that the purchase takes to 0.
    static constexpr const char* kMockGems = "100";

    static void Register();
    static void Build();
    // The controller of the built scene, or null.
    static TutorialController* Controller();
};
