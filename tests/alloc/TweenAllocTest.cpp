#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "alloc/CountingAllocator.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Steady play for the tween service: every frame starts tweens of every kind, a sequence and
// delayed calls, some of which start or kill tweens from their callbacks; plenty finish each frame.
// Everything varies with the frame number modulo 60, so the number alive at once repeats with a
// period of one second and the warm-up sees its peak.
struct TweenPlay {
    Scene scene;
    TweenService tweens;
    std::vector<Transform*> movers;
    std::vector<Transform*> wings;
    std::array<Material, 32> materials;
    std::array<float, 512> floats{};
    std::array<TweenHandle, 16> recent{};
    int completions = 0;
    int calls = 0;

    TweenPlay() {
        for (int i = 0; i < 240; ++i) movers.push_back(&scene.CreateObject("mover")->GetTransform());
        for (int i = 0; i < 100; ++i) {
            Transform* left = &scene.CreateObject("left wing")->GetTransform();
            Transform* right = &scene.CreateObject("right wing")->GetTransform();
            wings.push_back(left);
            tweens.Sequence()
                .Append(tweens.LocalRotate(left, {0.f, 40.f, 0.f}, 0.1f))
                .Join(tweens.LocalRotate(right, {0.f, -40.f, 0.f}, 0.1f))
                .SetLoops(-1, LoopType::Yoyo);
            tweens.Sequence().Append(tweens.LocalMoveY(right, 0.2f, 0.3f)).SetLoops(-1, LoopType::Yoyo);
        }
    }

    void Frame(int f) {
        const int phase = f % 60;
        const float length = 0.4f + 0.01f * static_cast<float>(phase);
        for (int k = 0; k < 8; ++k) {
            float* v = &floats[static_cast<size_t>((phase * 8 + k) % 512)];
            tweens.Float(v, 1.f, length + 0.05f * static_cast<float>(k)).OnComplete([this] { ++completions; });
        }
        Transform* t = movers[static_cast<size_t>((phase * 4) % 240)];
        tweens.Move(t, {1.f, 2.f, 3.f}, length).SetEase(Ease::OutElastic);
        tweens.Scale(movers[static_cast<size_t>((phase * 4 + 1) % 240)], {2.f, 2.f, 2.f}, length).SetDelay(0.1f);
        tweens.LocalRotate(movers[static_cast<size_t>((phase * 4 + 2) % 240)], {720.f, 0.f, 0.f}, length,
                           RotateMode::FastBeyond360);
        tweens.ScaleZ(movers[static_cast<size_t>((phase * 4 + 3) % 240)], 3.f, length).SetLoops(2, LoopType::Yoyo);
        tweens.ColorTo(&materials[static_cast<size_t>(phase % 32)], Color{0.2f, 0.4f, 0.6f, 1.f}, length);
        tweens.ColorTo(&materials[static_cast<size_t>((phase + 16) % 32)], Color{1.f, 1.f, 1.f, 0.5f}, length);

        Transform* pulsed = movers[static_cast<size_t>((phase * 4 + 120) % 240)];
        tweens.Sequence()
            .Append(tweens.Scale(pulsed, {1.1f, 1.1f, 1.1f}, 0.2f).SetLoops(2, LoopType::Yoyo))
            .Join(tweens.LocalMoveY(pulsed, 0.5f, 0.3f))
            .AppendCallback([this] { ++calls; })
            .SetEase(Ease::Linear)
            .OnComplete([this] { ++completions; });

        tweens.DelayedCall(0.1f + 0.01f * static_cast<float>(phase), [this] { ++calls; });
        // A call that starts a tween from inside Update.
        tweens.DelayedCall(0.3f, [this, phase] {
            tweens.Float(&floats[static_cast<size_t>(phase)], 0.f, 0.25f).OnComplete([this] { ++completions; });
        });
        // A call that stops another object's tweens, as a panel does when it reopens.
        Transform* stopped = movers[static_cast<size_t>((phase * 4 + 2) % 240)];
        tweens.DelayedCall(0.5f, [this, stopped] { tweens.KillTarget(stopped); });

        // A tween killed ten-odd frames after it began.
        TweenHandle& slot = recent[static_cast<size_t>(f % 16)];
        tweens.Kill(slot);
        slot = tweens.Float(&floats[static_cast<size_t>(300 + phase)], 5.f, 1.f);

        tweens.Update(kFrame, kFrame);
    }
};

}  // namespace

TEST(TweenAllocation, SteadyPlayWithAThousandRunningTweensAllocatesNothing) {
    TweenPlay play;
    int f = 0;
    for (; f < 240; ++f) play.Frame(f);  // warm-up: past the longest life and one whole period

    const int completionsBefore = play.completions;
    const int callsBefore = play.calls;
    int fewestAlive = 1 << 30;
    const uint64_t before = alloc_test::AllocationCount();
    for (int end = f + 300; f < end; ++f) {
        play.Frame(f);
        fewestAlive = std::min(fewestAlive, play.tweens.GetActiveCount());
    }
    const uint64_t allocations = alloc_test::AllocationCount() - before;

    EXPECT_EQ(allocations, 0u);
    // The frames did the work they claim to: per frame, eight floats, a sequence and a tween made
    // by a call complete, and a sequence callback and a delayed call run.
    EXPECT_GE(fewestAlive, 1000);
    EXPECT_EQ(play.completions - completionsBefore, 300 * 10);
    EXPECT_EQ(play.calls - callsBefore, 300 * 2);
}

TEST(TweenAllocation, TheCounterSeesAnAllocation) {
    // The heap's own calls: an optimising compiler may merge or drop the allocations of new
    // expressions (the release build folded a vector's two into one), never these.
    const uint64_t before = alloc_test::AllocationCount();
    void* first = ::operator new(100);
    void* second = ::operator new(100);
    const uint64_t after = alloc_test::AllocationCount();
    ::operator delete(first);
    ::operator delete(second);
    EXPECT_GE(after - before, 2u);
}
