#pragma once
// The level's opening flight: the main camera flies once, in physics steps, along a curve from
// where the level placed it to `_target`. At the end a tutorial level starts the lesson's hints;
// any other level marks the lesson finished, so a player who starts elsewhere never sees it.

#include "engine/Math.h"
#include "engine/Scene.h"

namespace Tutor {

class TutorData;

class CameraPreview : public engine::Component {
public:
    // Set in the editor.
    TutorData* _tutorData = nullptr;
    // The end of the flight.
    engine::Transform* _target = nullptr;
    // Shifts the curve's control point: in plan from the midpoint of start and end, in height
    // from the start's height.
    engine::Vector3 _offset{0.f, 0.f, 0.f};
    // Curve parameter per second: the flight lasts about 1 / _speed seconds.
    float _speed = 0.5f;
    bool _isTutor = false;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override { Init(); }
    void FixedUpdate() override { Move(); }

    // Flies the same curve again from its start. Nothing in the game calls it.
    void Repeat();

    engine::Vector3 GetStart() const { return _start; }
    engine::Vector3 GetMiddle() const { return _middle; }
    engine::Vector3 GetFinish() const { return _finish; }
    float GetTmp() const { return _tmp; }

private:
    void Init();
    void Move();
    void End();

    engine::Vector3 _start{0.f, 0.f, 0.f};
    engine::Vector3 _middle{0.f, 0.f, 0.f};
    engine::Vector3 _finish{0.f, 0.f, 0.f};
    float _tmp = 0.f;
    const float _maxTmp = 1.f;
};

}  // namespace Tutor
