#pragma once
// A perspective camera looking along its transform's +z. Screen points are pixels from the
// bottom-left corner; viewport points are the same divided by the screen's size.

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Camera : public Component {
public:
    float GetFieldOfView() const { return _fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float GetNearClip() const { return _near; }
    float GetFarClip() const { return _far; }
    void SetClipPlanes(float nearClip, float farClip) {
        _near = nearClip;
        _far = farClip;
    }
    Color GetBackgroundColor() const { return _background; }
    void SetBackgroundColor(const Color& c) { _background = c; }
    // The pixel size the camera renders to (the engine sets it from the screen).
    void SetPixelSize(int width, int height) {
        _pixelWidth = width;
        _pixelHeight = height;
    }
    int GetPixelWidth() const { return _pixelWidth; }
    int GetPixelHeight() const { return _pixelHeight; }

    Matrix4 GetViewMatrix() const;
    Matrix4 GetProjectionMatrix() const;

    // x, y in pixels; z is the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

private:
    float _fieldOfView = 60.f;
    float _near = 0.3f;
    float _far = 1000.f;
    int _pixelWidth = 720;
    int _pixelHeight = 1280;
    Color _background{0.55f, 0.8f, 0.95f, 1.f};
};

}  // namespace engine
