#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Centre-to-side distance of a hex prism of circumradius 1.
constexpr float kApothem = 0.8660254f;

// A scene with its collision world, and a helper to drop colliders into it.
class World : public ::testing::Test {
protected:
    Scene scene;
    PhysicsWorld physics{scene};

    template <class T, class... Args>
    T* Put(const Vector3& position, Args&&... args) {
        GameObject* go = scene.CreateObject("collider");
        go->GetTransform().SetPosition(position);
        return go->AddComponent<T>(std::forward<Args>(args)...);
    }
};

// Counts the trigger-enter events its object receives, by the other collider.
class EnterLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Entered.push_back(&other); }
    std::vector<Collider*> Entered;
};

// ---- every query against every shape ----

// A collider on an object at the origin, and how far its surface reaches from the centre
// toward -x, +y and -z.
struct ShapeCase {
    std::string Name;
    std::function<Collider*(GameObject&)> Make;
    float Left, Top, Front;
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.Name; }

const ShapeCase kShapes[] = {
    {"Sphere", [](GameObject& g) { return g.AddComponent<SphereCollider>(0.5f); }, 0.5f, 0.5f, 0.5f},
    {"Box", [](GameObject& g) { return g.AddComponent<BoxCollider>(Vector3(2, 1, 0.6f)); }, 1.f, 0.5f, 0.3f},
    // Pointy-top: a flat side toward -x, a corner toward -z.
    {"HexPrism", [](GameObject& g) { return g.AddComponent<HexPrismCollider>(1.f, 0.5f); }, kApothem, 0.25f, 1.f},
    {"HexPrismTurnedFlatTop",
     [](GameObject& g) {
         g.GetTransform().SetEulerAngles(Vector3(0, 30, 0));
         return g.AddComponent<HexPrismCollider>(1.f, 0.5f);
     },
     1.f, 0.25f, kApothem},
    {"Capsule", [](GameObject& g) { return g.AddComponent<CapsuleCollider>(0.25f, 2.f); }, 0.25f, 1.f, 0.25f},
    {"CapsuleAlongX",
     [](GameObject& g) { return g.AddComponent<CapsuleCollider>(0.25f, 2.f, CapsuleAxis::X); }, 1.f, 0.25f,
     0.25f},
    {"BoxScaledByItsObject",
     [](GameObject& g) {
         g.GetTransform().SetLocalScale(Vector3(2, 1, 0.6f));
         return g.AddComponent<BoxCollider>();
     },
     1.f, 0.5f, 0.3f},
    {"SphereScaledUnevenly",
     [](GameObject& g) {
         g.GetTransform().SetLocalScale(Vector3(1, 2, -1));
         return g.AddComponent<SphereCollider>(0.25f);
     },
     0.5f, 0.5f, 0.5f},
    {"HexPrismScaledUnevenly",
     [](GameObject& g) {
         g.GetTransform().SetLocalScale(Vector3(2, 3, 0.5f));
         return g.AddComponent<HexPrismCollider>(1.f, 0.5f);
     },
     2.f * kApothem, 0.75f, 0.5f},
};

class EveryShape : public World, public ::testing::WithParamInterface<ShapeCase> {
protected:
    Collider* target = nullptr;
    void SetUp() override { target = GetParam().Make(*scene.CreateObject("target")); }
};

TEST_P(EveryShape, RaysFromThreeSidesHitTheSurface) {
    const ShapeCase& c = GetParam();
    struct Probe {
        Vector3 Origin, Direction;
        float Expected;
    };
    const Probe probes[] = {{{-5, 0, 0}, {1, 0, 0}, 5.f - c.Left},
                            {{0, 5, 0}, {0, -1, 0}, 5.f - c.Top},
                            {{0, 0, -5}, {0, 0, 1}, 5.f - c.Front}};
    for (const Probe& p : probes) {
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast(p.Origin, p.Direction * 3.f, hit)) << p.Direction.x << p.Direction.y;
        EXPECT_EQ(hit.Collider, target);
        EXPECT_NEAR(hit.Distance, p.Expected, 1e-5f);
        EXPECT_NEAR(glm::length(hit.Point - (p.Origin + p.Direction * p.Expected)), 0.f, 1e-5f);
        EXPECT_NEAR(glm::length(hit.Normal), 1.f, 1e-5f);
        EXPECT_GT(glm::dot(hit.Normal, -p.Direction), 0.49f);
        // Stopping just short of the surface misses it.
        EXPECT_FALSE(physics.Raycast(p.Origin, p.Direction, hit, p.Expected - 1e-3f));
    }
}

TEST_P(EveryShape, RayFromInsideDoesNotReportItButSeesWhatLiesBeyond) {
    SphereCollider* beyond = Put<SphereCollider>(Vector3(0, 6, 0), 0.5f);
    for (const Vector3& dir : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.3f, 0.9f, -0.3f)}) {
        RaycastHit hit;
        const bool any = physics.Raycast(Vector3(0, 0.01f, 0), dir, hit);
        EXPECT_TRUE(!any || hit.Collider == beyond);
        std::vector<RaycastHit> all;
        physics.RaycastAll(Vector3(0, 0.01f, 0), dir, all);
        for (const RaycastHit& h : all) EXPECT_NE(h.Collider, target);
    }
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(0, 0.01f, 0), Vector3(0, 1, 0), hit));
    EXPECT_EQ(hit.Collider, beyond);
    EXPECT_NEAR(hit.Distance, 5.49f, 1e-5f);
}

TEST_P(EveryShape, BoxSweepsTouchAtTheSurface) {
    const ShapeCase& c = GetParam();
    std::vector<RaycastHit> hits;
    const Vector3 half(0.1f, 0.1f, 0.1f);
    ASSERT_EQ(physics.BoxCastAll(Vector3(-5, 0, 0), half, Vector3(2, 0, 0), hits), 1);
    EXPECT_EQ(hits[0].Collider, target);
    EXPECT_NEAR(hits[0].Distance, 4.9f - c.Left, 1e-4f);
    EXPECT_NEAR(hits[0].Point.x, -0.1f - c.Left, 1e-4f);
    EXPECT_GT(glm::dot(hits[0].Normal, Vector3(-1, 0, 0)), 0.49f);

    ASSERT_EQ(physics.BoxCastAll(Vector3(0, 5, 0), half, Vector3(0, -1, 0), hits), 1);
    EXPECT_NEAR(hits[0].Distance, 4.9f - c.Top, 1e-4f);

    // Too short to get there.
    EXPECT_EQ(physics.BoxCastAll(Vector3(-5, 0, 0), half, Vector3(1, 0, 0), hits, Quaternion(1, 0, 0, 0),
                                 4.9f - c.Left - 1e-3f),
              0);
    // Passing just above the top, and just through it.
    EXPECT_EQ(physics.BoxCastAll(Vector3(-5, c.Top + 0.1f + 1e-3f, 0), half, Vector3(1, 0, 0), hits), 0);
    EXPECT_EQ(physics.BoxCastAll(Vector3(-5, c.Top + 0.1f - 1e-3f, 0), half, Vector3(1, 0, 0), hits), 1);
}

TEST_P(EveryShape, OverlapSphereReachingExactlyTheSurfaceFindsIt) {
    const ShapeCase& c = GetParam();
    std::vector<Collider*> found;
    EXPECT_EQ(physics.OverlapSphere(Vector3(-5, 0, 0), 5.f - c.Left, found), 1);
    EXPECT_EQ(physics.OverlapSphere(Vector3(-5, 0, 0), 5.f - c.Left - 1e-3f, found), 0);
    EXPECT_EQ(physics.OverlapSphere(Vector3(0, 5, 0), 5.f - c.Top, found), 1);
    EXPECT_EQ(physics.OverlapSphere(Vector3(0, 5, 0), 5.f - c.Top - 1e-3f, found), 0);
    EXPECT_EQ(physics.OverlapSphere(Vector3(0, 0, 0), 0.f, found), 1);
}

TEST_P(EveryShape, TriggerSphereSweptPastTouchesOnlyWithinReach) {
    const ShapeCase& c = GetParam();
    struct Pass {
        float Height;
        size_t Events;
    };
    const float r = 0.1f;
    for (const Pass& pass : {Pass{c.Top + r - 1e-3f, 1}, Pass{c.Top + r + 1e-3f, 0}, Pass{0.f, 1}}) {
        GameObject* bee = scene.CreateObject("bee");
        bee->GetTransform().SetPosition(Vector3(-5, pass.Height, 0));
        bee->AddComponent<SphereCollider>(r)->SetTrigger(true);
        auto* log = bee->AddComponent<EnterLog>();
        physics.Step();
        // One step carries it right through and out the other side.
        bee->GetTransform().SetPosition(Vector3(5, pass.Height, 0));
        physics.Step();
        bee->GetTransform().SetPosition(Vector3(6, pass.Height, 0));
        physics.Step();
        EXPECT_EQ(log->Entered.size(), pass.Events) << "height " << pass.Height;
        if (!log->Entered.empty()) {
            EXPECT_EQ(log->Entered[0], target);
        }
        bee->SetActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return info.param.Name; });

// ---- hex prism edges ----

TEST_F(World, RaysGrazingAHexPrismHitJustInsideAndMissJustOutside) {
    // Pointy-top, circumradius 1, height 1: sides at x = +-apothem, corners at z = +-1.
    HexPrismCollider* hex = Put<HexPrismCollider>(Vector3(0, 0, 0), 1.f, 1.f);
    constexpr float e = 1e-4f;
    const float sqrt3 = std::sqrt(3.f);
    struct Graze {
        const char* What;
        Vector3 Origin, Direction;
        bool Hits;
        float Distance;
    };
    const Graze cases[] = {
        // Along z beside the flat side facing +x: inside it enters through the slanted side.
        {"beside the +x side, inside", {kApothem - e, 0, -5}, {0, 0, 1}, true, 4.5f - e / sqrt3},
        {"beside the +x side, outside", {kApothem + e, 0, -5}, {0, 0, 1}, false, 0},
        // Along x past the corner at +z.
        {"below the +z corner", {-5, 0, 1 - e}, {1, 0, 0}, true, 5.f - e * sqrt3},
        {"beyond the +z corner", {-5, 0, 1 + e}, {1, 0, 0}, false, 0},
        // Along x under and over the top face.
        {"just under the top", {-5, 0.5f - e, 0}, {1, 0, 0}, true, 5.f - kApothem},
        {"just over the top", {-5, 0.5f + e, 0}, {1, 0, 0}, false, 0},
        // Straight down just inside and outside a slanted side, near the corner at +z.
        {"down inside the slanted side", {0.1f, 5, 1 - 0.1f / sqrt3 - e}, {0, -1, 0}, true, 4.5f},
        {"down outside the slanted side", {0.1f, 5, 1 - 0.1f / sqrt3 + e}, {0, -1, 0}, false, 0},
        // Diagonally onto the top rim above the -x side.
        {"onto the rim from above", {-kApothem - 2, 2.5f, 0}, {1, -1, 0}, true, 2.f * std::sqrt(2.f)},
    };
    for (const Graze& g : cases) {
        RaycastHit hit;
        const bool hits = physics.Raycast(g.Origin, g.Direction, hit);
        EXPECT_EQ(hits, g.Hits) << g.What;
        if (!hits || !g.Hits) continue;
        EXPECT_EQ(hit.Collider, hex) << g.What;
        EXPECT_NEAR(hit.Distance, g.Distance, 2e-5f) << g.What;
    }
}

TEST_F(World, RayStartingOnASurfaceAndHeadingInHitsAtZero) {
    BoxCollider* box = Put<BoxCollider>(Vector3(0, 0, 0), Vector3(2, 2, 2));
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(-1, 0, 0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.Collider, box);
    EXPECT_EQ(hit.Distance, 0.f);
    EXPECT_FALSE(physics.Raycast(Vector3(-1, 0, 0), Vector3(-1, 0, 0), hit));
    EXPECT_FALSE(physics.Raycast(Vector3(-5, 0, 0), Vector3(0, 0, 0), hit)) << "a zero direction hits nothing";
}

// ---- box sweeps with colliders already touching the start pose ----

TEST_F(World, BoxSweepReportsEveryColliderTouchingItsStartAtDistanceZero) {
    // A 1x1x1 box at the origin sweeps 5 units toward +x.
    struct Placed {
        const char* Where;
        Vector3 Position;
        float Distance;  // negative: never touched
    };
    const Placed placed[] = {
        {"centred inside", {0, 0, 0}, 0.f},        {"overlapping ahead", {0.6f, 0, 0}, 0.f},
        {"overlapping behind", {-0.6f, 0, 0}, 0.f}, {"overlapping above", {0, 0.6f, 0}, 0.f},
        {"overlapping below", {0, -0.6f, 0}, 0.f},  {"overlapping aside", {0, 0, -0.6f}, 0.f},
        {"overlapping a corner", {0.6f, 0.6f, 0.6f}, 0.f}, {"touching behind", {-0.7f, 0, 0}, 0.f},
        {"clear behind", {-0.75f, 0, 0}, -1.f},    {"ahead", {3, 0, 0}, 2.3f},
        {"ahead beside the path", {3, 0.75f, 0}, -1.f}, {"ahead at the end", {5.7f, 0, 0}, 5.f},
        {"beyond the end", {5.75f, 0, 0}, -1.f},
    };
    using Maker = std::function<Collider*(GameObject&)>;
    // Shapes that reach 0.2 from their centre along each axis, at least where it matters here.
    const std::pair<const char*, Maker> shapes[] = {
        {"sphere", [](GameObject& g) { return g.AddComponent<SphereCollider>(0.2f); }},
        {"box", [](GameObject& g) { return g.AddComponent<BoxCollider>(Vector3(0.4f, 0.4f, 0.4f)); }},
        {"capsule", [](GameObject& g) { return g.AddComponent<CapsuleCollider>(0.2f, 0.4f); }},
    };
    std::vector<RaycastHit> hits;
    for (const auto& [shapeName, make] : shapes) {
        for (const Placed& p : placed) {
            GameObject* go = scene.CreateObject(p.Where);
            go->GetTransform().SetPosition(p.Position);
            Collider* c = make(*go);
            physics.BoxCastAll(Vector3(0, 0, 0), Vector3(0.5f), Vector3(1, 0, 0), hits, Quaternion(1, 0, 0, 0), 5.f);
            const bool touched = hits.size() == 1 && hits[0].Collider == c;
            EXPECT_EQ(touched, p.Distance >= 0.f) << shapeName << " " << p.Where;
            if (touched) {
                EXPECT_NEAR(hits[0].Distance, p.Distance, 1e-4f) << shapeName << " " << p.Where;
            }
            if (touched && p.Distance == 0.f) {
                EXPECT_EQ(hits[0].Normal, Vector3(-1, 0, 0));
                EXPECT_EQ(hits[0].Point, Vector3(0, 0, 0));
            }
            go->SetActive(false);
        }
    }
}

TEST_F(World, TurnedBoxSweepAndHexPrismsMeetWhereTheirCornersDo) {
    // A box turned 45 degrees about y reaches sqrt(2) * 0.5 along x with its vertical edge.
    HexPrismCollider* hex = Put<HexPrismCollider>(Vector3(5, 0, 0), 1.f, 0.5f);
    std::vector<RaycastHit> hits;
    ASSERT_EQ(physics.BoxCastAll(Vector3(0, 0, 0), Vector3(0.5f), Vector3(1, 0, 0), hits, Euler(Vector3(0, 45, 0))),
              1);
    EXPECT_EQ(hits[0].Collider, hex);
    EXPECT_NEAR(hits[0].Distance, 5.f - kApothem - 0.5f * std::sqrt(2.f), 1e-4f);
    EXPECT_NEAR(glm::length(hits[0].Normal - Vector3(-1, 0, 0)), 0.f, 1e-4f);
    // Sweeping along +z toward the prism's corner at -z: the box's flat front meets the corner.
    ASSERT_EQ(physics.BoxCastAll(Vector3(5, 0, -5), Vector3(0.5f), Vector3(0, 0, 1), hits), 1);
    EXPECT_NEAR(hits[0].Distance, 5.f - 1.f - 0.5f, 1e-4f);
    // A zero direction asks only about the start.
    EXPECT_EQ(physics.BoxCastAll(Vector3(5, 0, 0), Vector3(0.1f), Vector3(0, 0, 0), hits), 1);
    EXPECT_EQ(physics.BoxCastAll(Vector3(0, 0, 0), Vector3(0.1f), Vector3(0, 0, 0), hits), 0);
}

// ---- overlap spheres over a hex map ----

TEST_F(World, OverlapSphereReachingExactlyTheNeighboursSidesFindsAllSixInOrder) {
    // Pointy-top tiles of circumradius 1 side by side: neighbours share a side at the apothem.
    std::vector<Collider*> ring;
    HexPrismCollider* centre = Put<HexPrismCollider>(Vector3(0, 0, 0), 1.f, 0.5f);
    for (int k = 0; k < 6; ++k) {
        const float a = (60.f * k) * Deg2Rad;
        ring.push_back(
            Put<HexPrismCollider>(Vector3(std::cos(a), 0, std::sin(a)) * (2.f * kApothem), 1.f, 0.5f));
    }
    // The second ring starts a full tile further out.
    Put<HexPrismCollider>(Vector3(4.f * kApothem, 0, 0), 1.f, 0.5f);

    std::vector<Collider*> found;
    ASSERT_EQ(physics.OverlapSphere(Vector3(0, 0, 0), kApothem, found), 7);
    EXPECT_EQ(found[0], centre);
    // The six neighbours are all at the same distance: by instance id, that is creation order.
    EXPECT_EQ(std::vector<Collider*>(found.begin() + 1, found.end()), ring);
    EXPECT_EQ(physics.OverlapSphere(Vector3(0, 0, 0), kApothem - 1e-3f, found), 1);

    // One unit above the centre tile's top the sphere reaches that tile and no neighbour.
    ASSERT_EQ(physics.OverlapSphere(Vector3(0, 1.25f, 0), 1.f, found), 1);
    EXPECT_EQ(found[0], centre);
}

TEST_F(World, OverlapSphereOrdersByDistanceToEachSurface) {
    auto* far = Put<SphereCollider>(Vector3(3, 0, 0), 0.5f);     // surface at 2.5
    auto* near = Put<BoxCollider>(Vector3(0, 0, 2), Vector3(1, 1, 1));  // surface at 1.5
    auto* around = Put<CapsuleCollider>(Vector3(0, 0, 0), 0.5f, 4.f);  // contains the centre
    std::vector<Collider*> found;
    ASSERT_EQ(physics.OverlapSphere(Vector3(0, 0, 0), 3.f, found), 3);
    EXPECT_EQ(found, (std::vector<Collider*>{around, near, far}));
}

// ---- layers ----

TEST_F(World, LayerMasksSelectByTheObjectsLayerAtTheMomentOfTheQuery) {
    auto* onDefault = Put<SphereCollider>(Vector3(3, 0, 0), 0.5f);
    auto* onIgnoreRay = Put<SphereCollider>(Vector3(2, 0, 0), 0.5f);
    auto* onFive = Put<SphereCollider>(Vector3(1, 0, 0), 0.25f);
    onIgnoreRay->GetGameObject().SetLayer(2);
    onFive->GetGameObject().SetLayer(5);

    struct Mask {
        const char* What;
        int Layers;
        Collider* First;
        int Count;
    };
    const Mask masks[] = {{"default ray layers", DefaultRaycastLayers, onFive, 2},
                          {"all layers", AllLayers, onFive, 3},
                          {"layer 2 only", 1 << 2, onIgnoreRay, 1},
                          {"layers 0 and 2", 1 | (1 << 2), onIgnoreRay, 2},
                          {"no layers", 0, nullptr, 0}};
    for (const Mask& m : masks) {
        RaycastHit hit;
        const bool any = physics.Raycast(Vector3(-5, 0, 0), Vector3(1, 0, 0), hit, Unlimited, m.Layers);
        EXPECT_EQ(any ? hit.Collider : nullptr, m.First) << m.What;
        std::vector<RaycastHit> hits;
        EXPECT_EQ(physics.RaycastAll(Vector3(-5, 0, 0), Vector3(1, 0, 0), hits, Unlimited, m.Layers), m.Count)
            << m.What;
        EXPECT_EQ(physics.BoxCastAll(Vector3(-5, 0, 0), Vector3(0.1f), Vector3(1, 0, 0), hits, Quaternion(1, 0, 0, 0),
                                     Unlimited, m.Layers),
                  m.Count)
            << m.What;
    }
    std::vector<Collider*> found;
    EXPECT_EQ(physics.OverlapSphere(Vector3(2, 0, 0), 2.f, found), 3) << "overlap spheres see every layer";
    EXPECT_EQ(physics.OverlapSphere(Vector3(2, 0, 0), 2.f, found, DefaultRaycastLayers), 2);

    // Moving a tile to another layer needs no move of its transform.
    onFive->GetGameObject().SetLayer(2);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(-5, 0, 0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.Collider, onDefault);
}

// ---- transforms ----

TEST_F(World, ARoadPieceScaledAlongItsLengthIsHitAlongAllOfIt) {
    // A road piece: a thin box on an object turned 45 degrees and stretched 10 times along z.
    GameObject* road = scene.CreateObject("road");
    road->GetTransform().SetPosition(Vector3(1, 0, 1));
    road->GetTransform().SetEulerAngles(Vector3(0, 45, 0));
    road->GetTransform().SetLocalScale(Vector3(1, 1, 10));
    auto* box = road->AddComponent<BoxCollider>(Vector3(0.2f, 0.1f, 1.f));
    box->SetCenter(Vector3(0, 0, 0.5f));  // from the object's origin forward

    const Vector3 along = glm::normalize(Vector3(1, 0, 1));
    for (float s : {0.05f, 2.5f, 5.f, 9.95f}) {
        const Vector3 p = Vector3(1, 0, 1) + along * s;
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast(p + Vector3(0, 3, 0), Vector3(0, -1, 0), hit)) << "at " << s;
        EXPECT_EQ(hit.Collider, box);
        EXPECT_NEAR(hit.Distance, 2.95f, 1e-5f);
        EXPECT_NEAR(glm::length(hit.Normal - Vector3(0, 1, 0)), 0.f, 1e-5f);
    }
    for (float s : {-0.05f, 10.05f}) {
        RaycastHit hit;
        EXPECT_FALSE(physics.Raycast(Vector3(1, 3, 1) + along * s, Vector3(0, -1, 0), hit)) << "at " << s;
    }
    // Across the road the width stays 0.2: a ray across meets it 0.1 before the axis.
    const Vector3 side = glm::normalize(Vector3(1, 0, -1));
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(1, 0, 1) + along * 5.f - side * 3.f, side, hit));
    EXPECT_NEAR(hit.Distance, 2.9f, 1e-5f);
    // Growing the road piece is seen at once.
    road->GetTransform().SetLocalScale(Vector3(1, 1, 12));
    EXPECT_TRUE(physics.Raycast(Vector3(1, 3, 1) + along * 11.f, Vector3(0, -1, 0), hit));
}

TEST_F(World, AQueryRightAfterAMoveSeesTheNewPlace) {
    auto* ball = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));

    ball->GetTransform().SetPosition(Vector3(40, 0, 0));  // several cells away
    EXPECT_FALSE(physics.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    ASSERT_TRUE(physics.Raycast(Vector3(40, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.Collider, ball);

    // Moving a parent carries the child's collider along.
    GameObject* parent = scene.CreateObject("parent");
    ball->GetTransform().SetParent(&parent->GetTransform());
    parent->GetTransform().SetPosition(Vector3(0, 0, 30));
    std::vector<Collider*> found;
    EXPECT_EQ(physics.OverlapSphere(Vector3(40, 0, 30), 0.1f, found), 1);
    EXPECT_EQ(physics.OverlapSphere(Vector3(40, 0, 0), 0.1f, found), 0);

    // So does a change of the collider's own size or centre.
    ball->SetRadius(2.f);
    EXPECT_EQ(physics.OverlapSphere(Vector3(41.9f, 0, 30), 0.f, found), 1);
    ball->SetCenter(Vector3(0, 10, 0));
    EXPECT_EQ(physics.OverlapSphere(Vector3(40, 10, 30), 0.f, found), 1);
    EXPECT_EQ(physics.OverlapSphere(Vector3(40, 0, 30), 0.f, found), 0);
}

TEST_F(World, ShapesSqueezedFlatByScaleTouchNothing) {
    GameObject* go = scene.CreateObject("flat");
    go->GetTransform().SetLocalScale(Vector3(1, 0, 1));
    go->AddComponent<BoxCollider>();
    go->AddComponent<HexPrismCollider>();
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    go->GetTransform().SetLocalScale(Vector3(1, 1, 1));
    EXPECT_TRUE(physics.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
}

}  // namespace
