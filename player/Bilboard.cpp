/*
 * Each frame it aims along the camera's own forward direction, not at the camera's position, so
 * sprites across the screen stay parallel to each other.
 */
#include "player/Bilboard.h"

void Bilboard::Update() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const engine::Transform& eye = cam->transform();
    transform().LookAt(transform().Position() + eye.Forward(), eye.Up());
}
