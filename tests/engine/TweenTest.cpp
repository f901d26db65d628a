// The tween service on a bare scene. In this file, in order:
// - the fixture, and a table of every kind of tween with how to set, read and check it
// - one tween: every kind from start to end, the default ease, delays, no length, loops, elastic
// - killing: a tween, a target's tweens, everything
// - delayed calls, unscaled time, and a stale handle after its slot is reused
// - sequences: append, join, insert, yoyo and endless loops, tweens with loops, eases, killing
// - game code during the update: callbacks that make and kill tweens, their own among them
// - rotation modes, and the order completions run in

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct TweenFixture : ::testing::Test {
    Scene scene;
    TweenService tweens;
    std::vector<std::string> log;

    Transform* NewTransform(const char* name = "t") { return &scene.CreateObject(name)->GetTransform(); }
    // Frames of 1/60 s on both clocks, as the headless loop runs them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) tweens.Update(kFrame, kFrame);
    }
    void Step(float seconds) { tweens.Update(seconds, seconds); }
    TweenCallback Log(const char* line) {
        return [this, line] { log.push_back(line); };
    }
};

Vector4 Q(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// What a transform holds after SetLocalEulerAngles(e).
Vector4 RotationOf(const Vector3& e) { return Q(glm::normalize(Euler(e))); }
Vector4 V(const Vector3& v) { return {v.x, v.y, v.z, 0.f}; }
Vector4 V(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Everything a tween can animate, each at a start value from which a careless lerp misses the end.
struct Props {
    Transform* transform = nullptr;
    Material material;
    Graphic* graphic = nullptr;
    float value = 0.f;
    float viaSetter = 0.f;
};

struct KindCase {
    const char* name;
    void (*setStart)(Props&);
    TweenRef (*make)(TweenService&, Props&);
    Vector4 (*read)(Props&);
    Vector4 start, mid, end;
};

const Vector3 kStart3{-2.7f, 3.3f, 1.3f};
const Vector3 kEnd3{0.7f, 0.6f, 7.1f};
const Color kStartColor{0.3f, 0.3f, 1.3f, 0.35f};
const Color kEndColor{1.9f, 0.05f, 0.05f, 0.05f};

std::vector<KindCase> KindCases() {
    const Vector4 s3 = V(kStart3), e3 = V(kEnd3), m3 = (s3 + e3) * 0.5f;
    const Vector4 sc = V(kStartColor), ec = V(kEndColor), mc = (sc + ec) * 0.5f;
    return {
        {"Move", [](Props& p) { p.transform->SetPosition(kStart3); },
         [](TweenService& s, Props& p) { return s.Move(p.transform, kEnd3, 1.f); },
         [](Props& p) { return V(p.transform->GetPosition()); }, s3, m3, e3},
        {"LocalMove", [](Props& p) { p.transform->SetLocalPosition(kStart3); },
         [](TweenService& s, Props& p) { return s.LocalMove(p.transform, kEnd3, 1.f); },
         [](Props& p) { return V(p.transform->GetLocalPosition()); }, s3, m3, e3},
        // Only y moves: x and z stay free for other tweens.
        {"LocalMoveY", [](Props& p) { p.transform->SetLocalPosition({5.f, -2.7f, 6.f}); },
         [](TweenService& s, Props& p) { return s.LocalMoveY(p.transform, 0.7f, 1.f); },
         [](Props& p) { return V(p.transform->GetLocalPosition()); }, {5.f, -2.7f, 6.f, 0.f}, {5.f, -1.f, 6.f, 0.f},
         {5.f, 0.7f, 6.f, 0.f}},
        {"Scale", [](Props& p) { p.transform->SetLocalScale(kStart3); },
         [](TweenService& s, Props& p) { return s.Scale(p.transform, kEnd3, 1.f); },
         [](Props& p) { return V(p.transform->GetLocalScale()); }, s3, m3, e3},
        {"ScaleX", [](Props& p) { p.transform->SetLocalScale({-2.7f, 2.f, 3.f}); },
         [](TweenService& s, Props& p) { return s.ScaleX(p.transform, 0.7f, 1.f); },
         [](Props& p) { return V(p.transform->GetLocalScale()); }, {-2.7f, 2.f, 3.f, 0.f}, {-1.f, 2.f, 3.f, 0.f},
         {0.7f, 2.f, 3.f, 0.f}},
        {"ScaleY", [](Props& p) { p.transform->SetLocalScale({2.f, -2.7f, 3.f}); },
         [](TweenService& s, Props& p) { return s.ScaleY(p.transform, 0.7f, 1.f); },
         [](Props& p) { return V(p.transform->GetLocalScale()); }, {2.f, -2.7f, 3.f, 0.f}, {2.f, -1.f, 3.f, 0.f},
         {2.f, 0.7f, 3.f, 0.f}},
        {"ScaleZ", [](Props& p) { p.transform->SetLocalScale({2.f, 3.f, 1.3f}); },
         [](TweenService& s, Props& p) { return s.ScaleZ(p.transform, 7.1f, 1.f); },
         [](Props& p) { return V(p.transform->GetLocalScale()); }, {2.f, 3.f, 1.3f, 0.f}, {2.f, 3.f, 4.2f, 0.f},
         {2.f, 3.f, 7.1f, 0.f}},
        {"LocalRotateFast", [](Props& p) { p.transform->SetLocalEulerAngles({0.f, 10.f, 0.f}); },
         [](TweenService& s, Props& p) { return s.LocalRotate(p.transform, {0.f, 50.f, 0.f}, 1.f); },
         [](Props& p) { return Q(p.transform->GetLocalRotation()); }, RotationOf({0.f, 10.f, 0.f}),
         RotationOf({0.f, 30.f, 0.f}), RotationOf({0.f, 50.f, 0.f})},
        {"LocalRotateBeyond360", [](Props& p) { p.transform->SetLocalEulerAngles({0.f, 10.f, 0.f}); },
         [](TweenService& s, Props& p) {
             return s.LocalRotate(p.transform, {0.f, 50.f, 0.f}, 1.f, RotateMode::FastBeyond360);
         },
         [](Props& p) { return Q(p.transform->GetLocalRotation()); }, RotationOf({0.f, 10.f, 0.f}),
         RotationOf({0.f, 30.f, 0.f}), RotationOf({0.f, 50.f, 0.f})},
        {"MaterialColor", [](Props& p) { p.material.SetColor(kStartColor); },
         [](TweenService& s, Props& p) { return s.ColorTo(&p.material, kEndColor, 1.f); },
         [](Props& p) { return V(p.material.GetColor()); }, sc, mc, ec},
        {"GraphicColor", [](Props& p) { p.graphic->SetColor(kStartColor); },
         [](TweenService& s, Props& p) { return s.ColorTo(p.graphic, kEndColor, 1.f); },
         [](Props& p) { return V(p.graphic->GetColor()); }, sc, mc, ec},
        {"Float", [](Props& p) { p.value = -2.7f; },
         [](TweenService& s, Props& p) { return s.Float(&p.value, 0.7f, 1.f); },
         [](Props& p) { return Vector4(p.value, 0.f, 0.f, 0.f); }, {-2.7f, 0, 0, 0}, {-1.f, 0, 0, 0},
         {0.7f, 0, 0, 0}},
        {"FloatSetter", [](Props& p) { p.viaSetter = -2.7f; },
         [](TweenService& s, Props& p) {
             return s.Float([&p] { return p.viaSetter; }, [&p](float v) { p.viaSetter = v; }, 0.7f, 1.f);
         },
         [](Props& p) { return Vector4(p.viaSetter, 0.f, 0.f, 0.f); }, {-2.7f, 0, 0, 0}, {-1.f, 0, 0, 0},
         {0.7f, 0, 0, 0}},
    };
}

void ExpectNear(const Vector4& actual, const Vector4& expected, float tolerance) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "component " << c;
}

}  // namespace

// ---- one tween ----

TEST_F(TweenFixture, EveryKindStartsFromWhatItFindsAtItsFirstUpdateAndEndsExactlyAtItsEnd) {
    for (const KindCase& k : KindCases()) {
        SCOPED_TRACE(k.name);
        Props p;
        GameObject* object = scene.CreateObject(k.name);
        p.transform = &object->GetTransform();
        p.graphic = object->AddComponent<Graphic>();
        TweenHandle h = k.make(tweens, p).SetEase(Ease::Linear);
        k.setStart(p);  // after creation: the tween must not have read anything yet
        Step(0.f);
        ExpectNear(k.read(p), k.start, 1e-6f);
        Step(0.5f);
        ExpectNear(k.read(p), k.mid, 2e-6f);
        Frames(30);  // 0.5 s more in steps that do not sum to it exactly
        const Vector4 end = k.read(p);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(end[c], k.end[c]) << "component " << c;
        EXPECT_FALSE(tweens.IsActive(h));
    }
    EXPECT_EQ(tweens.GetActiveCount(), 0);
}

TEST_F(TweenFixture, DefaultEaseIsQuadraticEaseOut) {
    float v = 0.f;
    tweens.Float(&v, 8.f, 1.f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(v, 8.f * 0.4375f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(v, 8.f * 0.75f);
}

TEST_F(TweenFixture, ADelayedTweenReadsItsStartWhenTheDelayEndsAndKeepsTheRestOfThatFrame) {
    float v = 0.f;
    tweens.Float(&v, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(v, 0.f);
    v = 2.f;
    Step(0.5f);  // the delay ends 0.25 s into this step
    EXPECT_FLOAT_EQ(v, 2.f + 8.f * 0.25f);
}

TEST_F(TweenFixture, ANoLengthTweenSetsItsEndAtItsFirstUpdate) {
    Transform* t = NewTransform();
    t->SetLocalScale({1.f, 1.f, 1.f});
    bool done = false;
    tweens.ScaleZ(t, 7.1f, 0.f).OnComplete([&] { done = true; });
    EXPECT_EQ(t->GetLocalScale().z, 1.f);
    Step(0.f);
    EXPECT_EQ(t->GetLocalScale().z, 7.1f);
    EXPECT_TRUE(done);
}

TEST_F(TweenFixture, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        int loops;
        float at;
        float expected;  // progress from start to end
    };
    const Case cases[] = {
        {LoopType::Restart, 2, 0.5f, 0.5f},  {LoopType::Restart, 2, 1.25f, 0.25f},
        {LoopType::Restart, 2, 2.5f, 1.f},   {LoopType::Yoyo, 2, 0.5f, 0.5f},
        {LoopType::Yoyo, 2, 1.25f, 0.75f},   {LoopType::Yoyo, 2, 2.5f, 0.f},
        {LoopType::Yoyo, 3, 2.25f, 0.25f},   {LoopType::Yoyo, 3, 3.5f, 1.f},
        {LoopType::Yoyo, -1, 11.75f, 0.25f}, {LoopType::Restart, -1, 10.75f, 0.75f},
    };
    for (const Case& c : cases) {
        for (float step : {c.at, 1.f / 16.f}) {  // one big step over the loop ends, and small ones
            SCOPED_TRACE(testing::Message() << (c.type == LoopType::Yoyo ? "yoyo " : "restart ") << c.loops
                                            << " loops at " << c.at << " in steps of " << step);
            TweenService service;
            float v = 0.f;
            int completed = 0;
            service.Float(&v, 0.7f, 1.f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completed;
            });
            v = -2.7f;
            for (float t = 0.f; t < c.at; t += step) service.Update(step, step);
            const float expected = c.expected == 0.f ? -2.7f : (c.expected == 1.f ? 0.7f : -2.7f + 3.4f * c.expected);
            if (c.expected == 0.f || c.expected == 1.f)
                EXPECT_EQ(v, expected);
            else
                EXPECT_NEAR(v, expected, 1e-5f);
            const bool finished = c.loops > 0 && c.at >= static_cast<float>(c.loops);
            EXPECT_EQ(completed, finished ? 1 : 0);
            EXPECT_EQ(service.GetActiveCount(), finished ? 0 : 1);
        }
    }
}

TEST_F(TweenFixture, ElasticEaseOutOvershootsOnTheWayAndEndsExactlyAtTheEnd) {
    float v = -2.7f;
    tweens.Float(&v, 0.7f, 1.f).SetEase(Ease::OutElastic);
    float highest = v;
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        highest = std::max(highest, v);
    }
    EXPECT_GT(highest, 0.7f + 0.3f);
    EXPECT_EQ(v, 0.7f);
    for (Ease e : {Ease::OutQuad, Ease::Linear, Ease::InQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBack,
                   Ease::OutElastic, Ease::InOutSine}) {
        EXPECT_EQ(EvaluateEase(e, 0.f), 0.f);
        EXPECT_EQ(EvaluateEase(e, 1.f), 1.f);
    }
}

// ---- killing ----

TEST_F(TweenFixture, KillStopsWhereItStandsUnlessAskedToComplete) {
    float a = 0.f, b = 0.f;
    TweenHandle ha = tweens.Float(&a, 1.f, 1.f).SetLoops(2, LoopType::Yoyo).OnComplete(Log("a"));
    TweenHandle hb = tweens.Float(&b, 1.f, 1.f).SetLoops(2, LoopType::Yoyo).OnComplete(Log("b"));
    Step(0.5f);
    const float frozen = a;
    tweens.Kill(ha);
    tweens.Kill(hb, true);
    EXPECT_FALSE(tweens.IsActive(ha));
    EXPECT_FALSE(tweens.IsActive(hb));
    EXPECT_EQ(b, 0.f);  // a completed yoyo of two loops ends back at its start
    Step(1.f);
    EXPECT_EQ(a, frozen);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    tweens.Kill(hb, true);  // a second kill is harmless
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenFixture, KillTargetKillsOnlyThatTargetsTweensAndSequencesHoldingOne) {
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    Material m;
    float tagged = 0.f;
    tweens.LocalMove(a, {1, 1, 1}, 1.f).OnComplete(Log("a move"));
    tweens.Scale(a, {2, 2, 2}, 1.f).OnComplete(Log("a scale"));
    tweens.Float(&tagged, 1.f, 1.f).SetTarget(a).OnComplete(Log("tagged"));
    tweens.Sequence().Append(tweens.LocalMoveY(b, 5.f, 1.f)).Join(tweens.ScaleX(a, 3.f, 1.f)).OnComplete(
        Log("mixed sequence"));
    tweens.LocalMove(b, {4, 4, 4}, 1.f).OnComplete(Log("b move"));
    tweens.ColorTo(&m, Color{0, 0, 0, 0}, 1.f).OnComplete(Log("material"));
    Step(0.5f);
    const Vector3 aPos = a->GetLocalPosition(), aScale = a->GetLocalScale();
    const float taggedBefore = tagged;
    tweens.KillTarget(a);
    Step(1.f);
    EXPECT_EQ(a->GetLocalPosition(), aPos);
    EXPECT_EQ(a->GetLocalScale(), aScale);
    EXPECT_EQ(tagged, taggedBefore);
    EXPECT_EQ(log, (std::vector<std::string>{"b move", "material"}));
    EXPECT_EQ(b->GetLocalPosition(), Vector3(4, 4, 4));
    EXPECT_EQ(m.GetColor(), (Color{0, 0, 0, 0}));
}

TEST_F(TweenFixture, KillAllStopsTweensSequencesAndDelayedCalls) {
    float v = 0.f;
    tweens.Float(&v, 1.f, 1.f).OnComplete(Log("tween"));
    tweens.Sequence().Append(tweens.Float(&v, 2.f, 1.f)).AppendCallback(Log("callback"));
    tweens.DelayedCall(0.f, Log("call"));
    Step(0.25f);
    log.clear();
    const float frozen = v;
    tweens.KillAll();
    EXPECT_EQ(tweens.GetActiveCount(), 0);
    Step(2.f);
    EXPECT_EQ(v, frozen);
    EXPECT_TRUE(log.empty());
}

// ---- delayed calls, unscaled time, reused slots ----

TEST_F(TweenFixture, DelayedCallFiresOnceInUnscaledTimeAndACancelledOneNever) {
    TweenHandle fires = tweens.DelayedCall(0.5f, Log("fires"));
    TweenHandle cancelled = tweens.DelayedCall(0.5f, Log("cancelled"));
    tweens.Kill(cancelled);
    tweens.Update(10.f, 0.25f);  // scaled time does not count
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tweens.IsActive(fires));
    tweens.Update(0.f, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"fires"}));
    EXPECT_FALSE(tweens.IsActive(fires));
    tweens.Update(1.f, 1.f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenFixture, DelayedCallsFireInTheFrameTheirTimeIsReachedAtSixtyFramesASecond) {
    tweens.DelayedCall(0.5f, Log("half"));
    tweens.DelayedCall(1.f, Log("one"));
    Frames(29);
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"half"}));
    Frames(29);
    EXPECT_EQ(log.size(), 1u);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"half", "one"}));
}

TEST_F(TweenFixture, ZeroSecondDelayedCallFiresAtTheNextUpdateEvenWithNoTimePassing) {
    tweens.DelayedCall(0.f, Log("now"));
    EXPECT_TRUE(log.empty());
    tweens.Update(0.f, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
}

TEST_F(TweenFixture, UnscaledTweenCountsUnscaledTime) {
    float scaled = 0.f, unscaled = 0.f;
    tweens.Float(&scaled, 1.f, 1.f).SetEase(Ease::Linear);
    tweens.Float(&unscaled, 1.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
    tweens.Update(0.f, 0.5f);
    EXPECT_EQ(scaled, 0.f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(TweenFixture, AStaleHandleIsHarmlessAfterItsSlotIsReused) {
    float a = 0.f, b = 0.f;
    TweenHandle old = tweens.Float(&a, 1.f, 0.1f);
    Step(0.2f);
    ASSERT_FALSE(tweens.IsActive(old));
    TweenHandle reused = tweens.Float(&b, 1.f, 1.f).SetEase(Ease::Linear);
    ASSERT_EQ(reused.Index, old.Index);  // the point of the test: same slot
    EXPECT_NE(reused, old);
    tweens.Kill(old);
    tweens.SetEase(old, Ease::InQuad);
    tweens.OnComplete(old, Log("stale"));
    tweens.Kill(TweenHandle{});
    EXPECT_FALSE(tweens.IsActive(TweenHandle{}));
    EXPECT_TRUE(tweens.IsActive(reused));
    Step(0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Step(0.5f);
    EXPECT_TRUE(log.empty());
}

// ---- sequences ----

TEST_F(TweenFixture, SequenceAppendsOneAfterAnotherJoinsWithThePreviousAndRunsCallbacksInOrder) {
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    Transform* c = NewTransform("c");
    tweens.Sequence()
        .Append(tweens.LocalMoveY(a, 1.f, 1.f).SetEase(Ease::Linear).OnComplete(Log("a")))
        .Join(tweens.LocalMoveY(b, 1.f, 0.5f).SetEase(Ease::Linear).OnComplete(Log("b")))
        .Append(tweens.LocalMoveY(c, 1.f, 1.f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback(Log("callback"))
        .OnComplete(Log("sequence"));
    auto y = [](Transform* t) { return t->GetLocalPosition().y; };
    Step(0.25f);
    EXPECT_FLOAT_EQ(y(a), 0.25f);
    EXPECT_FLOAT_EQ(y(b), 0.5f);
    EXPECT_EQ(y(c), 0.f);
    c->SetLocalPosition({0.f, -1.f, 0.f});  // before c's turn: c must start from here
    Step(0.5f);
    EXPECT_FLOAT_EQ(y(a), 0.75f);
    EXPECT_EQ(y(b), 1.f);
    EXPECT_EQ(y(c), -1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    Step(0.5f);
    EXPECT_EQ(y(a), 1.f);
    EXPECT_FLOAT_EQ(y(c), -0.5f);
    Step(0.75f);
    EXPECT_EQ(y(c), 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    Step(0.25f);  // inside the interval
    EXPECT_EQ(log.size(), 2u);
    Step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "callback", "sequence"}));
    EXPECT_EQ(tweens.GetActiveCount(), 0);
}

TEST_F(TweenFixture, SequenceInsertPlacesATweenAtATime) {
    float early = 0.f, late = 0.f;
    tweens.Sequence()
        .Append(tweens.Float(&early, 1.f, 1.f).SetEase(Ease::Linear))
        .Insert(0.5f, tweens.Float(&late, 1.f, 1.f).SetEase(Ease::Linear));
    Step(0.75f);
    EXPECT_FLOAT_EQ(early, 0.75f);
    EXPECT_FLOAT_EQ(late, 0.25f);
    Step(0.75f);
    EXPECT_EQ(late, 1.f);
}

TEST_F(TweenFixture, YoyoSequenceOfTwoLoopsGoesOutAndComesBackExactlyToTheStart) {
    Transform* t = NewTransform();
    t->SetLocalPosition(kStart3);
    t->SetLocalScale({1.3f, 1.3f, 1.3f});
    tweens.Sequence()
        .Append(tweens.LocalMove(t, kStart3 + Vector3(0.f, 1.f, 0.f), 0.5f).SetEase(Ease::Linear))
        .Join(tweens.Scale(t, Vector3(1.3f * 1.2f), 0.5f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(Log("done"));
    Step(0.25f);
    EXPECT_NEAR(t->GetLocalPosition().y, 3.8f, 1e-5f);
    Step(0.5f);  // a quarter of the way back
    EXPECT_NEAR(t->GetLocalPosition().y, 3.8f, 1e-5f);
    EXPECT_NEAR(t->GetLocalScale().x, 1.3f * 1.1f, 1e-5f);
    Frames(20);
    EXPECT_EQ(t->GetLocalPosition(), kStart3);
    EXPECT_EQ(t->GetLocalScale(), Vector3(1.3f));
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

TEST_F(TweenFixture, EndlessRestartSequenceJumpsBackToTheStartsItReadOnce) {
    Transform* icon = NewTransform();
    icon->SetPosition({0.f, 0.f, 0.f});
    float later = 0.f;
    TweenHandle seq = tweens.Sequence()
                          .Append(tweens.Move(icon, {4.f, 0.f, 0.f}, 1.f))
                          .Append(tweens.Float(&later, 1.f, 1.f))
                          .SetLoops(-1);
    Step(1.5f);
    EXPECT_EQ(icon->GetPosition().x, 4.f);
    EXPECT_FLOAT_EQ(later, 0.75f);
    Step(0.75f);  // a quarter into the second loop: the later tween waits back at its start
    EXPECT_FLOAT_EQ(icon->GetPosition().x, 4.f * 0.4375f);
    EXPECT_EQ(later, 0.f);
    for (int i = 0; i < 10; ++i) Step(2.f);
    EXPECT_FLOAT_EQ(icon->GetPosition().x, 4.f * 0.4375f);
    EXPECT_TRUE(tweens.IsActive(seq));
}

// Sequences whose tweens all run side by side on objects of their own are driven by a shorter
// path than the rest; a per-update callback on the sequence sends its copy down the general one.
// Both must show the same values in every frame, through loop ends, turns and long frames: a
// sequence of mixed tweens, a pair of wings turning together, and sequences of one tween.
TEST_F(TweenFixture, SideBySideSequencesShowWhatTheGeneralPathShowsInEveryFrame) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
    };
    const Case cases[] = {
        {"endless yoyo", -1, LoopType::Yoyo, Ease::Linear},
        {"endless restart", -1, LoopType::Restart, Ease::OutQuad},
        {"three yoyo loops", 3, LoopType::Yoyo, Ease::OutElastic},
        {"four restarts", 4, LoopType::Restart, Ease::InOutSine},
    };
    // Mostly frames, with a standstill, odd steps and steps longer than a loop.
    std::vector<float> steps(200, kFrame);
    steps[7] = 0.f;
    steps[40] = 0.037f;
    steps[90] = 0.9f;
    steps[91] = 0.25f;
    steps[150] = 0.61f;
    // Halfway, the body's tween gets another ease in both copies.
    constexpr size_t kNewEase = 120;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        struct Copy {
            Transform* wing;
            Transform* body;
            Transform* wings[2];
            float value = -0.4f;
            float alone = 3.f;
            TweenHandle sequence, bob, grow;
        } copies[2];
        int updates = 0;
        for (int c = 0; c < 2; ++c) {
            Copy& copy = copies[c];
            copy.wing = NewTransform("wing");
            copy.wing->SetLocalEulerAngles({90.f, -30.f, 0.f});
            copy.body = NewTransform("body");
            copy.body->SetLocalPosition({0.5f, 0.1f, 2.f});
            copy.bob = tweens.LocalMoveY(copy.body, 0.04f, 0.25f).SetEase(Ease::OutBack);
            TweenRef seq = tweens.Sequence()
                               .Append(tweens.LocalRotate(copy.wing, {90.f, 30.f, 0.f}, 0.25f))
                               .Join(copy.bob)
                               .Join(tweens.Float(&copy.value, 2.f, 0.25f).SetEase(Ease::InOutSine))
                               .SetLoops(k.loops, k.type)
                               .SetEase(k.ease)
                               .OnComplete(Log(c == 0 ? "short" : "general"));
            if (c == 1) seq.OnUpdate([&updates] { ++updates; });
            copy.sequence = seq;
            for (int w = 0; w < 2; ++w) {
                copy.wings[w] = NewTransform("pair");
                copy.wings[w]->SetLocalEulerAngles({90.f, w ? 30.f : -30.f, 0.f});
            }
            copy.grow = tweens.ScaleY(copy.body, 1.5f, 0.25f).SetEase(Ease::OutBack);
            TweenRef sequences[] = {
                tweens.Sequence()
                    .Append(tweens.LocalRotate(copy.wings[0], {90.f, 30.f, 0.f}, 0.25f))
                    .Join(tweens.LocalRotate(copy.wings[1], {90.f, -30.f, 0.f}, 0.25f)),
                tweens.Sequence().Append(copy.grow),
                tweens.Sequence().Append(tweens.Float(&copy.alone, -1.f, 0.25f).SetEase(Ease::Linear)),
            };
            for (TweenRef& more : sequences) {
                more.SetLoops(k.loops, k.type).SetEase(k.ease);
                if (c == 1) more.OnUpdate([] {});
            }
        }
        for (size_t f = 0; f < steps.size(); ++f) {
            if (f == kNewEase)
                for (Copy& copy : copies) {
                    tweens.SetEase(copy.bob, Ease::OutCubic);
                    tweens.SetEase(copy.grow, Ease::InQuad);
                }
            Step(steps[f]);
            SCOPED_TRACE(f);
            ASSERT_EQ(Q(copies[0].wing->GetLocalRotation()), Q(copies[1].wing->GetLocalRotation()));
            ASSERT_EQ(copies[0].body->GetLocalPosition(), copies[1].body->GetLocalPosition());
            ASSERT_EQ(copies[0].value, copies[1].value);
            for (int w = 0; w < 2; ++w)
                ASSERT_EQ(Q(copies[0].wings[w]->GetLocalRotation()), Q(copies[1].wings[w]->GetLocalRotation()));
            ASSERT_EQ(copies[0].body->GetLocalScale(), copies[1].body->GetLocalScale());
            ASSERT_EQ(copies[0].alone, copies[1].alone);
            ASSERT_EQ(tweens.IsActive(copies[0].sequence), tweens.IsActive(copies[1].sequence));
        }
        EXPECT_GT(updates, 0);
        EXPECT_EQ(log, k.loops < 0 ? std::vector<std::string>{} : (std::vector<std::string>{"short", "general"}));
        log.clear();
        tweens.KillAll();
    }
}

// A sequence on the fast path keeps its clock and its settings apart from the general one's;
// whatever reads or changes them mid-loop (a completing kill, a switch to the unscaled clock, a
// new ease or loop count, a loop's end) finds them where the general path would have them.
TEST_F(TweenFixture, ASideBySideSequenceChangedOrKilledMidLoopActsAsTheGeneralPath) {
    struct Copy {
        Transform* left;
        Transform* right;
        TweenHandle sequence;
        int completions = 0;
    } copies[2];
    for (int c = 0; c < 2; ++c) {
        Copy& copy = copies[c];
        copy.left = NewTransform("left");
        copy.right = NewTransform("right");
        copy.left->SetLocalEulerAngles({90.f, -30.f, 0.f});
        copy.right->SetLocalEulerAngles({90.f, 30.f, 0.f});
        TweenRef seq = tweens.Sequence()
                           .Append(tweens.LocalRotate(copy.left, {90.f, 30.f, 0.f}, 0.25f))
                           .Join(tweens.LocalRotate(copy.right, {90.f, -30.f, 0.f}, 0.25f))
                           .SetLoops(-1, LoopType::Yoyo)
                           .OnComplete([&copy] { ++copy.completions; });
        if (c == 1) seq.OnUpdate([] {});  // keeps this copy on the general path
        copy.sequence = seq;
    }
    auto same = [&] {
        ASSERT_EQ(Q(copies[0].left->GetLocalRotation()), Q(copies[1].left->GetLocalRotation()));
        ASSERT_EQ(Q(copies[0].right->GetLocalRotation()), Q(copies[1].right->GetLocalRotation()));
    };
    for (int f = 0; f < 40; ++f) {  // past a loop's end both ways
        Frames(1);
        same();
    }
    for (Copy& copy : copies) tweens.SetUpdate(copy.sequence, true);
    for (int f = 0; f < 40; ++f) {
        tweens.Update(0.f, 1.3f * kFrame);  // only the unscaled clock runs
        same();
    }
    for (int f = 0; f < 20; ++f) {  // one more loop's end on the fast path's own clock
        Frames(1);
        same();
    }
    // A new ease and then three restarting loops, set two frames into a loop (that loop counts as
    // the first): the third would end 43 frames on; the kill comes in the second.
    for (Copy& copy : copies) tweens.SetEase(copy.sequence, Ease::InOutSine);
    for (int f = 0; f < 10; ++f) {
        Frames(1);
        same();
    }
    for (Copy& copy : copies) tweens.SetLoops(copy.sequence, 3, LoopType::Restart);
    for (int f = 0; f < 20; ++f) {
        Frames(1);
        same();
    }
    for (Copy& copy : copies) tweens.Kill(copy.sequence, true);
    same();
    for (const Copy& copy : copies) {
        EXPECT_EQ(copy.completions, 1);
        EXPECT_FALSE(tweens.IsActive(copy.sequence));
    }
}

// Many side-by-side sequences of a few shared shapes (wings between the same two rotations) and
// of more shapes than are held at once (bobs to heights of their own), killed and made again, and
// given new eases in both orders, so that their clocks' records are freed and taken by others
// while the pass closes up around them: every frame, each shows what its copy on the general path
// shows.
TEST_F(TweenFixture, ManySideBySideSequencesComingAndGoingShowWhatTheGeneralPathShows) {
    constexpr int kBees = 90;
    struct Bee {
        Transform* wings[2][2];  // [copy][wing]
        Transform* body[2];
        TweenHandle sequence[2][2];  // [copy][the wings' or the body's]
        TweenHandle bob[2];
    } bees[kBees];
    auto make = [&](int b) {
        Bee& bee = bees[b];
        for (int c = 0; c < 2; ++c) {
            for (int w = 0; w < 2; ++w) bee.wings[c][w]->SetLocalEulerAngles({90.f, w ? 30.f : -30.f, 0.f});
            bee.body[c]->SetLocalPosition({0.f, 0.1f, 0.f});
            TweenRef wings = tweens.Sequence()
                                 .Append(tweens.LocalRotate(bee.wings[c][0], {90.f, 30.f, 0.f}, 0.25f))
                                 .Join(tweens.LocalRotate(bee.wings[c][1], {90.f, -30.f, 0.f}, 0.25f))
                                 .SetLoops(-1, LoopType::Yoyo);
            bee.bob[c] = tweens.LocalMoveY(bee.body[c], 0.2f + 0.01f * static_cast<float>(b), 0.4f);
            TweenRef body = tweens.Sequence().Append(bee.bob[c]).SetLoops(b % 3 ? -1 : 5, LoopType::Yoyo);
            if (c == 1) {  // keeps this copy on the general path
                wings.OnUpdate([] {});
                body.OnUpdate([] {});
            }
            bee.sequence[c][0] = wings;
            bee.sequence[c][1] = body;
        }
    };
    for (int b = 0; b < kBees; ++b) {
        for (int c = 0; c < 2; ++c) {
            for (int w = 0; w < 2; ++w) bees[b].wings[c][w] = NewTransform("wing");
            bees[b].body[c] = NewTransform("body");
        }
        make(b);
    }
    uint32_t random = 12345u;
    auto next = [&random](int n) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int>((random >> 8) % static_cast<uint32_t>(n));
    };
    for (int f = 0; f < 300; ++f) {
        for (int change = 0; change < 4; ++change) {
            Bee& bee = bees[next(kBees)];
            switch (next(3)) {
                case 0:  // killed and made again
                    for (int c = 0; c < 2; ++c)
                        for (TweenHandle h : bee.sequence[c]) tweens.Kill(h);
                    make(static_cast<int>(&bee - bees));
                    break;
                case 1: {  // a new ease for the bob, the copies in either order
                    const int first = next(2);
                    for (int c : {first, 1 - first}) tweens.SetEase(bee.bob[c], Ease::OutCubic);
                    break;
                }
                default: break;
            }
        }
        Frames(1);
        SCOPED_TRACE(f);
        for (const Bee& bee : bees) {
            for (int w = 0; w < 2; ++w)
                ASSERT_EQ(Q(bee.wings[0][w]->GetLocalRotation()), Q(bee.wings[1][w]->GetLocalRotation()));
            ASSERT_EQ(bee.body[0]->GetLocalPosition(), bee.body[1]->GetLocalPosition());
            ASSERT_EQ(tweens.IsActive(bee.sequence[0][1]), tweens.IsActive(bee.sequence[1][1]));
        }
    }
}

TEST_F(TweenFixture, CallbacksGivenToTheTweensOfARunningSequenceRun) {
    Transform* left = NewTransform();
    Transform* right = NewTransform();
    TweenHandle flapLeft = tweens.LocalRotate(left, {0.f, 30.f, 0.f}, 0.25f);
    TweenHandle flapRight = tweens.LocalRotate(right, {0.f, -30.f, 0.f}, 0.25f);
    tweens.Sequence().Append(flapLeft).SetLoops(-1, LoopType::Yoyo);
    tweens.Sequence().Append(flapRight).SetLoops(-1, LoopType::Yoyo);
    Frames(27);  // out and most of the way back
    tweens.OnComplete(flapLeft, Log("out"));
    int updates = 0;
    tweens.OnUpdate(flapRight, [&updates] { ++updates; });
    Frames(60);  // two more ends on the way out, at 0.75 s and 1.25 s
    EXPECT_EQ(log, (std::vector<std::string>{"out", "out"}));
    // Once a frame, and once more at each of the four loop ends, where the end is shown first.
    EXPECT_EQ(updates, 64);
}

TEST_F(TweenFixture, ATweenWithLoopsInASequencePlaysThemAllInItsPlace) {
    float v = 0.f;
    tweens.Sequence()
        .AppendInterval(1.f)
        .Append(tweens.Float(&v, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo))
        .OnComplete(Log("done"));
    Step(1.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(v, 0.75f);
    Step(0.75f);
    EXPECT_EQ(v, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

TEST_F(TweenFixture, SequenceEaseEasesTheSequenceTimeAndElasticStillEndsExactly) {
    float v = 0.f;
    tweens.Sequence().Append(tweens.Float(&v, 1.f, 1.f).SetEase(Ease::Linear)).SetEase(Ease::InQuad);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);

    Transform* model = NewTransform();
    model->SetLocalScale({0.f, 0.f, 0.f});
    tweens.Sequence().Append(tweens.Scale(model, {1.f, 1.f, 1.f}, 0.3f)).SetEase(Ease::OutElastic);
    Frames(19);
    EXPECT_EQ(model->GetLocalScale(), Vector3(1.f));
}

TEST_F(TweenFixture, KillingASequenceOrOneOfItsTweensKillsTheWholeSequence) {
    float a = 0.f, b = 0.f;
    TweenHandle first = tweens.Float(&a, 1.f, 1.f);
    TweenHandle second = tweens.Float(&b, 1.f, 1.f);
    TweenHandle seq = tweens.Sequence().Append(first).Join(second).OnComplete(Log("seq"));
    Step(0.5f);
    EXPECT_TRUE(tweens.IsActive(first));
    tweens.Kill(second);
    EXPECT_FALSE(tweens.IsActive(seq));
    EXPECT_FALSE(tweens.IsActive(first));
    const float frozenA = a, frozenB = b;
    Step(1.f);
    EXPECT_EQ(a, frozenA);
    EXPECT_EQ(b, frozenB);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tweens.GetActiveCount(), 0);
}

// ---- game code during the update ----

TEST_F(TweenFixture, CallbacksMayCreateAndKillTweensDuringUpdate) {
    float a = 0.f, b = 0.f, c = 0.f, made = 0.f, stillborn = 0.f;
    std::vector<float> many(3000, 0.f);
    TweenHandle hc;
    TweenHandle hMade;
    tweens.Float(&a, 1.f, 0.5f).OnComplete([&] {
        hMade = tweens.Float(&made, 1.f, 1.f).SetEase(Ease::Linear);
        tweens.Kill(tweens.Float(&stillborn, 1.f, 1.f));  // made and killed before it ever ran
        tweens.Kill(hc);  // later in this very pass
        for (float& m : many) tweens.Float(&m, 1.f, 1.f);  // the storage grows under the pass
    });
    hc = tweens.Float(&c, 1.f, 1.f).OnComplete(Log("c"));
    tweens.Float(&b, 1.f, 1.f).SetEase(Ease::Linear);
    Step(0.25f);
    const float cBefore = c;
    Step(0.25f);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(c, cBefore);        // killed before its turn: not moved
    EXPECT_FLOAT_EQ(b, 0.5f);     // after the killed one: not skipped
    EXPECT_EQ(made, 0.f);         // made in this Update: not advanced in it
    EXPECT_TRUE(tweens.IsActive(hMade));
    Step(0.25f);
    EXPECT_FLOAT_EQ(made, 0.25f);
    EXPECT_GT(many.back(), 0.f);
    EXPECT_EQ(c, cBefore);
    Step(1.f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stillborn, 0.f);
    EXPECT_EQ(tweens.GetActiveCount(), 0);
}

TEST_F(TweenFixture, TweensMadeAndKilledBetweenUpdatesNeverRun) {
    float v = 0.f;
    tweens.Kill(tweens.Float(&v, 1.f, 1.f));
    TweenHandle reborn = tweens.Float(&v, 1.f, 1.f).SetEase(Ease::Linear);
    tweens.KillAll();
    TweenHandle again = tweens.Float(&v, 2.f, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_FALSE(tweens.IsActive(reborn));
    EXPECT_FLOAT_EQ(v, 1.f);  // only the last one runs
    EXPECT_EQ(tweens.GetActiveCount(), 1);
    EXPECT_TRUE(tweens.IsActive(again));
}

TEST_F(TweenFixture, ACallbackMayKillItsOwnTweenOrTargetMidway) {
    Transform* t = NewTransform();
    int updates = 0;
    TweenHandle self;
    self = tweens.LocalMoveY(t, 1.f, 1.f).OnUpdate([&] {
        if (++updates == 2) tweens.KillTarget(t);
    }).OnComplete(Log("self"));
    float v = 0.f;
    TweenHandle seq;
    seq = tweens.Sequence()
              .AppendCallback([&] { tweens.Kill(seq); })
              .Append(tweens.Float(&v, 1.f, 1.f))
              .OnComplete(Log("seq"));
    float w = 0.f;
    TweenHandle atEnd;
    atEnd = tweens.Float(&w, 1.f, 0.1f).OnUpdate([&] {
        if (w == 1.f) tweens.Kill(atEnd);  // in the update that reaches the end: no completion
    }).OnComplete(Log("at end"));
    Frames(10);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(w, 1.f);
    EXPECT_FALSE(tweens.IsActive(self));
    EXPECT_FALSE(tweens.IsActive(seq));
    EXPECT_EQ(v, 0.f);
    EXPECT_TRUE(log.empty());
}

// ---- rotation modes and completion order ----

TEST_F(TweenFixture, LocalRotationCountsThroughPast360OrTakesTheShortWay) {
    Transform* spin = NewTransform("spin");
    Transform* turn = NewTransform("turn");
    Transform* full = NewTransform("full");
    tweens.LocalRotate(spin, {720.f, 0.f, 0.f}, 1.f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    tweens.LocalRotate(turn, {0.f, 270.f, 0.f}, 1.f).SetEase(Ease::Linear);
    tweens.LocalRotate(full, {360.f, 0.f, 0.f}, 1.f).SetEase(Ease::Linear);
    auto same = [](const Quaternion& q, const Vector3& euler) {
        return std::abs(glm::dot(q, glm::normalize(Euler(euler)))) > 1.f - 1e-5f;
    };
    Step(0.25f);
    EXPECT_TRUE(same(spin->GetLocalRotation(), {180.f, 0.f, 0.f}));
    Step(0.25f);
    EXPECT_TRUE(same(spin->GetLocalRotation(), {0.f, 0.f, 0.f}));
    EXPECT_TRUE(same(turn->GetLocalRotation(), {0.f, -45.f, 0.f}));  // 270 is -90 the short way
    EXPECT_TRUE(same(full->GetLocalRotation(), {0.f, 0.f, 0.f}));   // 360 is no turn at all
    Step(0.125f);
    EXPECT_TRUE(same(spin->GetLocalRotation(), {450.f, 0.f, 0.f}));
}

// A turn of the short way is set without normalising it: it is of unit length to within the
// rounding of its weights, alone or in a sequence, and turn after turn started where the last
// was cut off.
TEST_F(TweenFixture, TurnsCutOffAndStartedAgainStayOfUnitLength) {
    Transform* alone = NewTransform("alone");
    Transform* left = NewTransform("left");
    Transform* right = NewTransform("right");
    auto length = [](const Quaternion& q) {
        return std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                         static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
    };
    double worst = 0.0;
    for (int turn = 0; turn < 300; ++turn) {
        const float y = static_cast<float>((turn * 37) % 160) - 80.f;
        const Vector3 end(static_cast<float>((turn * 53) % 90), y, static_cast<float>((turn * 29) % 45));
        TweenHandle t = tweens.LocalRotate(alone, end, 0.5f).SetEase(Ease::OutElastic);
        TweenHandle s = tweens.Sequence()
                            .Append(tweens.LocalRotate(left, end, 0.5f))
                            .Join(tweens.LocalRotate(right, {end.x, -end.y, end.z}, 0.5f))
                            .SetLoops(-1, LoopType::Yoyo);
        Frames(1 + turn % 5);  // cut off early, where the turn is still mostly its start
        for (const Transform* object : {alone, left, right})
            worst = std::max(worst, std::abs(length(object->GetLocalRotation()) - 1.0));
        tweens.Kill(t);
        tweens.Kill(s);
    }
    EXPECT_LT(worst, 4e-7);
}

TEST_F(TweenFixture, CompletionsInOneUpdateRunInCreationOrderWhateverSlotsTheyReuse) {
    float scratch[5] = {};
    TweenHandle hs[5];
    for (int i = 0; i < 5; ++i) hs[i] = tweens.Float(&scratch[i], 1.f, 5.f);
    tweens.Kill(hs[1]);
    tweens.Kill(hs[3]);
    Step(0.f);  // frees the two slots for reuse
    float v[3] = {};
    TweenHandle a = tweens.Float(&v[0], 1.f, 0.5f).OnComplete(Log("a"));
    tweens.Float(&v[1], 1.f, 0.5f).OnComplete(Log("b"));
    tweens.DelayedCall(0.5f, Log("call 1"));
    tweens.Float(&v[2], 1.f, 0.5f).OnComplete(Log("c"));
    tweens.DelayedCall(0.5f, Log("call 2"));
    ASSERT_TRUE(a.Index == hs[1].Index || a.Index == hs[3].Index);
    Step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "call 1", "c", "call 2"}));
}
