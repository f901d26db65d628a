#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/Tuning.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "flowers/BeeAnimation.h"

using engine::Quaternion;
using engine::TweenService;
using engine::Vector3;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kFloatTweens = 64000;

// The CPU time of this thread: on a loaded machine the time the thread waits for a core is
// nobody's cost, and would show in whichever half of a ratio it fell.
double ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// n running float tweens with the default ease. They last far longer than any run, so every
// Update updates all of them.
struct FloatTweens {
    std::vector<float> Values;
    TweenService Tweens;

    explicit FloatTweens(size_t n) : Values(n, 0.f) {
        for (size_t i = 0; i < n; ++i) Tweens.Float(&Values[i], 1.f + static_cast<float>(i % 7), 1.0e6f);
        Tweens.Update(kFrame, kFrame);  // starts them all
    }
    void Update() {
        Tweens.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(Values.data());
        benchmark::ClobberMemory();
    }
};

void BM_TweenUpdate(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    FloatTweens floats(n);
    for (auto _ : state) floats.Update();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_TweenUpdate)->Arg(kFloatTweens);

// The same quadratic ease-out and lerp over plain arrays: the floor the service is measured against.
void BM_TweenBaseline(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<float> start(n, 0.f), end(n), elapsed(n, 0.f), duration(n, 1.0e6f), value(n, 0.f);
    for (size_t i = 0; i < n; ++i) end[i] = 1.f + static_cast<float>(i % 7);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            const float e = elapsed[i] + kFrame;
            elapsed[i] = e;
            float t = e / duration[i];
            t = t < 1.f ? t : 1.f;
            const float k = t * (2.f - t);
            value[i] = start[i] + (end[i] - start[i]) * k;
        }
        benchmark::DoNotOptimize(value.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_TweenBaseline)->Arg(kFloatTweens);

// The bees' idle animation as a plain loop over flat arrays: each bee's two yoyo clocks, the
// wings' default ease and spherical interpolation (the service's odd series for the sines, the
// pair sharing them), the body's bob. What a transform tween in a sequence could cost with no
// objects, no sequences and no kinds to tell apart. Given the bees' objects, it writes its values
// into them as the tweens would (wings, then body, bee by bee in the order they were made): the
// same loop with the memory of the objects the tweens must write.
struct FlatBees {
    struct Objects {
        engine::Transform* wing[2];
        engine::Transform* body;
    };
    std::vector<Objects> objects;
    static constexpr float kArc = 0.5235988f;  // the wings' turn of 60 degrees, as a quaternion's arc
    static constexpr size_t kAhead = 8;        // bees whose objects are asked for ahead of their writes
    std::vector<float> wingTime, bodyTime, wingQ, bodyY;
    std::vector<uint8_t> wingBack, bodyBack;
    float wingDuration, bodyDuration, bodyTo;
    float from[2][4], to[2][4];

    FlatBees(size_t n, float wingSeconds, float bodySeconds, float bodyEnd)
        : wingTime(n, 0.f),
          bodyTime(n, 0.f),
          wingQ(8 * n),
          bodyY(n),
          wingBack(n, 0),
          bodyBack(n, 0),
          wingDuration(wingSeconds),
          bodyDuration(bodySeconds),
          bodyTo(bodyEnd) {
        const float c = std::cos(kArc / 2.f), s = std::sin(kArc / 2.f);
        const float left[2][4] = {{0.f, -s, 0.f, c}, {0.f, s, 0.f, c}};
        for (int w = 0; w < 2; ++w)
            for (int k = 0; k < 4; ++k) {
                from[w][k] = left[w][k];
                to[w][k] = left[1 - w][k];
            }
    }

    static float Sine(float x) {  // x within [0, pi / 2]
        const float x2 = x * x;
        float p = x2 * (-1.f / 39916800.f) + 1.f / 362880.f;
        p = p * x2 - 1.f / 5040.f;
        p = p * x2 + 1.f / 120.f;
        p = p * x2 - 1.f / 6.f;
        return x + x * x2 * p;
    }

    static float Yoyo(float& time, uint8_t& back, float duration, float dt) {
        float t = time + dt;
        if (t >= duration) {
            t -= duration;
            back ^= 1;
        }
        time = t;
        const float p = t / duration;
        return back ? 1.f - p : p;
    }

    // Everything the loop reads is held in locals: the writes into the objects could otherwise be
    // taken to change it.
    void Update(float dt) {
        const float invSin = 1.f / std::sin(kArc);
        float f[2][4], e[2][4];
        std::memcpy(f, from, sizeof f);
        std::memcpy(e, to, sizeof e);
        const float wingSeconds = wingDuration, bodySeconds = bodyDuration, bodyEnd = bodyTo;
        float* const wingT = wingTime.data();
        float* const bodyT = bodyTime.data();
        uint8_t* const wingB = wingBack.data();
        uint8_t* const bodyB = bodyBack.data();
        float* const wingValues = wingQ.data();
        float* const bodyValues = bodyY.data();
        const Objects* const write = objects.empty() ? nullptr : objects.data();
        const size_t n = wingTime.size();
        for (size_t i = 0; i < n; ++i) {
            const float p = Yoyo(wingT[i], wingB[i], wingSeconds, dt);
            const float k = p * (2.f - p);
            const float w0 = Sine((1.f - k) * kArc) * invSin, w1 = Sine(k * kArc) * invSin;
            float* q = &wingValues[8 * i];
            for (int w = 0; w < 2; ++w)
                for (int c = 0; c < 4; ++c) q[4 * w + c] = f[w][c] * w0 + e[w][c] * w1;
            const float b = Yoyo(bodyT[i], bodyB[i], bodySeconds, dt);
            const float y = bodyEnd * (b * (2.f - b));
            bodyValues[i] = y;
            if (!write) continue;
            if (i + kAhead < n) {
                const Objects& ahead = write[i + kAhead];
                __builtin_prefetch(ahead.wing[0], 1);
                __builtin_prefetch(ahead.wing[1], 1);
                __builtin_prefetch(ahead.body, 1);
            }
            const Objects& o = write[i];
            for (int w = 0; w < 2; ++w)
                o.wing[w]->SetUnitLocalRotation(Quaternion(q[4 * w + 3], q[4 * w], q[4 * w + 1], q[4 * w + 2]));
            Vector3 position = o.body->GetLocalPosition();
            position.y = y;
            o.body->SetLocalPosition(position);
        }
        benchmark::DoNotOptimize(wingQ.data());
        benchmark::DoNotOptimize(bodyY.data());
        benchmark::ClobberMemory();
    }
};

// Builds `bees` bees as the game builds them for their animation: the model under the bee, the
// body under the model, each wing on a mount under the body, and, when `animate`, the game's own
// BeeAnimation with the shipped tuning, which runs the bees' two endless yoyo sequences (both wings
// turning together; the body bobbing). Each bee's wings and body go to `objects`, in the order the
// bees are made. False, with the benchmark skipped, if the tuning lacks a field or the template
// was not built once per bee.
bool BuildBees(benchmark::State& state, engine::Scene& scene, Tuning& tuning, int bees, bool animate,
               std::vector<FlatBees::Objects>& objects) {
    auto value = [&](const char* field) { return tuning.Float("BeeAnimation", field); };
    const engine::Template bee("Bee", [&](engine::Scene& s) {
        engine::GameObject* root = s.CreateObject("Bee");
        engine::GameObject* model = s.CreateObject("Model", &root->GetTransform());
        engine::GameObject* body = s.CreateObject("Body", &model->GetTransform());
        auto wing = [&](const char* name, float side) {
            engine::GameObject* mount = s.CreateObject(std::string(name) + "Mount", &body->GetTransform());
            mount->GetTransform().SetLocalPosition(Vector3(0.04f * side, 0.06f, 0.02f));
            mount->GetTransform().SetLocalEulerAngles(Vector3(90.f, 0.f, 0.f));
            return &s.CreateObject(name, &mount->GetTransform())->GetTransform();
        };
        FlatBees::Objects made{};
        made.wing[0] = wing("WingLeft", 1.f);
        made.wing[1] = wing("WingRight", -1.f);
        made.body = &body->GetTransform();
        objects.push_back(made);
        if (!animate) return root;
        auto* animation = root->AddComponent<Bees::BeeAnimation>();
        animation->_wingLeft = made.wing[0];
        animation->_wingRight = made.wing[1];
        animation->_body = made.body;
        animation->_minLeftY = value("_minLeftY");
        animation->_maxLeftY = value("_maxLeftY");
        animation->_minRightY = value("_minRightY");
        animation->_maxRightY = value("_maxRightY");
        animation->_speedWings = value("_speedWings");
        animation->_targetMoveY = value("_targetMoveY");
        animation->_speedMove = value("_speedMove");
        return root;
    });
    if (tuning.HasError()) {
        state.SkipWithError(tuning.GetError().c_str());
        return false;
    }
    for (int b = 0; b < bees; ++b) scene.Instantiate(bee);
    if (objects.size() != static_cast<size_t>(bees)) {
        state.SkipWithError("a bee's template was not built once per bee");
        return false;
    }
    return true;
}

bool LoadTuning(benchmark::State& state, Tuning& tuning) {
    std::string error;
    if (tuning.Load(content::GameContent::DefaultContentDir() / "tuning.json", &error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

// An engine of one thread, current, for the bees of a benchmark.
std::unique_ptr<engine::Engine> MakeBeeEngine() {
    engine::EngineOptions options;
    options.ThreadedJobs = false;
    auto engine = std::make_unique<engine::Engine>(options);
    engine->MakeCurrent();
    return engine;
}

// FlatBees with the shipped tuning's times and height.
FlatBees MakeFlatBees(Tuning& tuning, int bees) {
    auto value = [&](const char* field) { return tuning.Float("BeeAnimation", field); };
    return FlatBees(static_cast<size_t>(bees), value("_speedWings"), value("_speedMove"), value("_targetMoveY"));
}

// The bees' idle animation, beside the float fast path in the same run: at the stress map's 20,000
// bees, and at 2,000, whose tweens and objects stay in the caches. The service runs exactly the
// bees' two sequences (BuildBees). Each iteration updates those and, timed apart, the float tweens
// of BM_TweenUpdate and the same animation in FlatBees.
//
// Counters, in thread CPU time: floatNs (one float tween update), seqTweenNs (one transform tween in a
// sequence: the bees' Update over their three transform tweens each, sequences included), ratio (the
// second over the first), floorNs (the same in FlatBees, per transform tween) and floorRatio (that over
// floatNs).
void BM_TweenBeeSequences(benchmark::State& state) {
    const int bees = static_cast<int>(state.range(0));
    Tuning tuning;
    if (!LoadTuning(state, tuning)) return;
    const std::unique_ptr<engine::Engine> engine = MakeBeeEngine();
    std::vector<FlatBees::Objects> objects;
    if (!BuildBees(state, engine->GetScene(), tuning, bees, true, objects)) return;
    TweenService& tweens = engine->Tweens();
    tweens.Update(kFrame, kFrame);  // starts them all
    const int transformTweens = 3 * bees;
    if (tweens.GetActiveCount() != 5 * bees) {
        state.SkipWithError("the bees do not run two sequences of three transform tweens each");
        return;
    }

    FloatTweens floats(kFloatTweens);
    FlatBees flat = MakeFlatBees(tuning, bees);
    double floatTime = 0, beeTime = 0, flatTime = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuNs();
        floats.Update();
        const double t1 = ThreadCpuNs();
        tweens.Update(kFrame, kFrame);
        const double t2 = ThreadCpuNs();
        flat.Update(kFrame);
        const double t3 = ThreadCpuNs();
        floatTime += t1 - t0;
        beeTime += t2 - t1;
        flatTime += t3 - t2;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double floatNs = floatTime / (iterations * kFloatTweens);
    const double seqNs = beeTime / (iterations * transformTweens);
    const double floorNs = flatTime / (iterations * transformTweens);
    state.counters["floatNs"] = floatNs;
    state.counters["seqTweenNs"] = seqNs;
    state.counters["ratio"] = seqNs / floatNs;
    state.counters["floorNs"] = floorNs;
    state.counters["floorRatio"] = floorNs / floatNs;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * transformTweens);
}
BENCHMARK(BM_TweenBeeSequences)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// FlatBees writing its values into the bees' own wings and bodies, built as BM_TweenBeeSequences
// builds them but with no animation, beside the float tweens in the same run: the plain loop of that
// benchmark's floor with the memory of the objects a transform tween must write. From 2,000 bees to
// 20,000 it shows what the objects alone cost as they outgrow the caches. Like the service, it asks
// for the objects a few bees ahead of writing them.
//
// Counters, in thread CPU time: floatNs (one float tween update), loopNs (the loop, per transform
// written) and loopRatio (that over floatNs).
void BM_TweenBeeObjectsLoop(benchmark::State& state) {
    const int bees = static_cast<int>(state.range(0));
    Tuning tuning;
    if (!LoadTuning(state, tuning)) return;
    const std::unique_ptr<engine::Engine> engine = MakeBeeEngine();
    FlatBees flat = MakeFlatBees(tuning, bees);
    if (!BuildBees(state, engine->GetScene(), tuning, bees, false, flat.objects)) return;
    if (engine->Tweens().GetActiveCount() != 0) {
        state.SkipWithError("bees built with no animation run tweens");
        return;
    }

    FloatTweens floats(kFloatTweens);
    double floatTime = 0, flatTime = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuNs();
        floats.Update();
        const double t1 = ThreadCpuNs();
        flat.Update(kFrame);
        const double t2 = ThreadCpuNs();
        floatTime += t1 - t0;
        flatTime += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double floatNs = floatTime / (iterations * kFloatTweens);
    const double loopNs = flatTime / (iterations * 3 * bees);
    state.counters["floatNs"] = floatNs;
    state.counters["loopNs"] = loopNs;
    state.counters["loopRatio"] = loopNs / floatNs;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3 * bees);
}
BENCHMARK(BM_TweenBeeObjectsLoop)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
