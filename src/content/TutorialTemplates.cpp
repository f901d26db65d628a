#include "content/TutorialTemplates.h"

#include "content/HexTemplates.h"
#include "content/Icons.h"
#include "content/Palette.h"
#include "content/UiBuild.h"
#include "engine/Ui.h"
#include "hexmap/Hex.h"
#include "tutorial/CameraPreview.h"
#include "tutorial/TutorClicker.h"
#include "tutorial/TutorMove.h"
#include "tutorial/TutorStarter.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kHandSize = 120.f;
// The fingertip in the hand icon, from the icon's centre, as a share of its size (y up).
constexpr Vector2 kFingertip{-0.06f, 0.41f};
constexpr float kRingSize = 150.f;

}  // namespace

TutorialHints BuildTutorialHints(engine::Scene& scene, engine::Transform* canvas, Tutor::TutorData* tutorData,
                                 const TutorialTuning& tuning) {
    TutorialHints hints;
    const RectSpec point = At({0.f, 0.f}, {1.f, 1.f});

    // The drag hint: the hand hangs below its fingertip, which slides from flower to flower.
    GameObject* move = UiObject(scene, "TutorMove", canvas, point);
    move->SetActive(false);
    GameObject* icon = scene.CreateObject("Icon", &move->GetTransform());
    UiImage(scene, "Hand", &icon->GetTransform(), At({0.5f, 0.5f}, {kHandSize, kHandSize}, -kFingertip * kHandSize),
            Icons().Hand, palette::White);
    hints.Move = move->AddComponent<Tutor::TutorMove>();
    hints.Move->_tutorData = tutorData;
    hints.Move->_timeSpeed = tuning.MoveTimeSpeed;
    hints.Move->_icon = &icon->GetTransform();
    move->SetActive(true);

    // The tap hint: a ring with a soft light inside, pulsing around the flower.
    // Pivot in the middle: the ring is placed by its centre and pulses around it.
    GameObject* clicker =
        UiObject(scene, "TutorClicker", canvas, RectSpec{{0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, {kRingSize, kRingSize}});
    clicker->SetActive(false);
    UiImage(scene, "Glow", &clicker->GetTransform(), Fill(), engine::ImageShape::Circle, Color{1.f, 1.f, 0.9f, 0.22f});
    UiImage(scene, "Ring", &clicker->GetTransform(), Fill(), Icons().Ring, palette::White);
    hints.Clicker = clicker->AddComponent<Tutor::TutorClicker>();
    hints.Clicker->_tutorData = tutorData;
    hints.Clicker->_timeSpeed = tuning.ClickerTimeSpeed;
    clicker->SetActive(true);
    return hints;
}

void AddTutorStarter(engine::Scene& scene, GameObject& levelRoot, Tutor::TutorData* tutorData, const LevelFile& level) {
    if (!level.IsTutor) return;
    Hex::Hex* first = FindHexTile(levelRoot, level.TutorFlowers[0]);
    Hex::Hex* second = FindHexTile(levelRoot, level.TutorFlowers[1]);
    if (!first || !second) return;  // the level file's check keeps both on the map
    GameObject* go = scene.CreateObject("TutorStarter", &levelRoot.GetTransform());
    auto* starter = go->AddComponent<Tutor::TutorStarter>();
    starter->_tutorData = tutorData;
    starter->_target1 = &first->GetTransform();
    starter->_target2 = &second->GetTransform();
}

Tutor::CameraPreview* AddCameraPreview(engine::Scene& scene, GameObject& camera, Tutor::TutorData* tutorData,
                                       const LevelFile& level) {
    GameObject* target = scene.CreateObject("CameraFlightTarget");
    target->GetTransform().SetPosition(level.FlightTarget);
    // Wired before it wakes: the flight's curve is fixed then.
    const bool active = camera.IsActiveSelf();
    camera.SetActive(false);
    auto* preview = camera.AddComponent<Tutor::CameraPreview>();
    preview->_tutorData = tutorData;
    preview->_target = &target->GetTransform();
    preview->_offset = level.FlightOffset;
    preview->_speed = level.FlightSpeed;
    preview->_isTutor = level.IsTutor;
    camera.SetActive(active);
    return preview;
}

}  // namespace content
