/*
 * Pins down the order of the steps within a frame, the number of fixed steps per game second, and
 * what quitting waits for. A probe component and the engine's hooks write into one shared list of
 * words, and the list is compared after each frame. Frames are stepped by hand with a given
 * length, so the results do not depend on the speed of the machine.
 */
#include <gtest/gtest.h>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

class FrameProbe : public Component {
public:
    explicit FrameProbe(Lines& log) : _log(log) {}
    void Start() override {
        _log.push_back("Start");
        Engine::Current().Routines().Start(*this, Waiter());
        // Even with a delay of zero the call is not made on the spot: it waits for the tween step,
        // after Update and the routines.
        Engine::Current().Tweens().DelayedCall(0.f, [this] { _log.push_back("Tween"); });
    }
    void FixedUpdate() override {
        _log.push_back("FixedUpdate");
        // Move the trigger into the target: its enter event comes after this step.
        GetTransform().SetPosition({0, 0, 0});
    }
    void Update() override { _log.push_back("Update"); }
    void LateUpdate() override { _log.push_back("LateUpdate"); }
    void OnTriggerEnter(Collider&) override { _log.push_back("OnTriggerEnter"); }

private:
    Routine Waiter() {
        co_await NextFrame{};
        _log.push_back("Routine");
    }
    Lines& _log;
};

}  // namespace

TEST(EngineFrame, OneFrameRunsItsStepsInTheFixedOrder) {
    EngineOptions options;
    options.ThreadedJobs = false;
    Engine engine(options);
    Lines log;
    engine.SetInputFeeder([&](double) { log.push_back("Input"); });
    engine.SetRenderer([&] { log.push_back("Render"); });
    GameObject* target = engine.GetScene().CreateObject("target");
    target->AddComponent<SphereCollider>(0.5f);
    GameObject* mover = engine.GetScene().CreateObject("mover");
    mover->GetTransform().SetPosition({10, 0, 0});
    mover->AddComponent<SphereCollider>(0.3f)->SetTrigger(true);
    mover->AddComponent<FrameProbe>(log);
    engine.Timers().Every(1, [&] { log.push_back("Timer"); });
    // The work itself is empty; the second function is what reports completion. With threaded jobs
    // off, it can be expected at the end of the very first frame.
    engine.Jobs().Run([] {}, [&] { log.push_back("Job"); });

    // Two frames of 1/60 s: the first fixed step (0.02 s) falls in the second frame.
    engine.StepFrame(1.0 / 60.0);
    // A routine started in Start waits for the routine step, which in this frame is still to come.
    EXPECT_EQ(log, (Lines{"Input", "Start", "Update", "Routine", "Tween", "LateUpdate", "Render", "Timer", "Job"}));
    log.clear();
    engine.StepFrame(1.0 / 60.0);
    // Start, Routine, Tween and Job happen once and are gone; the timer, set to every frame, comes
    // again. The trigger event follows the fixed step that moved the sphere from x = 10 onto the
    // target.
    EXPECT_EQ(log, (Lines{"Input", "FixedUpdate", "OnTriggerEnter", "Update", "LateUpdate", "Render", "Timer"}));
    EXPECT_EQ(engine.GetTime().FrameCount, 2);
    EXPECT_NEAR(engine.GetTime().GameTime, 2.0 / 60.0, 1e-12);
    // Game time is 0.0333 s, which holds one whole step of 0.02 s; the other 0.0133 s wait for
    // later frames.
    EXPECT_NEAR(engine.GetTime().FixedTime, 0.02, 1e-12);
}

TEST(EngineFrame, FixedStepsKeepUpWithGameTime) {
    EngineOptions options;
    options.ThreadedJobs = false;
    Engine engine(options);
    struct Counter : Component {
        int* n;
        explicit Counter(int* c) : n(c) {}
        void FixedUpdate() override { ++*n; }
    };
    int fixed = 0;
    engine.GetScene().CreateObject("c")->AddComponent<Counter>(&fixed);
    // 1/60 is not exact in binary, so the fiftieth step must not be lost to rounding in the sum.
    for (int i = 0; i < 60; ++i) engine.StepFrame(1.0 / 60.0);
    EXPECT_EQ(fixed, 50);  // one game second holds fifty 0.02 s steps
}

TEST(EngineFrame, QuitRunsTheHooksOnceAndWaitsForJobs) {
    EngineOptions options;
    options.ThreadedJobs = true;
    Engine engine(options);
    struct QuitProbe : Component {
        int* n;
        explicit QuitProbe(int* c) : n(c) {}
        void OnApplicationQuit() override { ++*n; }
    };
    int quits = 0;
    // Atomic because the job writes it on another thread while the test's own thread reads it.
    std::atomic<bool> jobRan{false};
    engine.GetScene().CreateObject("q")->AddComponent<QuitProbe>(&quits);
    engine.Jobs().Run([&] {
        // The pause makes it likely that the job is still running when Quit is called, so the flag
        // is set in time only if Quit waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        jobRan = true;
    });
    engine.Quit();
    // A second Quit must not call the hooks again.
    engine.Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(jobRan);
}
