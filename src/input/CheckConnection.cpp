/*
 * Runs one drag as a small per-frame state machine. SetFlower stores the start node and enables
 * the component; Update then waits for the pointer to travel far enough, after which CheckRaycast
 * looks for a target and DrawLine judges it through IsValid. The release leads to CheckDisable,
 * which judges once more and then connects or drops the pair. All these steps share the two node
 * pointers and the price component, so those stay set until CheckDisable is done with them.
 */
#include "input/CheckConnection.h"

#include <glm/geometric.hpp>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "frame/SettingsData.h"
#include "hexmap/Hex.h"
#include "input/DrawingLine.h"
#include "input/InputTouch.h"

namespace {

engine::Vector3 PointerPosition() {
    return engine::Vector3(engine::Engine::Current().GetInput().GetPointerPosition(), 0.f);
}

}  // namespace

void CheckConnection::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_inputTouch", _inputTouch);
    refs.Need("_drawingLine", _drawingLine);
}

void CheckConnection::Awake() {
    _isStart = true;
    _input = std::make_unique<PlayerInput>();
    _input->Enable();
    _camera = engine::Engine::Current().GetMainCamera();
    _hits.reserve(32);
}

void CheckConnection::Pulse() {
    if (SettingsData::IsEnableVibro()) engine::Engine::Current().GetHaptics().LightImpact();
}

void CheckConnection::SetFlower(Flowers::Flower* flower) {
    _flowerStart = flower;
    _firstTouch = PointerPosition();
    _drawingLine->Init(flower->GetTransform().GetPosition());
    SetEnabled(true);
    Pulse();
}

void CheckConnection::Update() { CheckInput(); }

void CheckConnection::CheckInput() {
    const engine::InputAction& touch = _input->Player.Touch();
    // A release the frame missed (the touch began and ended within one slow frame, before this
    // component ran) ends the drag as a release would.
    if (touch.WasReleasedThisFrame() || !touch.IsPressed()) {
        _isStart = true;
        CheckDisable();
        return;
    }
    // Until the pointer is more than 50 screen units from where the drag began, no ray is cast, so
    // a plain tap reaches its release without a target and connects nothing.
    if (_isStart) {
        if (glm::distance(_firstTouch, PointerPosition()) > _minDistTouch) {
            _flowerStart->TurnAimFX(true);
            _flowerStart->SetStateAimFX(TypeLineView::Default);
            _isStart = false;
        }
        return;
    }
    CheckRaycast();
}

void CheckConnection::CheckRaycast() {
    engine::PhysicsWorld& physics = engine::Engine::Current().Physics();
    engine::RaycastHit hit;
    // With nothing under the pointer the line and the target stay as they were, so a release there
    // still judges the last target.
    if (!physics.Raycast(_camera->ScreenPointToRay(PointerPosition()), hit)) return;

    const engine::Vector3 p = hit.Point;
    const engine::Vector3 s = _flowerStart->GetTransform().GetPosition();
    engine::Vector3 d(p.x - s.x, 0.f, p.z - s.z);
    const float flat = glm::length(d);
    // A pointed point straight above or below the start node gives no flat direction; the guard
    // avoids dividing by zero.
    d = flat > 0.00001f ? d / flat : engine::Vector3(0.f);
    // The full distance, not the flat one: an offset of (3, -4, 0) gives direction (1, 0, 0) and a
    // reach of 5, so the ray may run past the pointed point.
    const float reach = glm::distance(p, s);

    engine::RaycastHit second;
    if (physics.Raycast(s, d, second, reach)) {
        // Drawn before the target is updated, so a newly found target gets its verdict in the next
        // frame.
        DrawLine(second.Point);
        if (auto* flower = second.GetTransform().GetGameObject().GetComponent<Flowers::Flower>()) {
            if (flower == _flowerStart) return;
            if (_flowerFinish && _flowerFinish != flower) {
                _flowerFinish->TurnAimFX(false);
                if (_flowerPrices) {
                    _flowerPrices->Hide();
                    _flowerPrices = nullptr;
                }
            }
            // A pulse for each newly acquired target, not for a change from one to another.
            if (!_flowerFinish) Pulse();
            _flowerFinish = flower;
            flower->TurnAimFX(true);
            // The first frame on a target only finds its price component; the tag is shown from
            // the following frame on.
            if (_flowerPrices)
                _flowerPrices->ShowPriceConnect();
            else
                _flowerPrices = flower->GetGameObject().GetComponent<Flowers::FlowerPrices>();
            return;
        }
    } else {
        DrawLine(p);
    }
    // The pointed point holds no node: the target is dropped.
    if (_flowerFinish) {
        _flowerFinish->TurnAimFX(false);
        _flowerFinish = nullptr;
    }
    if (_flowerPrices) {
        _flowerPrices->Hide();
        _flowerPrices = nullptr;
    }
}

// With a target the line snaps to that node's position and the given point is ignored.
void CheckConnection::DrawLine(const engine::Vector3& secondPoint) {
    engine::Vector3 end = secondPoint;
    TypeLineView state = TypeLineView::Default;
    if (_flowerFinish) {
        state = IsValid() ? TypeLineView::Connect : TypeLineView::Error;
        _flowerFinish->SetStateAimFX(state);
        end = _flowerFinish->GetTransform().GetPosition();
    }
    _drawingLine->UpdateLine(end, state);
}

// Needs a target: both callers test `_flowerFinish` first.
bool CheckConnection::IsValid() {
    // In this order; a failed test skips the rest. A target without a price component cannot
    // be paid for.
    return GetIntersectingBarriersCount() <= _maxCountIntersecting && IsHiveOrConnect() &&
           !_flowerFinish->IsConnected(_flowerStart) && _flowerPrices && _flowerPrices->IsEnoughCoins();
}

// The two end nodes are not filtered out of the sweep, so they use up the limit of 2: one closed
// tile between them makes 3, and IsValid refuses the connection.
int CheckConnection::GetIntersectingBarriersCount() {
    const engine::Vector3 s = _flowerStart->GetTransform().GetPosition();
    const engine::Vector3 v = _flowerFinish->GetTransform().GetPosition() - s;
    const float length = glm::length(v);
    const engine::Vector3 d = length > 0.00001f ? v / length : engine::Vector3(0.f);
    engine::Engine::Current().Physics().BoxCastAll(s, _sizeBoxCast, d, _hits, engine::Quaternion(1, 0, 0, 0), length);
    int count = 0;
    for (const engine::RaycastHit& hit : _hits) {
        engine::GameObject& go = hit.Collider->GetGameObject();
        if (go.GetComponent<Flowers::Flower>())
            ++count;
        else if (auto* hex = go.GetComponent<Hex::Hex>(); hex && !hex->IsOpened())
            ++count;
    }
    return count;
}

// One linked end is enough, so a network can only grow outwards from the hive.
bool CheckConnection::IsHiveOrConnect() const {
    return _flowerFinish->IsHive() || _flowerStart->IsHive() || _flowerFinish->IsConnectWithHive() ||
           _flowerStart->IsConnectWithHive();
}

void CheckConnection::CheckDisable() {
    SetEnabled(false);
    _drawingLine->Disable();
    _inputTouch->ResetData();
    if (_flowerStart) _flowerStart->TurnAimFX(false);
    if (_flowerFinish) {
        _flowerFinish->TurnAimFX(false);
        // The verdict at the release counts, not the colour of the last frame.
        if (IsValid()) {
            _flowerFinish->Init(_flowerStart);
            _flowerStart->Init(_flowerFinish);
            _flowerFinish->Connect(_flowerStart, true);
            _flowerStart->Connect(_flowerFinish, true);
            _flowerPrices->Bought();
        }
        if (_flowerPrices) {
            _flowerPrices->Hide();
            _flowerPrices = nullptr;
        }
    }
    _flowerFinish = nullptr;
    _flowerStart = nullptr;
    _isStart = true;
}
