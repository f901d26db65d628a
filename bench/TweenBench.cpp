#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/Tuning.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "flowers/BeeAnimation.h"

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
// objects, no sequences and no kinds to tell apart.
struct FlatBees {
    static constexpr float kArc = 0.5235988f;  // the wings' turn of 60 degrees, as a quaternion's arc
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

    void Update(float dt) {
        const float invSin = 1.f / std::sin(kArc);
        for (size_t i = 0; i < wingTime.size(); ++i) {
            const float p = Yoyo(wingTime[i], wingBack[i], wingDuration, dt);
            const float k = p * (2.f - p);
            const float w0 = Sine((1.f - k) * kArc) * invSin, w1 = Sine(k * kArc) * invSin;
            float* q = &wingQ[8 * i];
            for (int w = 0; w < 2; ++w)
                for (int c = 0; c < 4; ++c) q[4 * w + c] = from[w][c] * w0 + to[w][c] * w1;
            const float b = Yoyo(bodyTime[i], bodyBack[i], bodyDuration, dt);
            bodyY[i] = bodyTo * (b * (2.f - b));
        }
        benchmark::DoNotOptimize(wingQ.data());
        benchmark::DoNotOptimize(bodyY.data());
        benchmark::ClobberMemory();
    }
};

// The bees' idle animation, beside the float fast path in the same run: at the stress map's 20,000
// bees, and at 2,000, whose tweens and objects stay in the caches.
// Every bee is built as the game builds it for its animation: the model under the bee, the body
// under the model, each wing on a mount under the body, and the game's own BeeAnimation with the
// shipped tuning, so the service runs exactly the bees' two endless yoyo sequences (both wings
// turning together; the body bobbing). Each iteration updates those and, timed apart, the float
// tweens of BM_TweenUpdate.
//
// Counters, in thread CPU time: floatNs (one float tween update), seqTweenNs (one transform tween in a
// sequence: the bees' Update over their three transform tweens each, sequences included), ratio (the
// second over the first), floorNs (the same in FlatBees, per transform tween) and floorRatio (that over
// floatNs).
void BM_TweenBeeSequences(benchmark::State& state) {
    const int bees = static_cast<int>(state.range(0));
    Tuning tuning;
    std::string error;
    if (!tuning.Load(content::GameContent::DefaultContentDir() / "tuning.json", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto value = [&](const char* field) { return tuning.Float("BeeAnimation", field); };
    engine::EngineOptions options;
    options.ThreadedJobs = false;
    engine::Engine engine(options);
    engine.MakeCurrent();
    engine::Scene& scene = engine.GetScene();
    const engine::Template bee("Bee", [&](engine::Scene& s) {
        engine::GameObject* root = s.CreateObject("Bee");
        auto* animation = root->AddComponent<Bees::BeeAnimation>();
        engine::GameObject* model = s.CreateObject("Model", &root->GetTransform());
        engine::GameObject* body = s.CreateObject("Body", &model->GetTransform());
        auto wing = [&](const char* name, float side) {
            engine::GameObject* mount = s.CreateObject(std::string(name) + "Mount", &body->GetTransform());
            mount->GetTransform().SetLocalPosition(Vector3(0.04f * side, 0.06f, 0.02f));
            mount->GetTransform().SetLocalEulerAngles(Vector3(90.f, 0.f, 0.f));
            return &s.CreateObject(name, &mount->GetTransform())->GetTransform();
        };
        animation->_wingLeft = wing("WingLeft", 1.f);
        animation->_wingRight = wing("WingRight", -1.f);
        animation->_body = &body->GetTransform();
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
        return;
    }
    for (int b = 0; b < bees; ++b) scene.Instantiate(bee);
    TweenService& tweens = engine.Tweens();
    tweens.Update(kFrame, kFrame);  // starts them all
    const int transformTweens = 3 * bees;
    if (tweens.GetActiveCount() != 5 * bees) {
        state.SkipWithError("the bees do not run two sequences of three transform tweens each");
        return;
    }

    FloatTweens floats(kFloatTweens);
    FlatBees flat(static_cast<size_t>(bees), value("_speedWings"), value("_speedMove"), value("_targetMoveY"));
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

}  // namespace
