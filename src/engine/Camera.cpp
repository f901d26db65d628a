/*
 * Converts points between world, viewport and pixel space for a perspective camera. The way out
 * runs through the view and projection matrices, while the way back rebuilds the point from the
 * field of view and aspect ratio, so a change to one side needs the matching change in the other.
 * Both use depth along the camera's forward axis as z, so a projected point can be passed straight
 * back.
 */
#include "engine/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Matrix4 Camera::GetViewMatrix() const {
    // World to camera space, camera space looking along +z (left-handed).
    const Transform& t = GetTransform();
    // Scale is left out, as in ViewportToWorldPoint, so a scaled object does not distort depth.
    const Matrix4 world = glm::translate(Matrix4(1.f), t.GetPosition()) * glm::mat4_cast(t.GetRotation());
    return glm::inverse(world);
}

Matrix4 Camera::GetProjectionMatrix() const {
    const float aspect = _pixelHeight > 0 ? static_cast<float>(_pixelWidth) / static_cast<float>(_pixelHeight) : 1.f;
    return glm::perspectiveLH_NO(_fieldOfView * Deg2Rad, aspect, _near, _far);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 view = GetViewMatrix() * Vector4(world, 1.f);
    const Vector4 clip = GetProjectionMatrix() * view;
    // This projection puts view depth in w, so zero means a point level with the camera. Behind it
    // w is negative and x and y come out mirrored; callers can tell by the negative z.
    if (clip.w == 0.f) return {0.5f, 0.5f, view.z};
    const Vector3 ndc = Vector3(clip) / clip.w;
    return {(ndc.x + 1.f) * 0.5f, (ndc.y + 1.f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(_pixelWidth), v.y * static_cast<float>(_pixelHeight), v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / static_cast<float>(_pixelWidth), screen.y / static_cast<float>(_pixelHeight), screen.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // A point at camera-space depth z through the viewport position.
    const float aspect = _pixelHeight > 0 ? static_cast<float>(_pixelWidth) / static_cast<float>(_pixelHeight) : 1.f;
    // Half the view's height at depth 1. At 60 degrees it is about 0.577, so with 720 by 1280
    // pixels, viewport (1, 0.5) at depth 10 gives local x 0.577 * 0.5625 * 10, about 3.25, and y
    // 0.
    const float tanHalf = std::tan(_fieldOfView * Deg2Rad * 0.5f);
    const float x = (viewport.x * 2.f - 1.f) * tanHalf * aspect;
    const float y = (viewport.y * 2.f - 1.f) * tanHalf;
    const Vector3 local(x * viewport.z, y * viewport.z, viewport.z);
    const Transform& t = GetTransform();
    return t.GetPosition() + t.GetRotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector3 far = ScreenToWorldPoint(Vector3(screen.x, screen.y, 1.f));
    const Vector3 origin = ScreenToWorldPoint(Vector3(screen.x, screen.y, _near));
    // Measured from the camera's position, not from `origin`: with the near plane at 1 those two
    // points would coincide and leave nothing to normalize.
    return Ray{origin, glm::normalize(far - GetTransform().GetPosition())};
}

}  // namespace engine
