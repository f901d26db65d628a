#pragma once
// The collision world: ray casts, box sweeps, overlap spheres and trigger-enter events over the
// colliders of one scene.
//
// - Queries never report trigger colliders, nor colliders that are disabled or whose object is
//   inactive. Layer masks select by the collider's object layer (bit `1 << layer`).
// - Every query and every Step first brings the colliders up to date with their transforms, so a
//   query sees every move made before it.
// - A ray whose origin lies inside a collider does not report that collider. A ray starting on
//   a collider's surface and heading into it hits it at distance 0.
// - Touching counts: shapes that meet exactly (within a float rounding slop of 1e-5 units) are
//   touching for sweeps, overlaps and triggers.
// - Sorted results treat distances within that slop of each other as equal and order those by
//   collider instance id.
// - Results go into caller-owned vectors (cleared first), so a caller that keeps its vector
//   allocates nothing once it has grown.
//
// The world must not outlive its scene.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Collider;
class Component;
class Scene;
class Transform;

// Every layer but layer 2, the layer that rays ignore.
inline constexpr int DefaultRaycastLayers = ~(1 << 2);
inline constexpr int AllLayers = ~0;
inline constexpr float Unlimited = std::numeric_limits<float>::infinity();

struct RaycastHit {
    // Ray casts: where the ray meets the surface. Box sweeps: where the box's centre is when it
    // first touches (the start centre for colliders it overlaps at the start).
    Vector3 Point{0, 0, 0};
    // Outward surface normal of the collider hit; the reverse of the sweep direction for a
    // collider that a box overlaps at its start.
    Vector3 Normal{0, 0, 0};
    float Distance = 0.f;
    engine::Collider* Collider = nullptr;

    Transform& GetTransform() const;
};

class PhysicsWorld {
public:
    // Listens to the scene for colliders and takes in those it holds already. `cellSize` is the
    // edge of the broadphase's grid cells in world units (about the size of a typical collider).
    // One collision world per scene: it follows its colliders' transforms through the scene's
    // list of moved transforms (Scene::TakeMoved), which it empties at every sync.
    explicit PhysicsWorld(Scene& scene, float cellSize = 2.f);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The closest hit along the ray within `maxDistance`. The direction need not be unit length;
    // a zero direction hits nothing.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance = Unlimited, int layerMask = DefaultRaycastLayers);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Unlimited,
                 int layerMask = DefaultRaycastLayers);

    // Every collider the ray enters, nearest first (equal distances by collider instance id).
    // Returns the number of hits.
    int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance = Unlimited, int layerMask = DefaultRaycastLayers);
    int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = Unlimited,
                   int layerMask = DefaultRaycastLayers);

    // Sweeps a box (centre, half extents, orientation) along `direction` over `maxDistance` and
    // reports every collider it touches, nearest first (then by instance id). Colliders that the
    // box already touches at its start have distance 0. A zero direction only tests the start.
    int BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                   std::vector<RaycastHit>& hits, const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                   float maxDistance = Unlimited, int layerMask = DefaultRaycastLayers);

    // Every collider that touches the sphere, ordered by the distance from `position` to the
    // collider's surface (0 when `position` is inside it), then by instance id.
    int OverlapSphere(const Vector3& position, float radius, std::vector<Collider*>& results,
                      int layerMask = AllLayers);

    // Brings every collider up to date with its transform. Queries and Step call it themselves.
    void SyncTransforms();

    // The trigger step, once per fixed step. Each active trigger is swept from where it was at the
    // previous step to where it is now, against non-trigger colliders on any layer, so a fast
    // trigger meets whatever lies on its way. A trigger just activated (taken from a pool and
    // placed) is tested only where it is. Each collider the sweep touches that was not touching
    // the trigger at the end of the previous step sends one `OnTriggerEnter(other)` to every
    // running component of the trigger's object: triggers in instance id order, each one's new
    // contacts in order along its sweep, then by id. A pair still touching sends nothing more;
    // once a step ends with them apart, touching again sends again. Colliders on the trigger's
    // own object are ignored. The sweep follows the trigger's centre in a straight line; a box,
    // prism or capsule trigger keeps its current rotation along it. A trigger moved a long way
    // without being deactivated sweeps the whole way.
    void Step();

private:
    friend class Collider;
    struct Impl;

    static void OnComponent(void* context, Component& component, bool added);
    void ColliderEnabled(Collider& collider, bool enabled);
    void ColliderChanged(Collider& collider);
    void ColliderGone(Collider& collider);

    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
