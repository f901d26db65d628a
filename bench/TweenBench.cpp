#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Scene.h"
#include "engine/Tween.h"

using engine::LoopType;
using engine::Transform;
using engine::TweenService;
using engine::Vector3;

namespace {

constexpr float kFrame = 1.f / 60.f;

// One Update of n running float tweens with the default ease. The tweens last far longer than the
// run, so every iteration updates all of them.
void BM_TweenUpdate(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<float> values(n, 0.f);
    TweenService tweens;
    for (size_t i = 0; i < n; ++i) tweens.Float(&values[i], 1.f + static_cast<float>(i % 7), 1.0e6f);
    tweens.Update(kFrame, kFrame);  // starts them all
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_TweenUpdate)->Arg(64000);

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
BENCHMARK(BM_TweenBaseline)->Arg(64000);

// The bees' idle animation at the stress map's size: per bee, a yoyo sequence turning both wings
// together and another bobbing the body, all endless.
void BM_TweenBeeSequences(benchmark::State& state) {
    const int bees = static_cast<int>(state.range(0));
    engine::Scene scene;
    TweenService tweens;
    for (int b = 0; b < bees; ++b) {
        Transform* left = &scene.CreateObject("left wing")->GetTransform();
        Transform* right = &scene.CreateObject("right wing")->GetTransform();
        Transform* body = &scene.CreateObject("body")->GetTransform();
        tweens.Sequence()
            .Append(tweens.LocalRotate(left, Vector3(0.f, 40.f, 0.f), 0.1f))
            .Join(tweens.LocalRotate(right, Vector3(0.f, -40.f, 0.f), 0.1f))
            .SetLoops(-1, LoopType::Yoyo);
        tweens.Sequence().Append(tweens.LocalMoveY(body, 0.1f, 0.3f)).SetLoops(-1, LoopType::Yoyo);
    }
    tweens.Update(kFrame, kFrame);
    for (auto _ : state) tweens.Update(kFrame, kFrame);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * bees);
}
BENCHMARK(BM_TweenBeeSequences)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
