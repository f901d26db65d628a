/*
 * Looks up the main camera, turns the canvas toward it after the frame's updates, and then
 * disables itself so the work is done once.
 */
#include "effects/RotateCanvas.h"

#include "engine/Camera.h"
#include "engine/Engine.h"

namespace Extension {

namespace {

engine::Transform* MainCameraTransform() {
    engine::Camera* camera = engine::Engine::Current().GetMainCamera();
    return camera ? &camera->GetTransform() : nullptr;
}

}  // namespace

void RotateCanvas::Awake() {
    _camera = MainCameraTransform();
    m_rotateCanvas = this;
}

void RotateCanvas::LateUpdate() {
    if (!_camera) _camera = MainCameraTransform();
    if (!_camera) return;
    engine::Transform& t = GetTransform();
    t.LookAt(_camera->GetPosition(), engine::Vector3(0, 1, 0));
    // Multiplied on the right, the half turn is about the canvas's own y axis: it swaps the side
    // facing the camera and keeps the up direction.
    t.SetRotation(t.GetRotation() * engine::Euler(engine::Vector3(0, 180, 0)));
    m_rotateCanvas->SetEnabled(false);
}

}  // namespace Extension
