/*
 * Finds curve points by blending linearly along both legs of the control points, then between the
 * two results, with no stored state.
 */
#include "effects/Bezier.h"

namespace Extension {

engine::Vector3 Bezier::Bezier3D(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                 float t) {
    const float u = 1.f - t;
    const engine::Vector3 a = p1 * t + p0 * u;
    // On one axis with p0 = 0, p1 = 10, p2 = 0 and t = 0.5, both blends give 5, so the curve
    // passes 5 and never reaches p1.
    const engine::Vector3 b = p2 * t + p1 * u;
    return u * a + b * t;
}

engine::Vector2 Bezier::Bezier2D(const engine::Vector2& p0, const engine::Vector2& p1, const engine::Vector2& p2,
                                 float t) {
    const float u = 1.f - t;
    const engine::Vector2 a = p1 * t + p0 * u;
    const engine::Vector2 b = p2 * t + p1 * u;
    return u * a + b * t;
}

engine::Vector2 Bezier::BezierSimple2D(const engine::Vector2& p0, const engine::Vector2& p1, float t) {
    return p1 * t + p0 * (1.f - t);
}

}  // namespace Extension
