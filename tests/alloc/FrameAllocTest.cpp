/*
 * Loads an engine with a hundred routine-driven components and about a thousand tweens, lets it
 * run until the load repeats, and then requires 300 further frames to make no allocation at all.
 * The running totals of releases, finished routines and callbacks are compared before and after
 * the counted stretch, so a scene that had quietly stopped working could not pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "alloc/CountingAllocator.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// A component that keeps a burst going, as a bee emitter does: a routine that waits between
// releases, and a fresh short routine started every few bursts.
class Burster : public Component {
public:
    int Releases = 0;
    int Finished = 0;
    float Gap = 0.1f;

    void Start() override { Engine::Current().Routines().Start(*this, Loop()); }

private:
    Routine Loop() {
        for (int burst = 0;; ++burst) {
            ++Releases;
            co_await WaitSeconds{Gap};
            // Bursts 0, 4, 8 and so on start a short routine. Even at the smallest gap of 0.05 s
            // that is 0.2 s apart, so the previous one has finished by then. A coroutine's frame
            // normally comes from operator new, so these starts show whether the memory is reused.
            if (burst % 4 == 0) Engine::Current().Routines().Start(*this, Short());
        }
    }
    Routine Short() {
        co_await WaitSeconds{0.05f};
        co_await NextFrame{};
        ++Finished;
    }
};

}  // namespace

TEST(FrameAllocation, SteadyFramesWithTweensAndRoutinesAllocateNothing) {
    EngineOptions options;
    // The count read below covers every thread, so work on another thread would disturb it.
    options.ThreadedJobs = false;
    Engine engine(options);
    Scene& scene = engine.GetScene();
    std::vector<Burster*> bursters;
    for (int i = 0; i < 100; ++i) {
        Burster* b = scene.CreateObject("emitter")->AddComponent<Burster>();
        // Gaps run from 0.05 to 0.14 s in ten groups, which spreads the wake-ups over different
        // frames.
        b->Gap = 0.05f + 0.01f * static_cast<float>(i % 10);
        bursters.push_back(b);
    }
    std::vector<Transform*> movers;
    for (int i = 0; i < 200; ++i) movers.push_back(&scene.CreateObject("mover")->GetTransform());
    std::vector<float> values(1000, 0.f);
    TweenService& tweens = engine.Tweens();
    // 800 endless float tweens, plus per frame a sequence, some moves and delayed calls.
    for (int i = 0; i < 800; ++i)
        tweens.Float(&values[static_cast<size_t>(i)], 1.f, 0.5f + 0.001f * static_cast<float>(i))
            .SetLoops(-1, LoopType::Yoyo);
    int calls = 0;
    auto frame = [&](int f) {
        // The choice of movers repeats every 60 frames. The highest phase, 59, scales mover 177
        // and moves 178 to 180.
        const int phase = f % 60;
        Transform* t = movers[static_cast<size_t>((phase * 3) % 200)];
        tweens.Sequence()
            .Append(tweens.Scale(t, {1.2f, 1.2f, 1.2f}, 0.2f))
            .Append(tweens.Scale(t, {1.f, 1.f, 1.f}, 0.2f))
            .OnComplete([&calls] { ++calls; });
        for (int k = 0; k < 3; ++k)
            tweens.Move(movers[static_cast<size_t>((phase * 3 + k + 1) % 200)], {1.f, 0.f, 2.f}, 1.f);
        tweens.DelayedCall(0.25f, [&calls] { ++calls; });
        engine.StepFrame(1.0 / 60.0);
    };
    // The warm-up of four seconds outlasts the longest finite tween, one second, so the number
    // alive has levelled off.
    int f = 0;
    for (; f < 240; ++f) frame(f);

    int releasesBefore = 0, finishedBefore = 0;
    for (Burster* b : bursters) {
        releasesBefore += b->Releases;
        finishedBefore += b->Finished;
    }
    const int callsBefore = calls;
    int fewestTweens = 1 << 30;
    const uint64_t before = alloc_test::AllocationCount();
    for (int end = f + 300; f < end; ++f) {
        frame(f);
        fewestTweens = std::min(fewestTweens, tweens.GetActiveCount());
    }
    // Taken before any expectation runs, since the test library may allocate for itself.
    const uint64_t allocations = alloc_test::AllocationCount() - before;
    EXPECT_EQ(allocations, 0u);

    int releases = 0, finished = 0;
    for (Burster* b : bursters) {
        releases += b->Releases;
        finished += b->Finished;
    }
    // The routines did wait and resume, and short ones came and went.
    EXPECT_GT(releases - releasesBefore, 100 * 30);
    // In the counted five seconds the slowest burster, at 0.14 s, releases over 30 times, and one
    // release in four starts a short routine, which makes about eight.
    EXPECT_GT(finished - finishedBefore, 100 * 5);
    // The 800 endless floats and about 180 moves (three a frame, each living 60 frames) are joined
    // by the sequences and delayed calls.
    EXPECT_GE(fewestTweens, 1000);
    // One sequence and one delayed call end in each of the 300 frames; those begun before the
    // stretch make up for those still running at its end.
    EXPECT_EQ(calls - callsBefore, 600);
}
