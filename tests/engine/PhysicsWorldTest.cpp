/*
 * Checks which colliders a PhysicsWorld knows about as they are made, switched, moved and
 * destroyed, and that its grid does not change the answers. The first group changes a scene and
 * then asks with rays, box casts or sphere overlaps, with no step in between, so a query has to
 * take in pending changes itself. The second builds the same random scene twice, with tiny and
 * with huge cells, sends both the same queries and compares the results by creation number, since
 * pointers differ between scenes.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Holds a scene but no world, because these tests differ in when a world is made: before the
// colliders, after them, or twice in a row.
class WorldLife : public ::testing::Test {
protected:
    Scene scene;

    template <class T, class... Args>
    T* Put(const Vector3& position, Args&&... args) {
        GameObject* go = scene.CreateObject("collider");
        go->GetTransform().SetPosition(position);
        return go->AddComponent<T>(std::forward<Args>(args)...);
    }

    // Casts a ray straight down from y 10 at the given x, with z 0. Gives the first collider met,
    // or null when there is none, so one comparison checks both cases.
    static Collider* Down(PhysicsWorld& w, float x) {
        RaycastHit hit;
        return w.Raycast(Vector3(x, 10, 0), Vector3(0, -1, 0), hit) ? hit.Collider : nullptr;
    }
};

TEST_F(WorldLife, AWorldTakesInTheCollidersAlreadyInTheScene) {
    auto* root = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    GameObject* parent = scene.CreateObject("parent");
    GameObject* child = scene.CreateObject("child", &parent->GetTransform());
    child->GetTransform().SetPosition(Vector3(3, 0, 0));
    auto* nested = child->AddComponent<BoxCollider>();
    // Made after the first two colliders, one of them on a child object, so the constructor has to
    // search the whole hierarchy. The hex prism below is added later and has to reach the running
    // world by itself.
    PhysicsWorld physics(scene);
    EXPECT_EQ(Down(physics, 0), root);
    EXPECT_EQ(Down(physics, 3), nested);
    auto* later = Put<HexPrismCollider>(Vector3(6, 0, 0));
    EXPECT_EQ(Down(physics, 6), later);
}

TEST_F(WorldLife, OnlyEnabledCollidersOfActiveObjectsAreHit) {
    PhysicsWorld physics(scene);
    auto* ball = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    ball->SetEnabled(false);
    EXPECT_EQ(Down(physics, 0), nullptr);
    ball->SetEnabled(true);
    EXPECT_EQ(Down(physics, 0), ball);
    GameObject* parent = scene.CreateObject("parent");
    ball->GetTransform().SetParent(&parent->GetTransform());
    // The ball's own object stays switched on; being inactive through its parent must hide it as
    // well.
    parent->SetActive(false);
    EXPECT_EQ(Down(physics, 0), nullptr);
    // Moved while inactive: found at the new place once back.
    ball->GetTransform().SetPosition(Vector3(5, 0, 0));
    parent->SetActive(true);
    // The old place must be empty, or the world would still hold the entry from before the move.
    EXPECT_EQ(Down(physics, 0), nullptr);
    EXPECT_EQ(Down(physics, 5), ball);
}

TEST_F(WorldLife, TriggersAreNeverHitByQueries) {
    PhysicsWorld physics(scene);
    auto* ball = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    ball->SetTrigger(true);
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
    EXPECT_EQ(Down(physics, 0), nullptr);
    // The box and the sphere both cover the ball, so a count of 0 comes from the trigger flag and
    // not from a miss.
    EXPECT_EQ(physics.BoxCastAll(Vector3(0, 5, 0), Vector3(1), Vector3(0, -1, 0), hits), 0);
    EXPECT_EQ(physics.OverlapSphere(Vector3(0, 0, 0), 1.f, found), 0);
    ball->SetTrigger(false);
    EXPECT_EQ(Down(physics, 0), ball);
}

TEST_F(WorldLife, DestroyedCollidersLeaveAtTheEndOfTheFrame) {
    PhysicsWorld physics(scene);
    auto* ball = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    scene.Destroy(&ball->GetGameObject());
    scene.FlushDestroyed();
    EXPECT_EQ(Down(physics, 0), nullptr);
    // Takes the place of the destroyed ball, to show that the removal leaves nothing behind that
    // hides or replaces a new collider there.
    auto* next = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    EXPECT_EQ(Down(physics, 0), next);
}

TEST_F(WorldLife, CollidersOutliveAWorldAndJoinTheNextOne) {
    auto* ball = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    {
        PhysicsWorld first(scene);
        EXPECT_EQ(Down(first, 0), ball);
    }
    // Between the two worlds a collider is changed and another one destroyed, and neither may
    // reach for the world that is gone. The new radius shows in the second world: a ray at x 0.9
    // meets a ball of radius 1 but would miss one of 0.5.
    ball->SetRadius(1.f);  // no world to tell
    scene.Destroy(&Put<BoxCollider>(Vector3(9, 0, 0))->GetGameObject());
    scene.FlushDestroyed();
    PhysicsWorld second(scene);
    EXPECT_EQ(Down(second, 0.9f), ball);
}

TEST_F(WorldLife, HugeAndFarAwayCollidersAreFoundToo) {
    PhysicsWorld physics(scene, 1.f);
    // Far too big for the grid cells: kept aside and tested by every query.
    auto* ground = Put<BoxCollider>(Vector3(0, -1, 0), Vector3(4000, 1, 4000));
    // A million cells away from the rest of the map.
    auto* near = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    auto* far = Put<SphereCollider>(Vector3(1e6f, 0, -1e6f), 1.f);
    EXPECT_EQ(Down(physics, 0), near);
    // The ground reaches 2000 to each side of the origin, so x 1500 is still above it but far from
    // the near ball.
    EXPECT_EQ(Down(physics, 1500), ground);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(1e6f, 10, -1e6f), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.Collider, far);
    // An unlimited ray at its centre, from above the near one.
    const Vector3 toFar(1e6f, -3.f, -1e6f);
    ASSERT_TRUE(physics.Raycast(Vector3(0, 3, 0), toFar, hit));
    EXPECT_EQ(hit.Collider, far);
    // The direction is not of unit length, yet the distance comes in world units: the length to
    // the centre less the radius of 1. At about 1.4 million a float moves in steps of 0.125, hence
    // the wide tolerance.
    EXPECT_NEAR(hit.Distance, glm::length(toFar) - 1.f, 1.f);
    std::vector<RaycastHit> hits;
    ASSERT_EQ(physics.BoxCastAll(Vector3(0, 3, 0), Vector3(0.5f), Vector3(0, -1, 0), hits), 2);
    EXPECT_EQ(hits[0].Collider, near);
    EXPECT_NEAR(hits[0].Distance, 2.f, 1e-4f);  // from 2.5 down to the top of the near one
    EXPECT_EQ(hits[1].Collider, ground);
    EXPECT_NEAR(hits[1].Distance, 3.f, 1e-4f);  // and to the ground's top at -0.5
    std::vector<Collider*> found;
    EXPECT_EQ(physics.OverlapSphere(Vector3(1e6f, 0, -1e6f), 0.5f, found), 1);
}

// ---- the grid against no grid ----

// One scene and world; `cellSize` big enough puts everything in a handful of cells.
struct Mirror {
    explicit Mirror(float cellSize) : physics(scene, cellSize) {}
    // Has to come before physics, whose constructor takes it.
    Scene scene;
    PhysicsWorld physics;
    std::vector<Collider*> colliders;
    // Maps a collider to its creation number. The same number means the same collider in both
    // mirrors, which makes their answers comparable.
    std::map<const Collider*, int> index;
};

// Fills a mirror with 500 colliders drawn from the seed. Two mirrors match only if they draw the
// same numbers in the same order, so a draw may depend on i or on earlier draws but not on the
// mirror or its cell size.
void Populate(Mirror& m, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-40.f, 40.f), height(-2.f, 2.f), size(0.1f, 2.5f), angle(0.f, 360.f);
    for (int i = 0; i < 500; ++i) {
        GameObject* go = m.scene.CreateObject("c");
        Transform& t = go->GetTransform();
        t.SetPosition(Vector3(pos(rng), height(rng), pos(rng)));
        // The angles are drawn even when the factor is 0. Every third collider stays unrotated,
        // which keeps axis-aligned shapes in the mix.
        t.SetEulerAngles(Vector3(angle(rng), angle(rng), angle(rng)) * (i % 3 == 0 ? 0.f : 1.f));
        if (i % 4 == 1) t.SetLocalScale(Vector3(size(rng), size(rng), size(rng)));
        go->SetLayer(static_cast<int>(rng() % 4));
        Collider* c = nullptr;
        switch (i % 5) {
            case 0: c = go->AddComponent<SphereCollider>(size(rng) * 0.5f); break;
            // The depth can reach 10 before scaling, so with cells of 1.3 such a box spreads over
            // many cells and a query may come across it more than once.
            case 1: c = go->AddComponent<BoxCollider>(Vector3(size(rng), size(rng), size(rng) * 4.f)); break;
            case 2: c = go->AddComponent<HexPrismCollider>(size(rng), size(rng) * 0.5f); break;
            case 3: c = go->AddComponent<CapsuleCollider>(size(rng) * 0.3f, size(rng) * 2.f, CapsuleAxis(rng() % 3)); break;
            default: c = go->AddComponent<SphereCollider>(size(rng) * 0.2f); break;
        }
        m.index[c] = static_cast<int>(m.colliders.size());
        m.colliders.push_back(c);
    }
}

TEST(PhysicsGrid, GivesTheSameAnswersAsAGridOfHugeCells) {
    // With positions within 40 of the origin, cells of 100000 leave the coarse grid almost nothing
    // to sort out, so it serves as the reference for the fine one.
    Mirror fine(1.3f), coarse(1e5f);
    Populate(fine, 7);
    Populate(coarse, 7);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.f, 1.f), pos(-50.f, 50.f), unit(0.f, 1.f);
    auto ids = [](const Mirror& m, const std::vector<RaycastHit>& hits) {
        std::vector<std::pair<int, float>> out;
        for (const RaycastHit& h : hits) out.emplace_back(m.index.at(h.Collider), h.Distance);
        return out;
    };
    auto names = [](const Mirror& m, const std::vector<Collider*>& cs) {
        std::vector<int> out;
        for (const Collider* c : cs) out.push_back(m.index.at(c));
        return out;
    };
    int closestHits = 0;
    for (int round = 0; round < 3; ++round) {
        for (int q = 0; q < 300; ++q) {
            Vector3 origin(pos(rng), u(rng) * 8.f, pos(rng));
            Vector3 dir(u(rng), u(rng) * (q % 3 == 0 ? 0.f : 1.f), u(rng));
            if (q % 7 == 0) dir = Vector3(0, -1, 0);  // straight down, one column
            // Odd queries have no limit; even ones reach between 5 and 65, so that some end among
            // the colliders.
            const float maxDistance = q % 2 ? Unlimited : 5.f + unit(rng) * 60.f;
            const int mask = q % 5 == 0 ? DefaultRaycastLayers : AllLayers;

            RaycastHit a, b;
            const bool ha = fine.physics.Raycast(origin, dir, a, maxDistance, mask);
            const bool hb = coarse.physics.Raycast(origin, dir, b, maxDistance, mask);
            // Stops the test on a mismatch, because the hits are read below only when both worlds
            // found something.
            ASSERT_EQ(ha, hb) << "query " << q;
            if (ha) {
                ++closestHits;
                EXPECT_EQ(fine.index.at(a.Collider), coarse.index.at(b.Collider)) << "query " << q;
                // Compared exactly: the cell size may change which colliders are tested, but not
                // the arithmetic for the one that is hit.
                EXPECT_EQ(a.Distance, b.Distance);
            }
            std::vector<RaycastHit> all, allB;
            fine.physics.RaycastAll(origin, dir, all, maxDistance, mask);
            coarse.physics.RaycastAll(origin, dir, allB, maxDistance, mask);
            // Compares whole lists, so the order of the hits has to agree as well as the set.
            EXPECT_EQ(ids(fine, all), ids(coarse, allB)) << "query " << q;

            const Vector3 half(unit(rng) + 0.05f, unit(rng) + 0.05f, unit(rng) + 0.05f);
            const Quaternion turn = Euler(Vector3(0, unit(rng) * 90.f, 0));
            fine.physics.BoxCastAll(origin, half, dir, all, turn, std::min(maxDistance, 30.f), mask);
            coarse.physics.BoxCastAll(origin, half, dir, allB, turn, std::min(maxDistance, 30.f), mask);
            EXPECT_EQ(ids(fine, all), ids(coarse, allB)) << "query " << q;

            std::vector<Collider*> near, nearB;
            const float radius = unit(rng) * 4.f;
            fine.physics.OverlapSphere(origin, radius, near);
            coarse.physics.OverlapSphere(origin, radius, nearB);
            EXPECT_EQ(names(fine, near), names(coarse, nearB));
        }
        // Move a fifth of the colliders, across many cells, in both scenes alike.
        for (size_t i = 0; i < fine.colliders.size(); i += 5) {
            const Vector3 p(pos(rng), 0, pos(rng));
            fine.colliders[i]->GetTransform().SetPosition(p);
            coarse.colliders[i]->GetTransform().SetPosition(p);
        }
    }
    // Two worlds that find nothing also agree, so out of 900 rays more than 100 must hit for the
    // comparison to mean something.
    EXPECT_GT(closestHits, 100) << "the queries should often meet something";
}

}  // namespace
