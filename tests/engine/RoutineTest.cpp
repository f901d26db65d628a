/*
 * Tests work spread over time: coroutines tied to a component, timers counted in frames, and jobs
 * that run elsewhere and report back. Time passes only when a test says so, through Resume with a
 * time or EndOfFrame, which makes the expected counts exact. Routines run inside Start up to their
 * first wait and then continue from Resume; the scene's hook stops them when their owner goes
 * away.
 */
#include <gtest/gtest.h>

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

using namespace engine;

namespace {

class Owner : public Component {};

// Logs the time before each wait and the negated time once it is done, so a negative entry marks
// the end. With a wait of 0.5 and two rounds the log is 0, 0.5, -1. The vector and the scheduler
// are held by reference and must outlive the routine.
Routine Ticker(std::vector<double>& at, RoutineScheduler& s, float wait, int times) {
    for (int i = 0; i < times; ++i) {
        at.push_back(s.Now());
        co_await WaitSeconds{wait};
    }
    at.push_back(-s.Now());  // finished
}

struct RoutineFixture : ::testing::Test {
    Scene scene;
    RoutineScheduler routines;
    double now = 0;
    RoutineFixture() {
        // The scene takes a plain function with a context pointer, so the lambda captures nothing
        // and gets the scheduler through ctx. Without this hook, deactivating or destroying an
        // owner would not reach the scheduler.
        scene.SetStopRoutinesHook([](void* ctx, Component& c) { static_cast<RoutineScheduler*>(ctx)->StopAll(c); },
                                  &routines);
    }
    // Frames of 1/60 s, as the headless loop runs them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The time carries over between calls, so Frames(29) followed by Frames(1) ends at
            // frame 30.
            now += 1.0 / 60.0;
            routines.Resume(now);
        }
    }
};

}  // namespace

TEST_F(RoutineFixture, RunsToItsFirstWaitAtOnceAndResumesInTheFirstFrameThatReachesTheWait) {
    Owner* owner = scene.CreateObject("o")->AddComponent<Owner>();
    std::vector<double> at;
    routines.Start(*owner, Ticker(at, routines, 0.5f, 2));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(owner->GetRoutineCount(), 1);
    Frames(29);  // 29/60 s < 0.5 s
    EXPECT_EQ(at.size(), 1u);
    Frames(1);  // 30/60 s
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[1], 0.5, 1e-9);
    Frames(30);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_LT(at[2], 0.0);  // finished
    EXPECT_EQ(owner->GetRoutineCount(), 0);
    EXPECT_EQ(routines.GetCount(), 0);
}

TEST_F(RoutineFixture, DeactivationStopsRoutinesButDisablingDoesNot) {
    Owner* owner = scene.CreateObject("o")->AddComponent<Owner>();
    std::vector<double> at;
    routines.Start(*owner, Ticker(at, routines, 0.1f, 100));
    owner->SetEnabled(false);
    // The wait of 0.1 s is six frames, so ten frames are enough for a second entry if the disabled
    // owner's routine still runs.
    Frames(10);
    EXPECT_GT(at.size(), 1u);
    const size_t seen = at.size();
    owner->GetGameObject().SetActive(false);
    EXPECT_EQ(owner->GetRoutineCount(), 0);
    // Coming back must not revive the stopped routine, which the unchanged log shows after 30 more
    // frames.
    owner->GetGameObject().SetActive(true);
    Frames(30);
    EXPECT_EQ(at.size(), seen);
}

TEST_F(RoutineFixture, StopAllFromInsideARoutineOfTheSameComponent) {
    Owner* owner = scene.CreateObject("o")->AddComponent<Owner>();
    int steps = 0;
    // The state is passed as parameters because those are kept in the coroutine frame, whereas
    // captures would stay in the lambda object.
    auto selfStopping = [](int& steps, RoutineScheduler& s, Owner& o) -> Routine {
        ++steps;
        co_await NextFrame{};
        ++steps;
        // The routine is running while it stops its own component. It goes on to its next co_await
        // and is not resumed after that.
        s.StopAll(o);
        co_await WaitSeconds{0.1f};
        ++steps;  // never reached
    };
    std::vector<double> other;
    routines.Start(*owner, selfStopping(steps, routines, *owner));
    routines.Start(*owner, Ticker(other, routines, 0.05f, 100));
    Frames(20);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(owner->GetRoutineCount(), 0);
    EXPECT_EQ(other.size(), 1u);  // stopped with its sibling before its first wait ended
}

TEST_F(RoutineFixture, DestroyingTheOwnerFreesItsRoutines) {
    GameObject* go = scene.CreateObject("o");
    Owner* owner = go->AddComponent<Owner>();
    std::vector<double> at;
    routines.Start(*owner, Ticker(at, routines, 1.f, 5));
    scene.Destroy(go);
    scene.FlushDestroyed();
    EXPECT_EQ(routines.GetCount(), 0);
    // Two seconds, twice the routine's wait, so a routine left behind would have added an entry.
    Frames(120);
    EXPECT_EQ(at.size(), 1u);
}

TEST(FrameTimers, FireEveryNFramesAtTheEndOfTheFrameUntilCancelled) {
    FrameTimers timers;
    int fired = 0;
    TimerHandle h = timers.Every(3, [&] { ++fired; });
    std::vector<int> seen;
    for (int frame = 1; frame <= 9; ++frame) {
        timers.EndOfFrame();
        seen.push_back(fired);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    timers.Cancel(h);
    EXPECT_FALSE(timers.IsActive(h));
    for (int i = 0; i < 6; ++i) timers.EndOfFrame();
    EXPECT_EQ(fired, 3);
    // A stale handle does not cancel the timer that reuses its slot.
    TimerHandle again = timers.Every(1, [&] { ++fired; });
    timers.Cancel(h);
    timers.EndOfFrame();
    EXPECT_TRUE(timers.IsActive(again));
    EXPECT_EQ(fired, 4);
}

TEST(FrameTimers, AnActionMayCancelItselfAndAddTimers) {
    FrameTimers timers;
    int a = 0, b = 0;
    // Declared ahead of the call so that the lambda, which holds it by reference, finds the handle
    // filled in when it first runs.
    TimerHandle self;
    self = timers.Every(1, [&] {
        ++a;
        timers.Cancel(self);
        timers.Every(1, [&] { ++b; });
    });
    timers.EndOfFrame();
    timers.EndOfFrame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);  // the new timer counts from the next frame
}

TEST(BackgroundJobs, CompletionArrivesOnTheMainThreadAtTheEndOfAFrame) {
    BackgroundJobs jobs(true);
    const std::thread::id main = std::this_thread::get_id();
    // Atomic because two threads use it. The job writes workThread before setting it, so once the
    // loop below sees true, workThread can be read without a race.
    std::atomic<bool> workDone{false};
    std::thread::id workThread, doneThread;
    bool done = false;
    jobs.Run(
        [&] {
            workThread = std::this_thread::get_id();
            workDone = true;
        },
        [&] {
            doneThread = std::this_thread::get_id();
            done = true;
        });
    while (!workDone) std::this_thread::yield();
    EXPECT_FALSE(done);  // nothing is delivered before the end of a frame
    while (jobs.GetPendingCount() > 0 && !done) jobs.EndOfFrame();
    // The loop above may take several frames, since workDone is set before the job has returned
    // and its completion may not be ready yet.
    EXPECT_TRUE(done);
    EXPECT_NE(workThread, main);
    EXPECT_EQ(doneThread, main);
}

TEST(BackgroundJobs, WaitAllFinishesQueuedJobsInOrder) {
    for (bool threaded : {true, false}) {
        BackgroundJobs jobs(threaded);
        std::vector<int> order;
        // Copies i, because a completion can run after the loop has moved on.
        for (int i = 0; i < 5; ++i) jobs.Run([] {}, [&order, i] { order.push_back(i); });
        jobs.WaitAll();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << threaded;
        EXPECT_EQ(jobs.GetPendingCount(), 0);
    }
}
