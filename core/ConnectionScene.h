#pragma once

// Registers the start-up scene "Connection" and the templates of the services it creates
// that are not registered yet (the ad manager registers its own).
void RegisterConnectionScene();
// The scene's objects: camera, controller and its four panels on one canvas.
void BuildConnectionScene();
