/*
 * Keeps the width or height recorded at start by changing the orthographic size, so SetSize
 * depends on Start having run.
 */
#include "core/CameraScreenResolution.h"

void CameraScreenResolution::Start() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Log::Warning("CameraScreenResolution: no main camera");
        return;
    }
    CameraPos = camera->transform().Position();
    defaultHeight = camera->orthographicSize;
    defaultWidth = camera->orthographicSize * camera->Aspect();
}

void CameraScreenResolution::SetSize() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const float aspect = camera->Aspect();
    engine::Vector3 position = CameraPos;
    if (maintainWidth) {
        // A size of 5 at aspect 1.6 records width 8; at aspect 2 the size becomes 4, and
        // adaptPosition 1 moves y by 1.
        camera->orthographicSize = defaultWidth / aspect;
        position.y +=
            (defaultHeight - camera->orthographicSize) * static_cast<float>(adaptPosition);
    } else {
        position.x +=
            (defaultWidth - camera->orthographicSize * aspect) * static_cast<float>(adaptPosition);
    }
    camera->transform().SetPosition(position);
}
