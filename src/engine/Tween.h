#pragma once
// The tween service: eased changes of transforms, colours and floats over time, sequences of them,
// and delayed calls. The engine's frame loop calls `Update` once per frame, after the timed routines.
//
// Rules every caller can rely on:
// - A tween reads its start value when it starts (its first update, after its delay) and aims at
//   the end value given at creation. Tweens on the same property run side by side unless killed;
//   the one updated last in a frame wins.
// - A tween, sequence or delayed call created during a frame starts on the next `Update`; one made
//   inside a tween callback does not advance in the `Update` that made it.
// - Callbacks may create and kill tweens freely, their own included. A killed tween stops where it
//   stands: no OnComplete, values untouched. Completions in one `Update` run in creation order.
// - A tween placed in a sequence is driven by the sequence and lives and dies with it: killing it,
//   or its target, kills the whole sequence. Set its delay and loops before placing it.
// - Callbacks placed in a sequence, and completions of its tweens, run when the sequence's time
//   passes them going forward, not in the backward half of a yoyo.
// - Delayed calls count unscaled time. Tweens count scaled time unless `SetUpdate(true)`. A time
//   within 0.1 ms of an end counts as reaching it, so frame times summed in floats end a 0.5 s
//   call at 60 frames a second in frame 30, not 31.
// - Handles are generational: a handle to a finished or killed tween stays harmless after its slot
//   is reused. Storage is pooled, so steady play allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/InplaceFunction.h"
#include "engine/Math.h"

namespace engine {

class Graphic;
class Material;
class Transform;
class TweenService;

// OutQuad is the default of every tween; sequences default to Linear.
enum class Ease : uint8_t { OutQuad, Linear, InQuad, InOutQuad, OutCubic, OutBack, OutElastic, InOutSine };

enum class LoopType : uint8_t {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every other loop runs back to the start value
};

enum class RotateMode : uint8_t {
    Fast,           // the shortest way to the end rotation
    FastBeyond360,  // Euler angles counted through, so 0 to 720 about x spins twice
};

// The eased progress for a linear progress `t` in [0, 1]; exactly 0 at 0 and exactly 1 at 1.
float EvaluateEase(Ease ease, float t);

struct TweenHandle {
    uint32_t Index = 0;
    uint32_t Generation = 0;  // zero: no tween

    bool IsNone() const { return Generation == 0; }
    explicit operator bool() const { return Generation != 0; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

using TweenCallback = InplaceFunction<void()>;
using FloatGetter = InplaceFunction<float()>;
using FloatSetter = InplaceFunction<void(float)>;

// A handle with chainable setters, for building a tween in one statement. Setters on a handle
// whose tween is gone do nothing.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(TweenService* service, TweenHandle handle) : _service(service), _handle(handle) {}

    TweenHandle GetHandle() const { return _handle; }
    TweenService* GetService() const { return _service; }
    operator TweenHandle() const { return _handle; }
    bool IsActive() const;
    void Kill(bool complete = false) const;

    TweenRef SetEase(Ease ease) const;
    TweenRef SetDelay(float seconds) const;
    // `loops` counts whole runs: 2 plays twice, -1 never stops.
    TweenRef SetLoops(int loops, LoopType type = LoopType::Restart) const;
    TweenRef OnComplete(TweenCallback callback) const;
    // Runs after every change of the tween's values.
    TweenRef OnUpdate(TweenCallback callback) const;
    // True: counts unscaled time.
    TweenRef SetUpdate(bool unscaled) const;
    // The key `KillTarget` finds this tween by; by default the object it animates.
    TweenRef SetTarget(void* target) const;

    // Sequences only.
    TweenRef Append(TweenHandle tween) const;
    // Starts with the tween placed before it.
    TweenRef Join(TweenHandle tween) const;
    TweenRef Insert(float atTime, TweenHandle tween) const;
    TweenRef AppendInterval(float seconds) const;
    TweenRef AppendCallback(TweenCallback callback) const;

private:
    TweenService* _service = nullptr;
    TweenHandle _handle;
};

class TweenService {
public:
    TweenService();
    ~TweenService();
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    TweenRef Move(Transform* transform, const Vector3& end, float duration);
    TweenRef LocalMove(Transform* transform, const Vector3& end, float duration);
    TweenRef LocalMoveY(Transform* transform, float end, float duration);
    // `endEuler` in degrees, as local Euler angles.
    TweenRef LocalRotate(Transform* transform, const Vector3& endEuler, float duration,
                         RotateMode mode = RotateMode::Fast);
    // Local scale.
    TweenRef Scale(Transform* transform, const Vector3& end, float duration);
    TweenRef ScaleX(Transform* transform, float end, float duration);
    TweenRef ScaleY(Transform* transform, float end, float duration);
    TweenRef ScaleZ(Transform* transform, float end, float duration);
    TweenRef ColorTo(Material* material, const Color& end, float duration);
    TweenRef ColorTo(Graphic* graphic, const Color& end, float duration);
    TweenRef Float(float* value, float end, float duration);
    // Has no kill target unless one is set.
    TweenRef Float(FloatGetter getter, FloatSetter setter, float end, float duration);

    // An empty sequence; fill it before the next Update. Its ease (Linear unless set) eases the
    // sequence's own time; an ease that overshoots (elastic, back) is clipped at the sequence's
    // ends, as each tween in it stops at its own end.
    TweenRef Sequence();

    // Runs `call` once, `seconds` of unscaled time from the next Update; 0 runs it at the next.
    TweenHandle DelayedCall(float seconds, TweenCallback call);

    bool IsActive(TweenHandle handle) const;
    // Stops a tween, sequence or delayed call. With `complete` it first jumps to its end, setting
    // the end values and running its OnComplete.
    void Kill(TweenHandle handle, bool complete = false);
    // Kills, without completing, every tween animating or tagged with `target` and every sequence
    // holding one. Delayed calls have no target. Looks through all tweens: call it for an object,
    // not per frame.
    void KillTarget(void* target);
    // Kills everything without completing (scene reload).
    void KillAll();

    void Update(float scaledDelta, float unscaledDelta);

    // Tweens, sequences, tweens placed in sequences and delayed calls that have not ended.
    int GetActiveCount() const;

    void SetEase(TweenHandle handle, Ease ease);
    void SetDelay(TweenHandle handle, float seconds);
    void SetLoops(TweenHandle handle, int loops, LoopType type = LoopType::Restart);
    void OnComplete(TweenHandle handle, TweenCallback callback);
    void OnUpdate(TweenHandle handle, TweenCallback callback);
    void SetUpdate(TweenHandle handle, bool unscaled);
    void SetTarget(TweenHandle handle, void* target);

    void Append(TweenHandle sequence, TweenHandle tween);
    void Join(TweenHandle sequence, TweenHandle tween);
    void Insert(TweenHandle sequence, float atTime, TweenHandle tween);
    void AppendInterval(TweenHandle sequence, float seconds);
    void AppendCallback(TweenHandle sequence, TweenCallback callback);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// The tweens, sequences and delayed calls one owner started, killed together when the owner goes
// (a component's OnDestroy): a tween or call left running would write into, or call, freed memory.
// An ended one makes room for the next, so the list grows only to the most that ran at once and
// steady play allocates nothing.
class TweenGroup {
public:
    TweenGroup() = default;
    TweenGroup(const TweenGroup&) = delete;
    TweenGroup& operator=(const TweenGroup&) = delete;

    // Keeps the tween and hands it back for chaining: `_tweens.Add(tweens.Scale(...)).SetEase(...)`.
    TweenRef Add(TweenRef tween);
    TweenHandle Add(TweenService& service, TweenHandle handle);
    // Kills, without completing, every kept tween that has not ended.
    void KillAll();

private:
    TweenService* _service = nullptr;
    std::vector<TweenHandle> _handles;
};

}  // namespace engine
