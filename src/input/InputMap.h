#pragma once
// The camera's pan and zoom. One finger pans the camera over the ground within the rectangle of
// four bound objects; two fingers move it up and back or down and forward by equal amounts,
// between two heights. Every move is a short position tween. The dispatcher enables it for each
// held touch that did not begin on a node, outside the tutorial; it disables itself when that
// touch ends.

#include <memory>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "input/PlayerInput.h"

namespace engine {
class Camera;
}
class InputTouch;

class InputMap : public engine::Component {
public:
    // Set in the editor.
    InputTouch* _inputTouch = nullptr;
    // Seconds of every camera move.
    float _smooth = 0.1f;
    float _zoomOutMin = 8.f;
    float _zoomOutMax = 22.f;
    // World units of height per pixel of change in the fingers' distance.
    float _speedZoomAndroid = 0.02f;
    engine::Transform* _minX = nullptr;
    engine::Transform* _maxX = nullptr;
    engine::Transform* _minZ = nullptr;
    engine::Transform* _maxZ = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Init() { SetEnabled(true); }
    // One zoom step; a step that would reach or pass either height limit is dropped whole.
    void Zoom(float increment);

    float GetSpeedPan() const { return _speedPan; }
    bool IsZoom() const { return _isZoom; }

private:
    void Move(const engine::Vector3& lastTouch);
    void StopMove();
    float PinchIncrement() const;

    // Screen width over 15, set on creation.
    float _speedPan = 48.f;
    engine::Camera* _camera = nullptr;
    std::unique_ptr<PlayerInput> _input;
    engine::Vector3 _firstTouch{0.f};
    engine::Vector3 _secondTouch{0.f};
    bool _isZoom = false;
};
