/*
 * Turns the state of the Touch action into calls on the other input components, once per Update.
 * Press and release share one raycast, FlowerUnder, and differ in what they do with the node it
 * returns. Two flags carry over between frames: _isConnection, raised by a press on a node and
 * lowered through ResetData, and _isDesktopPinch, sampled at the press and still consulted at the
 * release.
 */
#include "input/InputTouch.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "flowers/Flower.h"
#include "input/CheckConnection.h"
#include "input/CheckSettings.h"
#include "input/DrawingLine.h"
#include "input/InputMap.h"
#include "tutorial/TutorData.h"

void InputTouch::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_tutorData", _tutorData);
    refs.Need("_checkConnection", _checkConnection);
    refs.Need("_checkSettings", _checkSettings);
    refs.Need("_inputMap", _inputMap);
    refs.Need("_drawingLine", _drawingLine);
}

void InputTouch::Awake() {
    _input = std::make_unique<PlayerInput>();
    _input->Enable();
    _camera = engine::Engine::Current().GetMainCamera();
}

bool InputTouch::IsPointerOverUI() {
    engine::EventSystem* events = engine::EventSystem::GetCurrent();
    // With no current event system the pointer counts as off the UI.
    return events && events->IsPointerOverUI();
}

void InputTouch::Update() {
    engine::InputAction& touch = _input->Player.Touch();
    if (touch.WasPressedThisFrame()) {
        // Sampled before the UI test can return, so the release of this touch reads its own value
        // and not that of an earlier one.
        _isDesktopPinch = engine::Engine::Current().GetInput().IsPrimaryTouchDesktopPinch();
        if (IsPointerOverUI()) return;
        if (!_isDesktopPinch) CheckRaycast();
    }
    // In a press frame CheckRaycast has already run, so a press that hit a node has raised
    // _isConnection and does not enable the map here.
    if (touch.IsPressed() && !_isConnection && !_tutorData->IsEnableTutor()) _inputMap->SetEnabled(true);
    if (touch.WasReleasedThisFrame() && !IsPointerOverUI() && !_isDesktopPinch) CheckReleasedInput();
}

Flowers::Flower* InputTouch::FlowerUnder(engine::Vector2 screenPoint) {
    engine::Engine& engine = engine::Engine::Current();
    engine::RaycastHit hit;
    const engine::Ray ray = _camera->ScreenPointToRay(engine::Vector3(screenPoint, 0.f));
    if (!engine.Physics().Raycast(ray, hit)) return nullptr;
    // Only the object that was hit is asked for a Flower; a hit on anything else gives null just
    // like a miss, so callers need one test.
    return hit.GetTransform().GetGameObject().GetComponent<Flowers::Flower>();
}

void InputTouch::CheckRaycast() {
    Flowers::Flower* flower = FlowerUnder(engine::Engine::Current().GetInput().GetPointerPosition());
    if (!flower) return;
    _checkConnection->SetFlower(flower);
    _checkSettings->Init(flower);
    _isConnection = true;
}

void InputTouch::CheckReleasedInput() {
    Flowers::Flower* flower = FlowerUnder(engine::Engine::Current().GetInput().GetPointerPosition());
    if (!flower) return;
    _checkSettings->CheckReleasedFlower(flower);
    _drawingLine->Disable();
}
