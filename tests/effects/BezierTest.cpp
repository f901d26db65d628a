/*
 * Checks the curve helpers against values worked out by hand. The quadratic forms weigh their
 * three points by (1-t)^2, 2t(1-t) and t^2, while the simple form is a straight line between two
 * points. None of them limits t to the range 0 to 1.
 */
#include <gtest/gtest.h>

#include "effects/Bezier.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Extension::Bezier;

TEST(BezierTest, TheQuadraticCurveRunsFromTheFirstPointToTheLastPulledByTheMiddleOne) {
    const Vector3 p0(0, 0, 0), p1(4, 8, -2), p2(10, 0, 6);
    EXPECT_EQ(Bezier::Bezier3D(p0, p1, p2, 0.f), p0);
    EXPECT_EQ(Bezier::Bezier3D(p0, p1, p2, 1.f), p2);
    const Vector3 mid = Bezier::Bezier3D(p0, p1, p2, 0.5f);
    // The middle point has half the weight at t = 0.5, giving (4.5, 4, 0.5).
    const Vector3 expected = 0.25f * p0 + 0.5f * p1 + 0.25f * p2;
    EXPECT_FLOAT_EQ(mid.x, expected.x);
    EXPECT_FLOAT_EQ(mid.y, expected.y);
    EXPECT_FLOAT_EQ(mid.z, expected.z);
    // The closed form at any t, and past the ends the curve extrapolates.
    for (float t : {0.1f, 0.3f, 0.8f, -0.5f, 1.5f}) {
        const float u = 1.f - t;
        const Vector3 closed = u * u * p0 + 2.f * t * u * p1 + t * t * p2;
        const Vector3 got = Bezier::Bezier3D(p0, p1, p2, t);
        EXPECT_NEAR(got.x, closed.x, 1e-4f) << t;
        EXPECT_NEAR(got.y, closed.y, 1e-4f) << t;
        EXPECT_NEAR(got.z, closed.z, 1e-4f) << t;
    }
    // x is 2 * -0.5 * 1.5 * 4 + 0.25 * 10 = -3.5, so the curve runs on before its first point.
    EXPECT_LT(Bezier::Bezier3D(p0, p1, p2, -0.5f).x, 0.f);
}

TEST(BezierTest, TheFlatCurveAndTheStraightLine) {
    const Vector2 p0(1, 1), p1(3, 5), p2(7, 1);
    EXPECT_EQ(Bezier::Bezier2D(p0, p1, p2, 0.f), p0);
    EXPECT_EQ(Bezier::Bezier2D(p0, p1, p2, 1.f), p2);
    EXPECT_EQ(Bezier::Bezier2D(p0, p1, p2, 0.5f), Vector2(3.5f, 3.f));
    // 1 + 0.25 * 6 = 2.5, and at t = 2 it is 1 + 2 * 6 = 13.
    EXPECT_EQ(Bezier::BezierSimple2D(p0, p2, 0.25f), Vector2(2.5f, 1.f));
    EXPECT_EQ(Bezier::BezierSimple2D(p0, p2, 2.f), Vector2(13.f, 1.f));
}

}  // namespace
