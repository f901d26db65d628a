// Our collision answers against Bullet's on the same random scenes, with every Bullet margin 0.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/PhysicsShapes_internal.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// Components go over by name because the orders differ: Bullet's constructor takes w last, while
// Quaternion takes it first, as the identity Quaternion(1, 0, 0, 0) shows.
btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

Quaternion RandomRotation(std::mt19937& rng) {
    std::normal_distribution<float> n(0.f, 1.f);
    // Four independent normal values have no preferred direction in 4D, so normalizing them gives
    // rotations spread evenly over all orientations.
    return glm::normalize(Quaternion(n(rng), n(rng), n(rng), n(rng)));
}

Vector3 RandomDirection(std::mt19937& rng) {
    std::normal_distribution<float> n(0.f, 1.f);
    for (;;) {
        const Vector3 v(n(rng), n(rng), n(rng));
        // A vector this short would lose its direction to rounding when divided by its length, so
        // it is drawn again.
        if (glm::length(v) > 1e-3f) return glm::normalize(v);
    }
}

// ---- rays over random scenes ----

// How Bullet is set up to give exact ray answers, as measured on this Bullet (3.24, float):
// - Its ray cast against a convex shape by default stops within 0.01 units of the surface
//   (off by up to 0.07 at grazing angles), and its GJK ray mode misses about a quarter of the
//   box hits when the box margin is 0. Its GJK mode is exact for spheres once the scene is large
//   enough for its fixed tolerances, so Bullet's copy of each scene is 1000 times larger (ray
//   fractions do not change with scale).
// - A box goes to Bullet as a mesh of its 12 triangles, whose ray test is exact and has no margin.
constexpr float kBulletScale = 1000.f;

// Members are destroyed in reverse order, so the order here matters: objects go before the shapes
// they point to, shapes before their meshes, and the world before the broadphase, dispatcher and
// config it was built on.
struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // Takes ownership of the shape. Only the position is scaled here, so the shape has to arrive
    // already multiplied by kBulletScale, as AddBox and AddSphere do.
    void Add(std::unique_ptr<btCollisionShape> shape, const Vector3& position, const Quaternion& rotation) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(Bt(rotation), Bt(position * kBulletScale)));
        // Read before the push_back below, so the index equals the object's place in objects. The
        // ray test adds its colliders in the same order and compares hits by this number.
        object->setUserIndex(static_cast<int>(objects.size()));
        world.addCollisionObject(object.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(object));
    }
    void AddBox(const Vector3& half, const Vector3& position, const Quaternion& rotation) {
        auto mesh = std::make_unique<btTriangleMesh>();
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is at +x, -y, +z.
        btVector3 c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = Bt(Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z) *
                      kBulletScale);
        // Each row walks around one face, so the triangles 0-1-2 and 0-2-3 of the row cover it
        // without overlap. The rows are -x, +x, -y, +y, -z, +z; the first holds the four corners
        // with bit 0 clear.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : faces) {
            mesh->addTriangle(c[f[0]], c[f[1]], c[f[2]]);
            mesh->addTriangle(c[f[0]], c[f[2]], c[f[3]]);
        }
        // The shape builds its tree from the triangles here and keeps a pointer to the mesh, so
        // the triangles must all be in by now. Moving the unique_ptr afterwards leaves the mesh at
        // the same address.
        Add(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true), position, rotation);
        meshes.push_back(std::move(mesh));
    }
    void AddSphere(float radius, const Vector3& position) {
        Add(std::make_unique<btSphereShape>(radius * kBulletScale), position, Quaternion(1, 0, 0, 0));
    }
    ~BulletWorld() {
        // The world's destructor still touches the objects registered with it, and the objects
        // vector is destroyed earlier than the world, so they are taken out first.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

// A box or a sphere placed the same way in both worlds, and an inside test of our own.
struct Placed {
    bool Box;
    Vector3 Position;
    Quaternion Rotation;
    Vector3 Half;  // world half extents (boxes)
    float Radius;  // world radius (spheres)
    bool Contains(const Vector3& p) const {
        if (!Box) return glm::length(p - Position) <= Radius;
        // Undoing the rotation makes the box axis-aligned around the origin, so three comparisons
        // decide. Half already includes the object's scale, and points on the surface count as
        // inside.
        const Vector3 local = glm::inverse(Rotation) * (p - Position);
        return std::abs(local.x) <= Half.x && std::abs(local.y) <= Half.y && std::abs(local.z) <= Half.z;
    }
};

// Each seed builds one scene twice, then asks both worlds for the closest hit and for all hits
// along the same rays. Colliders are matched by creation index, distances by converting Bullet's
// fraction back to our units.
TEST(PhysicsAgainstBullet, RaysOverRandomBoxesAndSpheresAgreeOnClosestHitsAndHitSets) {
    int rays = 0, hits = 0, multi = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-10.f, 10.f), extent(0.1f, 2.f), scale(0.5f, 2.f);
        Scene scene;
        PhysicsWorld physics(scene);
        BulletWorld bullet;
        std::vector<Placed> placed;
        std::vector<Collider*> colliders;
        for (int i = 0; i < 60; ++i) {
            Placed p{i % 2 == 0, Vector3(pos(rng), pos(rng) * 0.5f, pos(rng)), RandomRotation(rng), {}, 0.f};
            GameObject* go = scene.CreateObject("c");
            go->GetTransform().SetPosition(p.Position);
            go->GetTransform().SetRotation(p.Rotation);
            // A third carry a non-uniform scale on their object.
            if (i % 3 == 0) go->GetTransform().SetLocalScale(Vector3(scale(rng), scale(rng), scale(rng)));
            const Vector3 objectScale = go->GetTransform().GetLocalScale();
            if (p.Box) {
                const Vector3 size(extent(rng), extent(rng), extent(rng) * 2.f);
                colliders.push_back(go->AddComponent<BoxCollider>(size));
                // The collider's size is a full edge length, hence the half: an edge of 1.5 on an
                // object scaled by 2 gives a half extent of 1.5.
                p.Half = size * objectScale * 0.5f;
                bullet.AddBox(p.Half, p.Position, p.Rotation);
            } else {
                const float r = extent(rng) * 0.6f;
                colliders.push_back(go->AddComponent<SphereCollider>(r));
                // A sphere stays a sphere under uneven scale and takes the largest factor: radius
                // 0.5 with scale (0.5, 2, 1) becomes 1. The factors drawn here are all positive,
                // so no absolute value is needed.
                p.Radius = r * std::max({objectScale.x, objectScale.y, objectScale.z});
                bullet.AddSphere(p.Radius, p.Position);
            }
            placed.push_back(p);
        }
        bullet.world.updateAabbs();
        // A collider that is not in the list gets colliders.size(), an index no Bullet object has,
        // so it shows up as a mismatch.
        auto indexOf = [&](const Collider* c) {
            return static_cast<int>(std::find(colliders.begin(), colliders.end(), c) - colliders.begin());
        };

        std::uniform_real_distribution<float> wide(-14.f, 14.f);
        for (int q = 0; q < 1500; ++q) {
            const Vector3 origin(wide(rng), wide(rng) * 0.6f, wide(rng));
            // Starts inside a shape are left out because the two sides differ there: our rays do
            // not report a collider they start in, while Bullet's box is a hollow mesh whose far
            // wall would be hit.
            if (std::any_of(placed.begin(), placed.end(), [&](const Placed& p) { return p.Contains(origin); }))
                continue;
            // Half of them aimed into the crowd, half anywhere.
            const Vector3 aim(pos(rng), pos(rng) * 0.5f, pos(rng));
            const Vector3 dir = q % 2 ? RandomDirection(rng) : glm::normalize(aim - origin);
            // Long enough for every aimed ray to reach its aim point: the farthest pair, (14, 8.4,
            // 14) to (-10, -5, -10), is about 36.5 apart.
            const float length = 40.f;
            const btVector3 from = Bt(origin * kBulletScale), to = Bt((origin + dir * length) * kBulletScale);
            ++rays;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " ray " << q);

            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            closest.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            bullet.world.rayTest(from, to, closest);
            RaycastHit hit;
            const bool ours = physics.Raycast(origin, dir, hit, length);
            // This must be an ASSERT: after a disagreement one side has no hit, and the code below
            // reads the hit object of both.
            ASSERT_EQ(ours, closest.hasHit());
            if (ours) {
                ++hits;
                // The fraction runs from 0 to 1 over the whole ray whatever the scene's scale, so
                // 0.25 means 10 of our 40 units.
                EXPECT_NEAR(hit.Distance, closest.m_closestHitFraction * length, 1e-4f);
                EXPECT_EQ(indexOf(hit.Collider), closest.m_collisionObject->getUserIndex());
            }

            btCollisionWorld::AllHitsRayResultCallback all(from, to);
            all.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            bullet.world.rayTest(from, to, all);
            // Bullet reports each triangle crossed, so a box normally appears twice, on entry and
            // on exit. The set reduces that to one index per object.
            std::set<int> theirs;
            for (int k = 0; k < all.m_collisionObjects.size(); ++k)
                theirs.insert(all.m_collisionObjects[k]->getUserIndex());
            std::vector<RaycastHit> ourHits;
            physics.RaycastAll(origin, dir, ourHits, length);
            std::set<int> mine;
            for (const RaycastHit& h : ourHits) mine.insert(indexOf(h.Collider));
            EXPECT_EQ(mine, theirs);
            // The set drops duplicates, so the sizes are equal only if no collider came back
            // twice.
            EXPECT_EQ(ourHits.size(), mine.size()) << "one hit per collider";
            for (size_t k = 1; k < ourHits.size(); ++k) EXPECT_LE(ourHits[k - 1].Distance, ourHits[k].Distance);
            if (mine.size() > 1) ++multi;
        }
    }
    // Of 6000 rays at most 999 may be skipped for starting inside a shape. These three floors keep
    // the test from passing on scenes that are nearly empty or rarely hit.
    EXPECT_GT(rays, 5000);
    EXPECT_GT(hits, rays / 4);
    EXPECT_GT(multi, 100);
}

// ---- sweeps and distances of every shape pair against Bullet's GJK distance ----

// A random shape in our terms and the same one as a Bullet convex in world coordinates.
struct Both {
    collision::WorldShape Ours;
    std::unique_ptr<btConvexShape> Theirs;
    // Identity for boxes and prisms, whose hull points are already in world coordinates; for
    // spheres and capsules it holds the real placement. Moving its origin shifts either kind.
    btTransform Pose;
};

Both RandomShape(collision::ShapeKind kind, std::mt19937& rng) {
    using collision::ShapeKind;
    std::uniform_real_distribution<float> u(0.2f, 1.5f), pos(-1.f, 1.f);
    collision::ShapeParams params;
    params.Kind = kind;
    params.Center = Vector3(pos(rng), pos(rng), pos(rng)) * 0.3f;
    params.Size = Vector3(u(rng), u(rng), u(rng));
    params.Radius = u(rng) * 0.6f;
    params.Height = u(rng) * 2.f;
    params.Axis = static_cast<int>(rng() % 3);
    const bool round = kind == ShapeKind::Sphere || kind == ShapeKind::Capsule;
    // Polytopes take any scale; round shapes a uniform one (their world shape is then exact).
    const float k = u(rng);
    const Vector3 scale = round ? Vector3(k) : Vector3(u(rng), u(rng), u(rng));
    const Matrix4 m = glm::translate(Matrix4(1.f), Vector3(pos(rng), pos(rng), pos(rng))) *
                      glm::mat4_cast(RandomRotation(rng)) * glm::scale(Matrix4(1.f), scale);
    Both b;
    b.Ours = collision::MakeWorldShape(params, m);
    b.Pose.setIdentity();
    // The centre offset is added before the matrix is applied, so it is scaled and rotated along
    // with the shape.
    auto world = [&](const Vector3& local) { return Vector3(m * Vector4(params.Center + local, 1.f)); };
    switch (kind) {
        case ShapeKind::Sphere:
            b.Theirs = std::make_unique<btSphereShape>(params.Radius * k);
            b.Pose.setOrigin(Bt(world(Vector3(0))));
            break;
        case ShapeKind::Capsule: {
            const float r = params.Radius * k;
            // Height counts the round caps, while Bullet wants only the straight part between the
            // cap centres. Height 2 with radius 0.25 at k = 1 gives half = 0.75 and a Bullet
            // height of 1.5. A capsule no taller than its diameter ends up as a sphere.
            const float half = std::max(0.f, params.Height * k * 0.5f - r);
            Vector3 axis(0);
            axis[params.Axis] = 1.f;
            // With w = 0 the translation drops out, and normalizing removes the scale.
            const Vector3 dir = glm::normalize(Vector3(m * Vector4(axis, 0.f)));
            b.Theirs = std::make_unique<btCapsuleShape>(r, 2.f * half);
            // Bullet's capsule stands along y, so it is turned from there onto the axis. Any spin
            // about the axis itself makes no difference to the shape.
            const Quaternion turn = glm::rotation(Vector3(0, 1, 0), dir);
            b.Pose = btTransform(Bt(turn), Bt(world(Vector3(0))));
            break;
        }
        case ShapeKind::Box:
        case ShapeKind::HexPrism: {
            auto hull = std::make_unique<btConvexHullShape>();
            if (kind == ShapeKind::Box) {
                const Vector3 h = params.Size * 0.5f;
                for (int i = 0; i < 8; ++i)
                    hull->addPoint(Bt(world(Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z))), false);
            } else {
                for (int c = 0; c < 6; ++c) {
                    // Corners at 30, 90, 150 degrees and so on put two of them on the z axis and
                    // turn flat sides toward +x and -x.
                    const float a = (30.f + 60.f * c) * Deg2Rad;
                    for (float y : {-0.5f, 0.5f})
                        hull->addPoint(Bt(world(Vector3(params.Radius * std::cos(a), y * params.Height,
                                                        params.Radius * std::sin(a)))),
                                       false);
                }
            }
            // The points were added with false, which puts off updating the bounds, so it is done
            // once here.
            hull->recalcLocalAabb();
            // A hull starts with a nonzero margin that would shorten every distance. Spheres and
            // capsules are left alone because Bullet stores their radius as the margin.
            hull->setMargin(0.f);
            b.Theirs = std::move(hull);
            break;
        }
    }
    return b;
}

// Bullet's signed distance between a (moved by `shift`) and b: negative when they overlap.
float GjkDistance(const Both& a, const Vector3& shift, const Both& b) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(a.Theirs.get(), b.Theirs.get(), &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = a.Pose;
    input.m_transformA.setOrigin(a.Pose.getOrigin() + Bt(shift));
    input.m_transformB = b.Pose;
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    // Without a result the pair counts as far apart, so a check that the shapes touch fails.
    return result.m_hasResult ? result.m_distance : 1e9f;
}

TEST(PhysicsAgainstBullet, EverySweepPairTouchesWhereBulletsDistanceReachesZero) {
    using collision::ShapeKind;
    const ShapeKind kinds[] = {ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Box, ShapeKind::HexPrism};
    // Bullet's float GJK is good to about this much.
    const float eps = 2e-4f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    for (ShapeKind castKind : kinds) {
        for (ShapeKind targetKind : kinds) {
            int hits = 0, starts = 0, misses = 0;
            for (int i = 0; i < 150; ++i) {
                const Both cast = RandomShape(castKind, rng);
                Both target = RandomShape(targetKind, rng);
                // Put the target 2 to 5 units away, roughly ahead.
                const Vector3 away = RandomDirection(rng) * (2.f + 3.f * u(rng));
                // Both copies must move by the same vector, or the two sides would be measuring
                // different scenes.
                collision::Translate(target.Ours, away);
                target.Pose.setOrigin(target.Pose.getOrigin() + Bt(away));
                // The sideways part is at most 1.2 against a length of at least 2, so the sum
                // cannot vanish and leans at most about 37 degrees from away.
                const Vector3 d = glm::normalize(away + RandomDirection(rng) * 1.2f * u(rng));
                const float maxT = 6.f;

                float t;
                Vector3 n;
                const bool touched = collision::Sweep(cast.Ours, d, maxT, target.Ours, t, n);
                const float atStart = GjkDistance(cast, Vector3(0), target);
                SCOPED_TRACE(testing::Message() << "cast " << int(castKind) << " target " << int(targetKind)
                                                << " case " << i);
                // Exactly 0 is the answer for shapes that already touch at the start, so Bullet
                // must see no gap there.
                if (touched && t == 0.f) {
                    ++starts;
                    EXPECT_LE(atStart, eps);
                } else if (touched) {
                    ++hits;
                    EXPECT_GT(atStart, -eps);
                    // This and the next check bracket t: the shapes touch at t, yet 0.001 earlier
                    // they do not overlap. A head-on t that came 0.01 late would be about 0.009
                    // deep at the earlier point and fail.
                    EXPECT_LE(GjkDistance(cast, d * t, target), eps) << "at t " << t;
                    EXPECT_GE(GjkDistance(cast, d * std::max(0.f, t - 1e-3f), target), -eps) << "at t " << t;
                    EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
                    EXPECT_LE(glm::dot(n, d), 1e-4f) << "the normal faces the moving shape";
                } else {
                    ++misses;
                    // The distance along the path is convex in t: its minimum stays above zero.
                    float lo = 0.f, hi = maxT;
                    // Each step compares two inner points and keeps the 61.8% of the interval that
                    // holds the minimum. Sixty steps shrink 6 units below float resolution, so lo
                    // ends at the closest approach.
                    for (int k = 0; k < 60; ++k) {
                        const float a = lo + (hi - lo) * 0.382f, b = lo + (hi - lo) * 0.618f;
                        if (GjkDistance(cast, d * a, target) < GjkDistance(cast, d * b, target))
                            hi = b;
                        else
                            lo = a;
                    }
                    EXPECT_GE(GjkDistance(cast, d * lo, target), -eps) << "missed at t " << lo;
                }
            }
            // A pair whose cases all fell into one branch would leave the other unchecked, so both
            // must occur often enough.
            EXPECT_GT(hits, 20) << int(castKind) << " " << int(targetKind);
            EXPECT_GT(misses, 10) << int(castKind) << " " << int(targetKind);
            (void)starts;
        }
    }
}

TEST(PhysicsAgainstBullet, StartOverlapsAndPointDistancesOfEveryShapeAgree) {
    using collision::ShapeKind;
    const ShapeKind kinds[] = {ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Box, ShapeKind::HexPrism};
    std::mt19937 rng(9);
    // A sphere of radius 0 is a point, which lets the pair detector measure point-to-shape
    // distance.
    btSphereShape pointShape(0.f);
    for (ShapeKind a : kinds) {
        for (ShapeKind b : kinds) {
            int overlaps = 0, apart = 0;
            for (int i = 0; i < 200; ++i) {
                const Both first = RandomShape(a, rng), second = RandomShape(b, rng);
                // The shapes are not moved apart here. Their placements differ by at most 2 per
                // axis before the centre offsets, so overlaps and gaps both turn up.
                const float gjk = GjkDistance(first, Vector3(0), second);
                if (std::abs(gjk) < 2e-4f) continue;  // too close to call
                float t;
                Vector3 n;
                // With no direction and no length the sweep is a pure overlap test at the start
                // pose.
                const bool touching = collision::Sweep(first.Ours, Vector3(0), 0.f, second.Ours, t, n);
                EXPECT_EQ(touching, gjk < 0.f) << int(a) << " " << int(b) << " case " << i << " gjk " << gjk;
                (touching ? overlaps : apart)++;
            }
            EXPECT_GT(overlaps, 10) << int(a) << " " << int(b);
            EXPECT_GT(apart, 10) << int(a) << " " << int(b);
        }
        // The distance from a point to the surface, as overlap spheres sort by.
        for (int i = 0; i < 200; ++i) {
            const Both shape = RandomShape(a, rng);
            const Vector3 p = RandomDirection(rng) * (2.5f * std::uniform_real_distribution<float>(0.f, 1.f)(rng));
            btVoronoiSimplexSolver simplex;
            btGjkEpaPenetrationDepthSolver epa;
            btGjkPairDetector gjk(&pointShape, shape.Theirs.get(), &simplex, &epa);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA.setIdentity();
            input.m_transformA.setOrigin(Bt(p));
            input.m_transformB = shape.Pose;
            btPointCollector result;
            gjk.getClosestPoints(input, result, nullptr);
            ASSERT_TRUE(result.m_hasResult);
            // Our distance is 0 for a point inside, where Bullet gives a negative depth, so
            // Bullet's value is clamped before comparing.
            EXPECT_NEAR(collision::Distance(shape.Ours, p), std::max(0.f, result.m_distance), 2e-4f)
                << int(a) << " case " << i;
        }
    }
}

}  // namespace
