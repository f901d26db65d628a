// Collision queries and trigger steps on a big map, each beside the same work in Bullet.
//
// The map: 100 x 100 pointy-top hex tiles (circumradius 1, height 0.5), a third of them
// lowered by one unit as closed tiles are, and 1,000 nodes (spheres of radius 0.5) standing on
// open tiles. Rays are the game's kinds: camera rays from above, horizontal rays at node height
// between nodes, and 5-unit rays straight down from nodes.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

constexpr int kMapSide = 100;
// TheMap takes this many entries from the open tiles without a bounds check, so kMapSide must
// leave at least as many open: 10,000 tiles with about two thirds open give some 6,700.
constexpr int kNodes = 1000;
constexpr int kRays = 100000;
// A node's centre stands 0.75 above its tile's centre: half the tile height (0.25) plus the node
// radius (0.5), so the sphere just rests on the tile's top.
constexpr float kTileRadius = 1.f, kTileHeight = 0.5f, kNodeRadius = 0.5f, kNodeHeight = 0.75f;
// Together these move a bee 3 * 0.02 = 0.06 units per step, a small part of its own radius.
constexpr float kBeeRadius = 0.3f, kBeeSpeed = 3.f, kFixedStep = 0.02f;
// Camera rays are unlimited for us; Bullet needs an end point, this far is past the map.
constexpr float kLongRay = 100.f;

struct BenchRay {
    // Direction has unit length in every ray TheMap makes, so Length is a distance in world units
    // and Origin + Direction * Length is the end point.
    Vector3 Origin, Direction;
    float Length;  // 0: unlimited
};

struct Map {
    std::vector<Vector3> Tiles;
    std::vector<Vector3> Nodes;
    std::vector<BenchRay> Rays;
};

// Built on the first call and shared from then on, so both engines get identical tiles, nodes and
// rays, and their hit counters can be compared. All draws come from one seeded generator in
// sequence: adding or moving a draw changes everything generated after it.
const Map& TheMap() {
    static const Map map = [] {
        Map m;
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        // The width of a pointy-top hexagon across its flats is sqrt(3) times the circumradius,
        // which is also the distance between neighbours in a row.
        const float across = kTileRadius * 1.7320508f;
        std::vector<Vector3> open;
        for (int r = 0; r < kMapSide; ++r) {
            for (int q = 0; q < kMapSide; ++q) {
                const bool closed = unit(rng) < 0.33f;
                // Odd rows shift by half a tile and rows lie 1.5 radii apart, so the hexagons
                // interlock: q = 0, r = 1 lands at x = 0.866, z = 1.5.
                const Vector3 p(across * (q + 0.5f * (r % 2)), closed ? -1.f : 0.f, 1.5f * kTileRadius * r);
                m.Tiles.push_back(p);
                if (!closed) open.push_back(p);
            }
        }
        // Shuffling and then taking the front picks random open tiles without repeats, so no two
        // nodes stand on the same one.
        std::shuffle(open.begin(), open.end(), rng);
        for (int i = 0; i < kNodes; ++i) m.Nodes.push_back(open[static_cast<size_t>(i)] + Vector3(0, kNodeHeight, 0));
        const float sizeX = across * kMapSide, sizeZ = 1.5f * kTileRadius * kMapSide;
        for (int i = 0; i < kRays; ++i) {
            BenchRay ray;
            // One draw picks the kind: half are camera rays, three tenths horizontal and the
            // remaining fifth straight down.
            const float kind = unit(rng);
            if (kind < 0.5f) {
                // The camera looks down from 20 up and 10 back at a point of the map.
                const Vector3 target(unit(rng) * sizeX, 0, unit(rng) * sizeZ);
                ray.Origin = target + Vector3((unit(rng) - 0.5f) * 8.f, 20.f, -10.f + (unit(rng) - 0.5f) * 8.f);
                ray.Direction = glm::normalize(target - ray.Origin);
                ray.Length = 0.f;
            } else if (kind < 0.8f) {
                // From a node along the ground plane, as the drag check does.
                const Vector3& from = m.Nodes[rng() % kNodes];
                const float a = unit(rng) * 6.2831853f;
                ray.Origin = from;
                ray.Direction = Vector3(std::cos(a), 0, std::sin(a));
                ray.Length = 2.f + unit(rng) * 18.f;
            } else {
                ray.Origin = m.Nodes[rng() % kNodes];
                ray.Direction = Vector3(0, -1, 0);
                ray.Length = 5.f;
            }
            m.Rays.push_back(ray);
        }
        return m;
    }();
    return map;
}

// Bees fly back and forth between two nodes not far apart, as along a road.
struct Flight {
    // Travelled runs over the round trip, from 0 to twice Length; beyond Length the bee is on its
    // way back.
    Vector3 From, To;
    float Length, Travelled;
};

// The fixed seed gives both trigger benchmarks the same flights. Pairs are drawn until enough have
// a fitting distance, and the random start in the round trip spreads the bees over both
// directions.
std::vector<Flight> Flights(int count) {
    const Map& map = TheMap();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<Flight> flights;
    while (static_cast<int>(flights.size()) < count) {
        const Vector3& a = map.Nodes[rng() % kNodes];
        const Vector3& b = map.Nodes[rng() % kNodes];
        const float len = glm::length(b - a);
        // The lower limit also rejects a node paired with itself, whose zero length Advance would
        // divide by.
        if (len < 2.f || len > 15.f) continue;
        flights.push_back(Flight{a, b, len, unit(rng) * 2.f * len});
    }
    return flights;
}

// Moves the flight on by one fixed step and returns the new position, so it must be called once
// per bee and step. The distance is folded at the far end: with Length 10, Travelled 13 gives s =
// 7, seven tenths of the way from From and heading back.
Vector3 Advance(Flight& f) {
    f.Travelled = std::fmod(f.Travelled + kBeeSpeed * kFixedStep, 2.f * f.Length);
    const float s = f.Travelled <= f.Length ? f.Travelled : 2.f * f.Length - f.Travelled;
    return f.From + (f.To - f.From) * (s / f.Length);
}

// ---- ours ----

class EnterCounter : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++*Count; }
    // Shared by all bees of a run; it must be set before the first physics step, since the handler
    // dereferences it unchecked.
    long* Count = nullptr;
};

struct OurMap {
    Scene scene;
    // Declared after the scene it refers to, so it is constructed later and destroyed earlier.
    PhysicsWorld physics{scene};
    OurMap() {
        const Map& map = TheMap();
        for (const Vector3& p : map.Tiles) {
            GameObject* go = scene.CreateObject("tile");
            go->GetTransform().SetPosition(p);
            go->AddComponent<HexPrismCollider>(kTileRadius, kTileHeight);
        }
        for (const Vector3& p : map.Nodes) {
            GameObject* go = scene.CreateObject("node");
            go->GetTransform().SetPosition(p);
            go->AddComponent<SphereCollider>(kNodeRadius);
        }
        // BM_RayClosest never calls Step, so this is the one explicit sync between placing the
        // colliders and casting rays at them.
        physics.SyncTransforms();
    }
};

void BM_RayClosest(benchmark::State& state) {
    OurMap world;
    const Map& map = TheMap();
    long hits = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter reports the hits of one pass over the rays, however
        // many iterations run.
        hits = 0;
        for (const BenchRay& r : map.Rays) {
            RaycastHit hit;
            hits += world.physics.Raycast(r.Origin, r.Direction, hit, r.Length > 0.f ? r.Length : Unlimited);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RayClosest)->Unit(benchmark::kMillisecond);

void BM_TriggerStep(benchmark::State& state) {
    OurMap world;
    std::vector<Flight> flights = Flights(static_cast<int>(state.range(0)));
    std::vector<Transform*> bees;
    long enters = 0;
    for (Flight& f : flights) {
        GameObject* go = world.scene.CreateObject("bee");
        go->GetTransform().SetPosition(Advance(f));
        go->AddComponent<SphereCollider>(kBeeRadius)->SetTrigger(true);
        go->AddComponent<EnterCounter>()->Count = &enters;
        bees.push_back(&go->GetTransform());
    }
    // Bees that start out touching something would all enter at once here; this untimed step
    // absorbs them and the counter is then cleared, so only entries caused by movement are
    // averaged.
    world.physics.Step();
    enters = 0;
    long steps = 0;
    for (auto _ : state) {
        // Moving the bees is left out of the time, so that the measurement covers the physics step
        // alone.
        state.PauseTiming();
        for (size_t i = 0; i < bees.size(); ++i) bees[i]->SetPosition(Advance(flights[i]));
        state.ResumeTiming();
        world.physics.Step();
        ++steps;
    }
    state.counters["entersPerStep"] = static_cast<double>(enters) / static_cast<double>(steps);
}
BENCHMARK(BM_TriggerStep)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- Bullet ----

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// The same map in Bullet. All tiles share one hull and all nodes one sphere; the world stores
// plain pointers to these, to the objects and to its helpers, so the members it is built from are
// declared before it.
struct BulletMap {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btConvexHullShape hex;
    btSphereShape node{kNodeRadius};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletMap() {
        for (int c = 0; c < 6; ++c) {
            // Corners at 30, 90, ... 330 degrees put a point on the z axis and flats towards x,
            // matching the row layout in TheMap.
            const float a = (30.f + 60.f * c) * 0.017453292f;
            for (float y : {-0.5f, 0.5f})
                hex.addPoint(btVector3(kTileRadius * std::cos(a), y * kTileHeight, kTileRadius * std::sin(a)), false);
        }
        // The points were added with the bounds update turned off, so the bounds are computed once
        // here.
        hex.recalcLocalAabb();
        hex.setMargin(0.f);  // the same size as ours
        const Map& map = TheMap();
        for (const Vector3& p : map.Tiles) AddStatic(&hex, p);
        for (const Vector3& p : map.Nodes) AddStatic(&node, p);
        // Without forcing, Bullet refreshes the bounds of active objects only; the sleeping map is
        // skipped and each step pays just for the bees.
        world.setForceUpdateAllAabbs(false);
        world.updateAabbs();
    }
    ~BulletMap() {
        // The world does not own its objects, and the vector frees them before the world is
        // destroyed, so they are taken out first.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void AddStatic(btCollisionShape* shape, const Vector3& p) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        o->setActivationState(ISLAND_SLEEPING);
        // The mask leaves out other static objects, so neighbouring tiles never form pairs with
        // each other.
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(o));
    }
};

void BM_RayClosestBullet(benchmark::State& state) {
    BulletMap bullet;
    const Map& map = TheMap();
    long hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const BenchRay& r : map.Rays) {
            const btVector3 from = Bt(r.Origin);
            // An unlimited ray ends 100 units out. Camera rays start less than 25 units from their
            // target, so this carries them well through the map.
            const btVector3 to = Bt(r.Origin + r.Direction * (r.Length > 0.f ? r.Length : kLongRay));
            // The callback keeps the nearest fraction found so far, so each ray needs a fresh one.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            bullet.world.rayTest(from, to, closest);
            hits += closest.hasHit();
            benchmark::DoNotOptimize(closest.m_closestHitFraction);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RayClosestBullet)->Unit(benchmark::kMillisecond);

// Bees as contact-free kinematic objects that meet only the map; each step Bullet updates
// their bounds, finds the overlapping pairs, runs the narrow phase on them, and the pairs
// touching now and not at the previous step are the enter events.
void BM_TriggerStepBullet(benchmark::State& state) {
    BulletMap bullet;
    btSphereShape beeShape(kBeeRadius);
    std::vector<Flight> flights = Flights(static_cast<int>(state.range(0)));
    std::vector<std::unique_ptr<btCollisionObject>> bees;
    for (Flight& f : flights) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&beeShape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(Advance(f))));
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps the bee active for good; a sleeping one would no longer have its bounds refreshed,
        // as forcing is off in BulletMap.
        o->setActivationState(DISABLE_DEACTIVATION);
        o->setUserIndex(static_cast<int>(bees.size()));
        // Bees accept only static partners, so no pairs of two bees are formed.
        bullet.world.addCollisionObject(o.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::StaticFilter);
        bees.push_back(std::move(o));
    }
    std::vector<std::pair<const void*, const void*>> touching, previous;
    // Runs one detection and returns the number of new touches: the touching pairs are collected,
    // sorted and looked up in the previous step's list. If A and B touched before and B and C
    // touch now, the result is 1, for C.
    auto detect = [&] {
        bullet.world.performDiscreteCollisionDetection();
        touching.clear();
        const int n = bullet.dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = bullet.dispatcher.getManifoldByIndexInternal(i);
            bool touches = false;
            // A manifold can exist for a pair that is merely close, with no contacts or with
            // contacts at a positive distance; only a distance of zero or less counts as touching.
            for (int k = 0; k < m->getNumContacts() && !touches; ++k) touches = m->getContactPoint(k).getDistance() <= 0.f;
            // Ordering the two pointers gives a pair the same key whichever body comes first;
            // otherwise a lasting touch could look new.
            if (touches) touching.emplace_back(std::min(m->getBody0(), m->getBody1()), std::max(m->getBody0(), m->getBody1()));
        }
        std::sort(touching.begin(), touching.end());
        long entered = 0;
        for (const auto& pair : touching) entered += !std::binary_search(previous.begin(), previous.end(), pair);
        // The sorted list becomes the one the next call searches, and the old buffer is reused
        // after being cleared.
        std::swap(touching, previous);
        return entered;
    };
    // Fills the previous list with the starting touches and drops their count, as the first step
    // in BM_TriggerStep does.
    detect();
    long enters = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < bees.size(); ++i)
            bees[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(Advance(flights[i]))));
        state.ResumeTiming();
        enters += detect();
        ++steps;
    }
    state.counters["entersPerStep"] = static_cast<double>(enters) / static_cast<double>(steps);
    // The bees and their shape are destroyed before the Bullet world, whose own cleanup covers
    // only the map's objects, so they must leave it here.
    for (auto& o : bees) bullet.world.removeCollisionObject(o.get());
}
BENCHMARK(BM_TriggerStepBullet)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
