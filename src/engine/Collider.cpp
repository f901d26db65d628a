/*
 * Passes changes in a collider's shape, trigger flag and enabled state to the physics world it
 * belongs to. Setters store the new value first and notify afterwards, so the world finds current
 * values when told. With no world attached the notices are skipped and the values simply wait in
 * the fields.
 */
#include "engine/Collider.h"

#include <cassert>

#include "engine/Physics.h"

namespace engine {

Collider::~Collider() {
    // Reached without the scene's notice only when the scene itself goes first.
    if (_world) _world->ColliderGone(*this);
}

void Collider::SetTrigger(bool isTrigger) {
    // Setting the same value again sends no notice, unlike the size and centre setters, which
    // notify on every call.
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    if (_world) _world->ColliderChanged(*this);
}

void Collider::SetCenter(const Vector3& center) {
    // The centre offsets the shape within its object, so moving it is reported as a shape change.
    _center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (_world) _world->ColliderChanged(*this);
}

void Collider::OnEnable() {
    // The component stays attached to its world when disabled; just the flag passed here differs.
    if (_world) _world->ColliderEnabled(*this, true);
}

void Collider::OnDisable() {
    if (_world) _world->ColliderEnabled(*this, false);
}

// Going through the setter applies the same range check as later changes. `_world` is still null
// during construction, so no notice goes out.
SphereCollider::SphereCollider(float radius) : Collider(ColliderShape::Sphere) { SetRadius(radius); }

void SphereCollider::SetRadius(float radius) {
    // Zero is allowed. The check exists only in builds with asserts on.
    assert(radius >= 0.f && "a sphere's radius is not negative");
    _radius = radius;
    ShapeChanged();
}

BoxCollider::BoxCollider(const Vector3& size) : Collider(ColliderShape::Box) { SetSize(size); }

void BoxCollider::SetSize(const Vector3& size) {
    assert(size.x >= 0.f && size.y >= 0.f && size.z >= 0.f && "a box's size is not negative");
    _size = size;
    ShapeChanged();
}

HexPrismCollider::HexPrismCollider(float radius, float height) : Collider(ColliderShape::HexPrism) {
    // Each setter notifies separately, so changing both sizes of an attached prism sends two
    // notices, the first with the old height still in place.
    SetRadius(radius);
    SetHeight(height);
}

void HexPrismCollider::SetRadius(float radius) {
    assert(radius >= 0.f && "a prism's radius is not negative");
    _radius = radius;
    ShapeChanged();
}

void HexPrismCollider::SetHeight(float height) {
    assert(height >= 0.f && "a prism's height is not negative");
    _height = height;
    ShapeChanged();
}

CapsuleCollider::CapsuleCollider(float radius, float height, CapsuleAxis axis) : Collider(ColliderShape::Capsule) {
    SetRadius(radius);
    SetHeight(height);
    SetAxis(axis);
}

void CapsuleCollider::SetRadius(float radius) {
    assert(radius >= 0.f && "a capsule's radius is not negative");
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    assert(height >= 0.f && "a capsule's height is not negative");
    _height = height;
    ShapeChanged();
}

// Radius and height keep their values; they are just applied along the new axis.
void CapsuleCollider::SetAxis(CapsuleAxis axis) {
    _axis = axis;
    ShapeChanged();
}

}  // namespace engine
