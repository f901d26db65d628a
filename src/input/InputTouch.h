#pragma once
// The touch dispatcher: once a frame it decides what a touch on the map is. A touch that begins
// on a node starts a connection drag there and makes the node the tap candidate; any other held
// touch lets the camera pan and zoom (outside the tutorial); a touch that ends over the tap
// candidate opens its upgrade panel.

#include <memory>
#include <vector>

#include "engine/Physics.h"
#include "engine/Scene.h"
#include "input/PlayerInput.h"

namespace engine {
class Camera;
}
namespace Flowers {
class Flower;
}
namespace Tutor {
class TutorData;
}
class CheckConnection;
class CheckSettings;
class DrawingLine;
class InputMap;

class InputTouch : public engine::Component {
public:
    // Set in the editor.
    Tutor::TutorData* _tutorData = nullptr;
    CheckConnection* _checkConnection = nullptr;
    CheckSettings* _checkSettings = nullptr;
    InputMap* _inputMap = nullptr;
    DrawingLine* _drawingLine = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void Update() override;

    // The drag validator calls it when its touch ends; the camera when it stops.
    void ResetData() { _isConnection = false; }
    bool IsConnection() const { return _isConnection; }

private:
    void CheckRaycast();
    void CheckReleasedInput();
    // The node whose collider the ray through a screen point meets first, or none.
    Flowers::Flower* FlowerUnder(engine::Vector2 screenPoint);
    static bool IsPointerOverUI();

    engine::Camera* _camera = nullptr;
    std::unique_ptr<PlayerInput> _input;
    bool _isConnection = false;
    // A pinch the desktop convenience makes from the wheel or the right button only zooms.
    bool _isDesktopPinch = false;
};
