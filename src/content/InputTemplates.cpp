/*
 * Builds the touch-handling objects under one inactive root and connects their components by raw
 * pointers before switching the root on. Line, dispatcher, drag validator and camera movement
 * refer to each other, so the components are all created first and the pointers between them
 * filled in afterwards. Look and feel values come from the tuning, while zoom limits and pan
 * bounds come from the level. The returned rig only points at components that the scene's objects
 * hold.
 */
#include "content/InputTemplates.h"

#include "content/LevelFile.h"
#include "input/CheckConnection.h"
#include "input/CheckSettings.h"
#include "input/DrawingLine.h"
#include "content/StateCues.h"
#include "input/InputMap.h"
#include "input/InputTouch.h"

namespace content {

namespace {

// The result is the address of the new object's own transform, so it is good only as long as that
// object exists.
engine::Transform* Marker(engine::Scene& scene, const char* name, engine::Transform* parent, engine::Vector3 at) {
    engine::GameObject* go = scene.CreateObject(name, parent);
    go->GetTransform().SetPosition(at);
    return &go->GetTransform();
}

}  // namespace

InputRig BuildInputRig(engine::Scene& scene, const InputAssets& assets, const InputTuning& tuning,
                       const LevelFile& level) {
    engine::GameObject* root = scene.CreateObject("Input");
    // Wired before anything wakes.
    root->SetActive(false);
    InputRig rig;

    engine::GameObject* line = scene.CreateObject("DrawingLine", &root->GetTransform());
    auto* renderer = line->AddComponent<engine::LineRenderer>();
    renderer->SetWorldSpace(true);
    renderer->SetWidth(tuning.LineWidth);
    renderer->SetTextureRepeatLength(0.8f);
    rig.Line = line->AddComponent<DrawingLine>();
    rig.Line->_lineRenderer = renderer;
    rig.Line->_lineMat = assets.LineMaterial;
    rig.Line->_default = tuning.LineDefault;
    rig.Line->_error = tuning.LineError;
    rig.Line->_connect = tuning.LineConnect;
    rig.Line->_scrollSpeed = tuning.LineScrollSpeed;
    // The cue needs the line component itself, so it is added after rig.Line is set.
    line->AddComponent<LineStateCue>()->_line = rig.Line;

    engine::GameObject* touch = scene.CreateObject("InputTouch", &root->GetTransform());
    rig.Touch = touch->AddComponent<InputTouch>();
    rig.Settings = touch->AddComponent<CheckSettings>();
    rig.Connection = touch->AddComponent<CheckConnection>();
    rig.Map = touch->AddComponent<InputMap>();

    rig.Touch->_tutorData = assets.TutorData;
    rig.Touch->_checkConnection = rig.Connection;
    rig.Touch->_checkSettings = rig.Settings;
    rig.Touch->_inputMap = rig.Map;
    rig.Touch->_drawingLine = rig.Line;
    rig.Settings->_uiData = assets.UiData;
    rig.Connection->_inputTouch = rig.Touch;
    rig.Connection->_drawingLine = rig.Line;
    rig.Connection->_sizeBoxCast = tuning.SizeBoxCast;
    // Both start disabled: the dispatcher turns them on.
    rig.Connection->SetEnabled(false);
    rig.Map->SetEnabled(false);

    // The camera's own position stays within these four objects' x and z.
    engine::Transform* bounds = &scene.CreateObject("PanBounds", &root->GetTransform())->GetTransform();
    rig.Map->_inputTouch = rig.Touch;
    rig.Map->_smooth = tuning.Smooth;
    rig.Map->_speedZoomAndroid = tuning.SpeedZoomAndroid;
    rig.Map->_zoomOutMin = level.ZoomOutMin;
    rig.Map->_zoomOutMax = level.ZoomOutMax;
    // Each marker carries one meaningful coordinate and zeros elsewhere: a level MinX of -12 gives
    // a marker at (-12, 0, 0), a MinZ of -8 one at (0, 0, -8).
    rig.Map->_minX = Marker(scene, "MinX", bounds, engine::Vector3(level.MinX, 0.f, 0.f));
    rig.Map->_maxX = Marker(scene, "MaxX", bounds, engine::Vector3(level.MaxX, 0.f, 0.f));
    rig.Map->_minZ = Marker(scene, "MinZ", bounds, engine::Vector3(0.f, 0.f, level.MinZ));
    rig.Map->_maxZ = Marker(scene, "MaxZ", bounds, engine::Vector3(0.f, 0.f, level.MaxZ));

    // Must stay last: by now the pointers, limits and both disabled flags are set.
    root->SetActive(true);
    return rig;
}

}  // namespace content
