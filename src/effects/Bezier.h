#pragma once
// Quadratic Bezier curve points, and the straight line between two points. The parameter is not
// clamped: values outside [0, 1] extrapolate.

#include "engine/Math.h"

namespace Extension {

// Three control points of a curve; nothing in the game fills it.
struct BezierPoints {
    engine::Vector3 StartPoint{0, 0, 0};
    engine::Vector3 MiddlePoint{0, 0, 0};
    engine::Vector3 FinishPoint{0, 0, 0};
};

class Bezier {
public:
    Bezier() = delete;
    // (1 - t)^2 p0 + 2t(1 - t) p1 + t^2 p2, as two nested straight-line blends.
    static engine::Vector3 Bezier3D(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                    float t);
    static engine::Vector2 Bezier2D(const engine::Vector2& p0, const engine::Vector2& p1, const engine::Vector2& p2,
                                    float t);
    static engine::Vector2 BezierSimple2D(const engine::Vector2& p0, const engine::Vector2& p1, float t);
};

}  // namespace Extension
