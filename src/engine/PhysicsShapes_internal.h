#pragma once
// Exact narrow-phase geometry of the collision world, in world space: shapes built from a
// collider and its transform, ray tests, sweeps of one shape against another, and distances.
// Internal to the engine's collision code (the world and its tests).
//
// Boxes and hex prisms are centrally symmetric polytopes, kept as slabs |n.x - c| <= w, so any
// affine transform (rotation, non-uniform scale, even shear) maps them exactly. A sweep of shape
// A along d against shape B is a ray from A's centre along d against the Minkowski sum
// B + (-A), which for these shapes is again a slab polytope, possibly rounded by a radius.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace engine::collision {

// Two shapes this close count as touching (float rounding, not a collision margin).
inline constexpr float kSlop = 1e-5f;

enum class ShapeKind : uint8_t { Sphere, Capsule, Box, HexPrism };

struct Slab {
    Vector3 N;  // unit normal
    float C;    // N . centre
    float W;    // half width along N
};

struct Aabb {
    Vector3 Min{0, 0, 0};
    Vector3 Max{0, 0, 0};
    bool Overlaps(const Aabb& o) const {
        return Min.x <= o.Max.x && o.Min.x <= Max.x && Min.y <= o.Max.y && o.Min.y <= Max.y &&
               Min.z <= o.Max.z && o.Min.z <= Max.z;
    }
};

// A box (three half-axis vectors) or a hex prism (three corner vectors at mid height, k = 0..2
// counter-clockwise from the corner at 30 degrees, then the half-height vector) around Center.
struct Polytope {
    Vector3 Center{0, 0, 0};
    Vector3 G[4];
    Slab Slabs[4];
    int SlabCount = 0;
    bool Prism = false;

    // Largest m . (x - Center) over the shape.
    float Support(const Vector3& m) const;
    // Directions of its edges (3 for a box, 4 for a prism).
    int EdgeDirections(Vector3* out) const;
    // Corners as offsets from Center (8 or 12).
    int Corners(Vector3* out) const;
    // Edges as offset pairs from Center (12 or 18).
    int Edges(Vector3* from, Vector3* to) const;
};

// A sphere uses the first half line only; on lines of their own, a pass over many spheres reads one
// line of each.
struct alignas(64) WorldShape {
    ShapeKind Kind = ShapeKind::Sphere;
    bool Empty = false;  // no volume: touches nothing
    Vector3 Center{0, 0, 0};
    float Radius = 0.f;      // sphere and capsule
    Vector3 Half{0, 0, 0};   // capsule: its segment runs from Center - Half to Center + Half
    Polytope Poly;           // box and prism
};

// What a collider says about its shape, in its object's local space.
struct ShapeParams {
    ShapeKind Kind = ShapeKind::Sphere;
    Vector3 Center{0, 0, 0};
    Vector3 Size{1, 1, 1};  // box: full size
    float Radius = 0.5f;    // sphere, capsule, prism (circumradius)
    float Height = 1.f;     // capsule (caps included), prism
    int Axis = 1;           // capsule: 0 x, 1 y, 2 z
};

inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Capsules, boxes and prisms: MakeWorldShape's own part for them.
void MakeNonSphereShape(const ShapeParams& params, const Matrix4& localToWorld, WorldShape& out);

// Rebuilds `out` in place. A sphere, the shape of every trigger, touches only what it uses, and is
// made inline: a step makes thousands.
inline void MakeWorldShape(const ShapeParams& params, const Matrix4& localToWorld, WorldShape& out) {
    if (params.Kind != ShapeKind::Sphere) {
        MakeNonSphereShape(params, localToWorld, out);
        return;
    }
    const glm::mat3 a(localToWorld);
    out.Kind = params.Kind;
    out.Empty = false;
    out.Half = Vector3(0, 0, 0);
    out.Center = a * params.Center + Vector3(localToWorld[3]);
    const float len2 = std::max({glm::dot(a[0], a[0]), glm::dot(a[1], a[1]), glm::dot(a[2], a[2])});
    out.Radius = params.Radius * std::sqrt(len2);
    out.Empty = !Finite(out.Center) || !std::isfinite(out.Radius);
}
WorldShape MakeWorldShape(const ShapeParams& params, const Matrix4& localToWorld);
WorldShape MakeOrientedBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);
Aabb Bounds(const WorldShape& shape);
void Translate(WorldShape& shape, const Vector3& delta);

// Ray query: d is unit length. A ray starting inside the shape does not hit it.
bool RayHit(const WorldShape& shape, const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& normal);

// `cast` moves along d (unit, or zero for a pure overlap test) by up to maxT. Touching at the
// start gives t = 0 and the normal -d; otherwise the normal is the target's outward normal at
// the first contact.
bool Sweep(const WorldShape& cast, const Vector3& d, float maxT, const WorldShape& target, float& t,
           Vector3& normal);

// Distance from p to the shape's surface, 0 inside.
float Distance(const WorldShape& shape, const Vector3& p);

}  // namespace engine::collision
