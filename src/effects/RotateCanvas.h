#pragma once
// Turns a world-space canvas to face the main camera once, in its first frame, and keeps that
// facing afterwards.

#include "engine/Scene.h"

namespace Extension {

class RotateCanvas : public engine::Component {
public:
    void Awake() override;
    // Without a main camera yet it waits for one.
    void LateUpdate() override;

private:
    engine::Transform* _camera = nullptr;
    RotateCanvas* m_rotateCanvas = nullptr;
};

}  // namespace Extension
