#pragma once
// The scene's touch handling as the editor would lay it out: the dispatcher, the tap handler,
// the drag validator (placed disabled), the connection line, and the camera's pan and zoom
// (placed disabled) with its four bound objects from the level file.

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"

class InputTouch;
class CheckConnection;
class CheckSettings;
class DrawingLine;
class InputMap;
class UiData;
namespace Tutor {
class TutorData;
}

namespace content {

struct LevelFile;

// Editor values of the touch components (content/tuning.json).
struct InputTuning {
    engine::Color LineDefault{1.f, 0.95f, 0.8f, 1.f};
    engine::Color LineError{0.9f, 0.2f, 0.15f, 1.f};
    engine::Color LineConnect{0.45f, 1.f, 0.4f, 1.f};
    float LineScrollSpeed = -1.5f;
    float LineWidth = 0.55f;
    engine::Vector3 SizeBoxCast{0.45f, 1.2f, 0.45f};
    float Smooth = 0.1f;
    float SpeedZoomAndroid = 0.02f;
};

struct InputRig {
    InputTouch* Touch = nullptr;
    CheckSettings* Settings = nullptr;
    CheckConnection* Connection = nullptr;
    DrawingLine* Line = nullptr;
    InputMap* Map = nullptr;
};

struct InputAssets {
    Tutor::TutorData* TutorData = nullptr;
    ::UiData* UiData = nullptr;
    // The line's material template; outlives the scene.
    const engine::Material* LineMaterial = nullptr;
};

// Needs the main camera in place: the components take it when they wake.
InputRig BuildInputRig(engine::Scene& scene, const InputAssets& assets, const InputTuning& tuning,
                       const LevelFile& level);

}  // namespace content
