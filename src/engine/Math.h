#pragma once
// The game's maths types: thin names over glm, with the engine's coordinate rules.
// World: y up, x right, z forward (left-handed). Euler angles in degrees, applied z, then x, then y.

#include <cmath>
#include <cstdint>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    friend bool operator==(const Color&, const Color&) = default;
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;

// Rotation from Euler degrees: z first, then x, then y (so q = y * x * z).
Quaternion Euler(const Vector3& degrees);
// Euler degrees in [0, 360) that Euler() turns back into the same rotation.
Vector3 ToEuler(const Quaternion& q);
// A rotation that turns +z toward `forward` with +y as close to `up` as it can be.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));

// Four floats in one vector register (SSE on the desktop, wasm's lanes or plain floats on the
// web), for the few hot loops that work on whole quaternions.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 ToFloat4(const Quaternion& q) {
    Float4 v;
    std::memcpy(&v, &q, sizeof v);
    return v;
}

inline Quaternion ToQuaternion(Float4 v) {
    Quaternion q;
    std::memcpy(&q, &v, sizeof q);
    return q;
}

// `q` at unit length, bit for bit as glm::normalize makes it (the identity for a zero
// quaternion), and `q` itself when its squared length is exactly one.
inline Quaternion UnitQuaternion(const Quaternion& q) {
    static_assert(sizeof(Quaternion) == sizeof(Float4), "a quaternion is x, y, z, w");
    const Float4 v = ToFloat4(q);
    const Float4 squares = v * v;
    // glm's dot: (w * w + x * x) + (y * y + z * z).
    const Float4 pairs = squares + __builtin_shufflevector(squares, squares, 3, 2, 1, 0);
    const float dot = pairs[0] + pairs[1];
    if (dot == 1.f) return q;
    const float length = std::sqrt(dot);
    if (length <= 0.f) return Quaternion(1.f, 0.f, 0.f, 0.f);
    return ToQuaternion(v * (1.f / length));
}

// Nearest integer, exact halves to the even one.
inline int RoundToInt(float value) { return static_cast<int>(std::nearbyint(value)); }

inline float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
