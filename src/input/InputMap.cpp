/*
 * Turns held touches into camera tweens, choosing between Move and Zoom by the number of fingers.
 * Both compute a target from the camera's current position and leave an axis unchanged when it
 * would break a bound. `_firstTouch` carries the pointer from one step to the next, and OnEnable
 * resets it for each new touch.
 */
#include "input/InputMap.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Tween.h"
#include "input/InputTouch.h"

void InputMap::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_inputTouch", _inputTouch);
    refs.Need("_minX", _minX);
    refs.Need("_maxX", _maxX);
    refs.Need("_minZ", _minZ);
    refs.Need("_maxZ", _maxZ);
}

void InputMap::Awake() {
    _input = std::make_unique<PlayerInput>();
    _input->Enable();
    engine::Engine& engine = engine::Engine::Current();
    _camera = engine.GetMainCamera();
    // A screen 720 wide gives 48, so dragging a tenth of the width to the right moves the camera
    // 4.8 units towards smaller x.
    _speedPan = static_cast<float>(engine.App().GetScreenWidth()) / 15.f;
}

void InputMap::OnEnable() {
    _isZoom = false;
    // Zero marks that there is no previous position; otherwise the first step would jump by the
    // distance from the last touch.
    _firstTouch = engine::Vector3(0.f);
}

void InputMap::Update() {
    const engine::InputAction& touch = _input->Player.Touch();
    if (touch.WasReleasedThisFrame()) StopMove();
    if (!touch.IsPressed()) return;
    const engine::Input& input = engine::Engine::Current().GetInput();
    const int count = input.TouchCount();
    if (count == 2) {
        // Stays set until the next enabling, so lifting one finger after a pinch does not start a
        // pan.
        _isZoom = true;
        Zoom(PinchIncrement());
    } else if (count == 1 && !_isZoom) {
        Move(engine::Vector3(input.GetPointerPosition(), 0.f));
    }
}

float InputMap::PinchIncrement() const {
    const engine::Input& input = engine::Engine::Current().GetInput();
    const engine::Touch t0 = input.GetTouch(0);
    const engine::Touch t1 = input.GetTouch(1);
    const float current = glm::distance(t0.Position, t1.Position);
    const float previous = glm::distance(t0.Position - t0.DeltaPosition, t1.Position - t1.DeltaPosition);
    // Spreading the fingers from 100 to 150 apart gives -50 x 0.02 = -1, which lowers the camera
    // by one unit.
    return -(current - previous) * _speedZoomAndroid;
}

void InputMap::Zoom(float increment) {
    engine::Transform& camera = _camera->GetTransform();
    const engine::Vector3 c = camera.GetPosition();
    float y = std::clamp(c.y + increment, _zoomOutMin, _zoomOutMax);
    // At height 21.5 a step of 1 clamps to 22, so both height and z stay put.
    if (y == _zoomOutMin || y == _zoomOutMax) {
        y = c.y;
        increment = 0.f;
    }
    engine::Engine::Current().Tweens().Move(&camera, engine::Vector3(c.x, y, c.z - increment), _smooth);
}

void InputMap::Move(const engine::Vector3& lastTouch) {
    _secondTouch = lastTouch;
    if (glm::dot(_firstTouch, _firstTouch) >= 0.0000000001f) {
        // The pointer's movement since the last step, reversed, as fractions of the screen.
        const engine::Vector3 v = _camera->ScreenToViewportPoint(_firstTouch - _secondTouch);
        engine::Transform& camera = _camera->GetTransform();
        const engine::Vector3 c = camera.GetPosition();
        // Each axis is bounded on its own.
        float x = c.x + v.x * _speedPan;
        // A step past a bound is dropped, not shortened, while the other axis may still move.
        if (x < _minX->GetPosition().x || x > _maxX->GetPosition().x) x = c.x;
        float z = c.z + v.y * _speedPan;
        if (z < _minZ->GetPosition().z || z > _maxZ->GetPosition().z) z = c.z;
        engine::Engine::Current().Tweens().Move(&camera, engine::Vector3(x, c.y, z), _smooth);
    }
    _firstTouch = _secondTouch;
}

void InputMap::StopMove() {
    SetEnabled(false);
    _inputTouch->ResetData();
}
