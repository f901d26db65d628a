// The whole frame of the real game (scene, tweens, routines, collision, stores, pools; no
// drawing), each beside its floor measured in the same run: a plain loop over flat arrays doing
// the same per-bee work (move along the road, turn both wings, bob the body, place the bee, test
// arrival against the nodes).
//
// - BM_FrameShippedLevel: the shipped level in steady demo play, after ten demo minutes.
// - BM_FrameStressMap/R/B: a map from tools/make_stress_level.py of radius R (a node on every
//   third tile, all connected and at the top level) with B bees in flight. The bees are slowed so
//   that the count holds during the run and the emitters are switched off once they are in the
//   air; each bee is placed somewhere along one of the roads, as steady emission leaves them.
// - BM_FrameFloor/B: the floor for B bees over the same map's nodes.
//
// Counters: bees (in flight while measured), tiles, nodes, roads, restoreMs (the longest frame of
// the map's start, the one that re-links every connection) and restoreCpuMs (the main thread's
// time in its longest frame, which a busy machine does not stretch).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "engine/Engine.h"
#include "flowers/Bee.h"
#include "flowers/Flower.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/Road.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Slow enough that hardly a bee arrives during a measurement, as the render stress test does.
constexpr float kSlowBeeSpeed = 0.05f;
constexpr int kStressSpacing = 3;

// Removed at exit; kept apart from static destruction, which runs before the exit hook.
const fs::path& TempRoot() {
    static const fs::path* root = [] {
        std::random_device rd;
        auto* p = new fs::path(fs::temp_directory_path() / ("hexhive-bench-" + std::to_string(rd())));
        fs::create_directories(*p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(TempRoot(), ec);
        });
        return p;
    }();
    return *root;
}

// The real game in one engine, headless, over a data folder of its own.
struct Game {
    content::GameContent Content;
    std::unique_ptr<engine::Engine> Engine;
    double LongestFrameMs = 0;
    double LongestFrameCpuMs = 0;  // the main thread's own time: what a busy machine cannot stretch

    bool Start(const fs::path& contentDir, const std::string& level, const fs::path& data) {
        std::string error;
        if (!Content.Load(contentDir, level, &error)) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            return false;
        }
        engine::EngineOptions e;
        e.DataFolder = data;
        content::NameDataFiles(e);
        e.Seed = 11;
        e.ThreadedJobs = false;  // the flower writes wait their second on the frame clock
        Engine = std::make_unique<engine::Engine>(e);
        Engine->MakeCurrent();
        Content.BuildScene(*Engine);
        return true;
    }
    ~Game() {
        if (Engine) Engine->Quit();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu0 = ThreadCpuMs();
            Engine->StepFrame(kFrame);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            LongestFrameMs = std::max(LongestFrameMs, ms);
            LongestFrameCpuMs = std::max(LongestFrameCpuMs, ThreadCpuMs() - cpu0);
        }
    }
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    std::vector<Flowers::Flower*> Nodes() {
        std::vector<Flowers::Flower*> out;
        for (engine::GameObject* go : Content.Assets().PoolObject.GetAllFlowers())
            if (auto* f = go->GetComponent<Flowers::Flower>(); f && go->IsActiveInHierarchy())
                if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
        return out;
    }
};

long BeesInFlight(Game& game) {
    const PoolObject& factory = game.Content.Assets().PoolObject;
    return factory.GetBeesSpawned() - factory.GetBeesReturned();
}

// ---- the shipped level ----

void BM_FrameShippedLevel(benchmark::State& state) {
    const fs::path data = TempRoot() / "shipped";
    fs::remove_all(data);
    fs::create_directories(data);
    Game game;
    if (!game.Start(content::GameContent::DefaultContentDir(), "", data)) {
        state.SkipWithError("content did not load");
        return;
    }
    Autoplay player(game.Content, *game.Engine, false);
    game.Engine->SetInputFeeder([&](double t) { player.Feed(t, game.Engine->GetInput()); });
    for (int f = 0; f < 600 * 60; ++f) {
        game.Engine->StepFrame(kFrame);
        player.Step();
    }
    for (auto _ : state) {
        game.Engine->StepFrame(kFrame);
        player.Step();
    }
    state.counters["bees"] = BeesInFlight(game);
    state.counters["nodes"] = static_cast<double>(game.Nodes().size());
}
BENCHMARK(BM_FrameShippedLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- memory over a long run ----

// Bytes of heap in use, and the resident set.
double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The shipped level in demo play for one game hour, then on to twenty-four: the heap in use and
// the resident set after each. Nothing may grow with play (the ratios stay within 1.05).
void BM_LongRunMemory(benchmark::State& state) {
    for (auto _ : state) {
        // In memory where there is such a folder: the preferences are synced once a game second,
        // and a day of them on a disk would take the run's time.
        const fs::path data = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : TempRoot()) /
                              ("hexhive-bench-long-" + std::to_string(getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        Game game;
        if (!game.Start(content::GameContent::DefaultContentDir(), "", data)) {
            state.SkipWithError("content did not load");
            return;
        }
        Autoplay player(game.Content, *game.Engine, false);
        game.Engine->SetInputFeeder([&](double t) { player.Feed(t, game.Engine->GetInput()); });
        auto play = [&](double hours) {
            const long frames = static_cast<long>(hours * 3600.0 * 60.0);
            for (long f = 0; f < frames; ++f) {
                game.Engine->StepFrame(kFrame);
                player.Step();
            }
        };
        play(1.0);
        const double heap1 = HeapBytes(), resident1 = ResidentBytes();
        play(23.0);
        const double heap24 = HeapBytes(), resident24 = ResidentBytes();
        state.counters["heapMB1h"] = heap1 / 1e6;
        state.counters["heapMB24h"] = heap24 / 1e6;
        state.counters["heapRatio"] = heap24 / heap1;
        state.counters["rssMB1h"] = resident1 / 1e6;
        state.counters["rssMB24h"] = resident24 / 1e6;
        state.counters["rssRatio"] = resident24 / resident1;
        state.counters["beesPaid"] = static_cast<double>(game.Content.Assets().PoolObject.GetIncomesSpawned());
        game.Engine->Quit();
        game.Engine.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
}
BENCHMARK(BM_LongRunMemory)->Iterations(1)->Unit(benchmark::kSecond);

// ---- the stress map ----

struct StressMap {
    fs::path Content, Level, Data;
};

// Writes the map once per radius, with a copy of the shipped content whose bees fly slowly.
const StressMap& MakeStressMap(int radius) {
    static std::map<int, StressMap> made;
    auto found = made.find(radius);
    if (found != made.end()) return found->second;
    StressMap m;
    const fs::path dir = TempRoot() / ("stress-" + std::to_string(radius));
    fs::create_directories(dir);
    m.Content = dir / "content";
    m.Level = dir / "stress.json";
    m.Data = dir / "data";
    const fs::path source = HEXHIVE_SOURCE_DIR;
    fs::copy(source / "content", m.Content, fs::copy_options::recursive);
    nlohmann::json tuning;
    std::ifstream(m.Content / "tuning.json") >> tuning;
    tuning["UpgradeData"]["_defaultValueSpeed"] = kSlowBeeSpeed;
    std::ofstream(m.Content / "tuning.json") << tuning.dump(2);
    const std::string make = "python3 '" + (source / "tools" / "make_stress_level.py").string() + "' --radius " +
                             std::to_string(radius) + " --spacing " + std::to_string(kStressSpacing) + " '" +
                             m.Level.string() + "' '" + m.Data.string() + "' 2>/dev/null";
    if (std::system(make.c_str()) != 0) std::fprintf(stderr, "bench: could not run %s\n", make.c_str());
    return made.emplace(radius, m).first->second;
}

void BM_FrameStressMap(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    const int bees = static_cast<int>(state.range(1));
    const StressMap& map = MakeStressMap(radius);
    // Each run starts from the generated save: the previous run rewrote its copy at quit.
    const fs::path data = TempRoot() / "run";
    fs::remove_all(data);
    fs::copy(map.Data, data, fs::copy_options::recursive);
    Game game;
    if (!game.Start(map.Content, map.Level.string(), data)) {
        state.SkipWithError("content did not load");
        return;
    }
    // The restore re-links the connections a quarter second in; the roads grow for a second, and
    // the emitters are switched off before their first burst.
    game.Frames(60);
    std::vector<Flowers::Flower*> nodes = game.Nodes();
    std::vector<Roads::Road*> roads;
    for (Flowers::Flower* f : nodes)
        if (auto* spawner = f->GetGameObject().GetComponentInChildren<Flowers::FlowerSpawner>()) {
            spawner->SetEnabled(false);
            for (Roads::Road* r : spawner->GetAllRoads()) roads.push_back(r);
        }
    game.Frames(30);
    const double restoreMs = game.LongestFrameMs, restoreCpuMs = game.LongestFrameCpuMs;
    // Bees placed as steady emission leaves them: along every road, anywhere from its start to
    // short of its end.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> along(0.f, 0.8f);
    PoolObject& factory = game.Content.Assets().PoolObject;
    if (!roads.empty()) {
        for (int b = 0; b < bees; ++b) {
            Roads::Road* road = roads[static_cast<size_t>(b) % roads.size()];
            engine::Transform* spawn = road->GetSpawn();
            Flowers::Flower* from = road->GetGameObject().GetComponentInParent<Flowers::Flower>();
            engine::GameObject* bee = factory.AddBee(spawn->GetPosition(), spawn->GetRotation(), from);
            if (!bee) continue;
            if (auto* component = bee->GetComponent<Bees::Bee>()) component->SetRoadLength(road->GetLength());
            engine::Transform& t = bee->GetTransform();
            t.SetPosition(t.GetPosition() + t.Forward() * (road->GetLength() * along(rng)));
            if (b % 2000 == 1999) game.Frames(1);  // spread the pop-in tweens over frames
        }
    }
    game.Frames(60);
    const long inFlight = BeesInFlight(game);
    for (auto _ : state) game.Engine->StepFrame(kFrame);
    state.counters["bees"] = inFlight;
    state.counters["beesAfter"] = BeesInFlight(game);
    state.counters["tiles"] = 3 * radius * (radius + 1) + 1;
    state.counters["nodes"] = static_cast<double>(nodes.size());
    state.counters["roads"] = static_cast<double>(roads.size());
    state.counters["restoreMs"] = restoreMs;
    state.counters["restoreCpuMs"] = restoreCpuMs;
}
BENCHMARK(BM_FrameStressMap)
    ->Args({58, 0})
    ->Args({58, 5000})
    ->Args({58, 20000})
    ->Args({16, 20000})
    ->Args({30, 20000})
    ->Args({44, 20000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// ---- the floor ----

// The same per-bee work over flat arrays: fly straight on, the stray test (how far outside the
// map's region, against the road's length), both wings along their yoyo arcs (spherical
// interpolation, as the rotation tweens do), the body's bob (quadratic ease-out), the bee's world
// matrix, and an arrival test against the nodes of its grid cell and the cells around it.
struct FloorWorld {
    std::vector<float> Px, Py, Pz, Dx, Dz, Speed;
    std::vector<float> WingTime, BodyTime, BodyY;
    std::vector<float> WingQ;   // two wings, four floats each
    std::vector<float> Matrix;  // 12 floats per bee
    std::vector<int> Arrived;
    std::vector<uint8_t> Strayed;
    // The map's region in x-z, and the length of every road.
    float RegionMin = 0, RegionMax = 0, RoadLength = 2.f * kStressSpacing;
    // Nodes in a uniform grid of cells of one node spacing.
    float Cell = 2.f * kStressSpacing;
    int Side = 0;
    float Origin = 0;
    std::vector<std::vector<float>> CellNodes;  // x, z pairs
};

FloorWorld MakeFloor(int radius, int bees) {
    FloorWorld w;
    std::vector<std::pair<float, float>> nodes;
    for (int r = -radius; r <= radius; ++r)
        for (int q = -radius; q <= radius; ++q)
            if (std::max({std::abs(q), std::abs(r), std::abs(q + r)}) <= radius && q % kStressSpacing == 0 &&
                r % kStressSpacing == 0)
                nodes.emplace_back(2.f * (static_cast<float>(q) + static_cast<float>(r) * 0.5f),
                                   2.f * 1.7320508f * 0.5f * static_cast<float>(r));
    w.Origin = -2.f * static_cast<float>(radius) - w.Cell;
    w.Side = static_cast<int>((-2.f * w.Origin) / w.Cell) + 2;
    w.CellNodes.resize(static_cast<size_t>(w.Side * w.Side));
    for (auto [x, z] : nodes) {
        const int cx = static_cast<int>((x - w.Origin) / w.Cell), cz = static_cast<int>((z - w.Origin) / w.Cell);
        auto& cell = w.CellNodes[static_cast<size_t>(cz * w.Side + cx)];
        cell.push_back(x);
        cell.push_back(z);
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    const size_t n = static_cast<size_t>(bees);
    for (auto* v : {&w.Px, &w.Py, &w.Pz, &w.Dx, &w.Dz, &w.Speed, &w.WingTime, &w.BodyTime, &w.BodyY}) v->resize(n);
    w.WingQ.resize(n * 8);
    w.Matrix.resize(n * 12);
    w.Arrived.resize(n);
    w.Strayed.resize(n);
    w.RegionMin = -2.f * static_cast<float>(radius) - 1.f;
    w.RegionMax = 2.f * static_cast<float>(radius) + 1.f;
    for (size_t i = 0; i < n; ++i) {
        const auto [x, z] = nodes[i % nodes.size()];
        const float a = static_cast<float>(i % 6) * 1.0471976f;
        w.Dx[i] = std::cos(a);
        w.Dz[i] = std::sin(a);
        const float d = unit(rng) * 4.8f + 0.6f;
        w.Px[i] = x + w.Dx[i] * d;
        w.Py[i] = 0.35f;
        w.Pz[i] = z + w.Dz[i] * d;
        w.Speed[i] = kSlowBeeSpeed;
        w.WingTime[i] = unit(rng) * 0.08f;
        w.BodyTime[i] = unit(rng) * 0.4f;
    }
    return w;
}

void FloorStep(FloorWorld& w, float dt) {
    // The wing arc: from -30 to +30 degrees about y, and the mirror for the right wing.
    const float angle = 1.0471976f, invSin = 1.f / std::sin(angle);
    const float qa[4] = {0.f, -0.2588190f, 0.f, 0.9659258f}, qb[4] = {0.f, 0.2588190f, 0.f, 0.9659258f};
    const float wingHalf = 0.08f, bodyHalf = 0.4f, bodyTop = 0.04f, nodeReach = 0.6f + 0.15f;
    const size_t n = w.Px.size();
    for (size_t i = 0; i < n; ++i) {
        // Flight.
        const float step = w.Speed[i] * dt;
        w.Px[i] += w.Dx[i] * step;
        w.Pz[i] += w.Dz[i] * step;
        const float ox = std::max({w.RegionMin - w.Px[i], 0.f, w.Px[i] - w.RegionMax});
        const float oz = std::max({w.RegionMin - w.Pz[i], 0.f, w.Pz[i] - w.RegionMax});
        w.Strayed[i] = std::sqrt(ox * ox + oz * oz) > w.RoadLength;
        // Wings: a yoyo over two half flaps.
        float t = w.WingTime[i] + dt;
        if (t >= 2.f * wingHalf) t -= 2.f * wingHalf;
        w.WingTime[i] = t;
        float p = t < wingHalf ? t / wingHalf : 2.f - t / wingHalf;
        const float s0 = std::sin((1.f - p) * angle) * invSin, s1 = std::sin(p * angle) * invSin;
        float* q = &w.WingQ[i * 8];
        for (int c = 0; c < 4; ++c) {
            q[c] = qa[c] * s0 + qb[c] * s1;
            q[4 + c] = qb[c] * s0 + qa[c] * s1;
        }
        // Body: a yoyo bob with the default ease.
        float b = w.BodyTime[i] + dt;
        if (b >= 2.f * bodyHalf) b -= 2.f * bodyHalf;
        w.BodyTime[i] = b;
        const float bp = b < bodyHalf ? b / bodyHalf : 2.f - b / bodyHalf;
        w.BodyY[i] = bodyTop * bp * (2.f - bp);
        // The bee's world matrix: its heading about y and its position.
        float* m = &w.Matrix[i * 12];
        m[0] = w.Dz[i], m[1] = 0.f, m[2] = -w.Dx[i];
        m[3] = 0.f, m[4] = 1.f, m[5] = 0.f;
        m[6] = w.Dx[i], m[7] = 0.f, m[8] = w.Dz[i];
        m[9] = w.Px[i], m[10] = w.Py[i], m[11] = w.Pz[i];
        // Arrival: the nodes of this cell and its neighbours.
        const int cx = static_cast<int>((w.Px[i] - w.Origin) / w.Cell), cz = static_cast<int>((w.Pz[i] - w.Origin) / w.Cell);
        int arrived = -1;
        for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, w.Side - 1); ++z)
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, w.Side - 1); ++x) {
                const std::vector<float>& cell = w.CellNodes[static_cast<size_t>(z * w.Side + x)];
                for (size_t k = 0; k < cell.size(); k += 2) {
                    const float ex = cell[k] - w.Px[i], ez = cell[k + 1] - w.Pz[i];
                    if (ex * ex + ez * ez <= nodeReach * nodeReach) arrived = static_cast<int>(k);
                }
            }
        w.Arrived[i] = arrived;
    }
}

void BM_FrameFloor(benchmark::State& state) {
    FloorWorld w = MakeFloor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        FloorStep(w, static_cast<float>(kFrame));
        benchmark::DoNotOptimize(w.Matrix.data());
        benchmark::ClobberMemory();
    }
    state.counters["bees"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_FrameFloor)->Args({58, 5000})->Args({58, 20000})->Unit(benchmark::kMillisecond);

}  // namespace
