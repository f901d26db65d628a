#pragma once
// Collider components: the shapes that ray casts, box sweeps, overlap spheres and trigger events
// see. Every shape is exact (no collision margin) and follows its object's world transform, scale
// included. Parameters are in the object's local space, around `center`:
// - SphereCollider: radius, scaled by the largest of the object's three scale factors.
// - BoxCollider: full size along local x, y, z; any scale, non-uniform too, is applied exactly.
// - HexPrismCollider: a regular hexagon in the local x-z plane, pointy-top: corners at local
//   +z and -z, flat sides facing +x and -x. `radius` is the circumradius (centre to corner, so
//   the centre-to-side distance is radius * sqrt(3) / 2) and `height` the full height along
//   local y, centred on `center`. Scale is applied exactly, as for boxes. Turn the object 30
//   degrees about y for a flat-top prism.
// - CapsuleCollider: `height` is the full length including both caps, along the chosen local
//   axis; the radius scales by the larger of the two other scale factors, the height by the
//   axis's own.
// A trigger collider is never hit by queries; it sends `OnTriggerEnter` to its object's
// components when it starts touching a non-trigger collider (see PhysicsWorld::Step).
// A box or prism scaled to zero along an axis has no volume and touches nothing.

#include <cstdint>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class PhysicsWorld;

enum class ColliderShape : uint8_t { Sphere, Box, HexPrism, Capsule };
enum class CapsuleAxis : uint8_t { X, Y, Z };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape GetShape() const { return _shape; }
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);
    Vector3 GetCenter() const { return _center; }
    void SetCenter(const Vector3& center);

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderShape shape) : _shape(shape) {}
    // Subclasses call this after any change of their size parameters.
    void ShapeChanged();

    // Size parameters of every shape; each subclass uses its own.
    Vector3 _size{1, 1, 1};
    float _radius = 0.5f;
    float _height = 1.f;
    CapsuleAxis _axis = CapsuleAxis::Y;

private:
    friend class PhysicsWorld;

    ColliderShape _shape;
    bool _isTrigger = false;
    Vector3 _center{0, 0, 0};
    PhysicsWorld* _world = nullptr;
    uint32_t _proxy = 0;
};

class SphereCollider final : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f);
    float GetRadius() const { return _radius; }
    void SetRadius(float radius);
};

class BoxCollider final : public Collider {
public:
    explicit BoxCollider(const Vector3& size = Vector3(1, 1, 1));
    Vector3 GetSize() const { return _size; }
    void SetSize(const Vector3& size);
};

class HexPrismCollider final : public Collider {
public:
    explicit HexPrismCollider(float radius = 1.f, float height = 1.f);
    float GetRadius() const { return _radius; }
    void SetRadius(float radius);
    float GetHeight() const { return _height; }
    void SetHeight(float height);
};

class CapsuleCollider final : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.f, CapsuleAxis axis = CapsuleAxis::Y);
    float GetRadius() const { return _radius; }
    void SetRadius(float radius);
    float GetHeight() const { return _height; }
    void SetHeight(float height);
    CapsuleAxis GetAxis() const { return _axis; }
    void SetAxis(CapsuleAxis axis);
};

}  // namespace engine
