#pragma once
// The lesson and the opening flight as the editor would lay them out: the two hints on the main
// canvas, the starter on a tutorial level, and the flight on the main camera.

#include "content/LevelFile.h"
#include "engine/Scene.h"

namespace Tutor {
class CameraPreview;
class TutorClicker;
class TutorData;
class TutorMove;
}  // namespace Tutor

namespace content {

struct TutorialTuning {
    float MoveTimeSpeed = 1.f;      // TutorMove._timeSpeed
    float ClickerTimeSpeed = 0.5f;  // TutorClicker._timeSpeed
};

struct TutorialHints {
    Tutor::TutorMove* Move = nullptr;
    Tutor::TutorClicker* Clicker = nullptr;
};

// "TutorMove" (the drag hint: a pointing hand whose fingertip is the icon's point) and
// "TutorClicker" (the tap hint: a ring around its point) under a screen-space canvas. Build them
// before the panels, so the panels draw over them; they hide themselves when the canvas wakes.
TutorialHints BuildTutorialHints(engine::Scene& scene, engine::Transform* canvas, Tutor::TutorData* tutorData,
                                 const TutorialTuning& tuning);

// On a tutorial level, a "TutorStarter" under the level's root aimed at the tiles of the level's
// two tutorial flowers; nothing on any other level. Called from the level template's builder.
void AddTutorStarter(engine::Scene& scene, engine::GameObject& levelRoot, Tutor::TutorData* tutorData,
                     const LevelFile& level);

// The level's flight on the camera's object, toward a "CameraFlightTarget" at the level's flight
// target. The camera's object should stand where the level places the camera: the flight starts
// from there as it wakes, here.
Tutor::CameraPreview* AddCameraPreview(engine::Scene& scene, engine::GameObject& camera, Tutor::TutorData* tutorData,
                                       const LevelFile& level);

}  // namespace content
