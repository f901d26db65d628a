/*
 * Converts between Euler degrees, quaternions and facing directions. Euler and ToEuler must keep
 * the same y * x * z order, or a round trip changes the rotation.
 */
#include "engine/Math.h"

#include <glm/gtx/euler_angles.hpp>

namespace engine {

Quaternion Euler(const Vector3& degrees) {
    const Vector3 r = degrees * Deg2Rad;
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float d = std::fmod(deg, 360.f);
    if (d < 0.f) d += 360.f;
    // A tiny negative such as -1e-6 rounds to exactly 360 in the addition above; this brings it
    // back to 0.
    if (d >= 360.f) d -= 360.f;
    return d;
}

Vector3 ToEuler(const Quaternion& q) {
    // R = Ry * Rx * Rz; extract with the YXZ convention.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.9999999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At x = ±90 degrees, y and z turn about the same axis, so z is fixed at 0 and y takes the
        // whole turn.
        x = sx > 0 ? 1.5707963f : -1.5707963f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
    const Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    // With up parallel to f the cross product vanishes, so +z replaces up, or +x when f is itself
    // +z.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1) == f ? Vector3(1, 0, 0) : Vector3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
