// The tween service behind Tween.h. In this file, in order:
// - a slot's kinds, flags and eases, the blocks its callbacks live in, and its cold fields (`Info`)
// - `Columns`, `Track`, `SequenceLine`, `PairTrack` and `ApplyValues`: each kind's value at an
//   eased progress, for every path, and the lines a fast sequence and its tweens are stepped over
// - `SharedShape` and `DenseClock`: what equal fast sequences share, and the clock records the pass
//   steps them from
// - the pass's loops that run no game code: plain tweens (`RunPlainTweens`) and side-by-side
//   sequences, on records (`RunDenseSequences`) or on their lines (`RunFastSequences`): a batch's
//   clocks stepped, their arcs' sines worked out in vector lanes, then their tweens' values set
// - `TweenService::Impl`, in its own sections: slots (allocated, found, freed), values (the start
//   and end of each kind), time (the update pass, loops, sequences by the fast path or the general
//   one, a fast sequence's line loaded and saved, put on a record and taken off), building (a
//   tween placed in a sequence)
// - `TweenService`: the public calls, each a few lines over `Impl`
// - `TweenRef` and `TweenGroup`: the chaining handle, and the group a component kills as it goes

#include "engine/Tween.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace engine {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// An endless loop that falls this many cycles behind in one Update skips the rest.
constexpr int kMaxCyclesPerUpdate = 64;
// Frame times summed in single precision drift by microseconds per second, mostly short: a time
// within this of an end counts as reaching it, so a 1 s tween at 60 frames a second ends in frame 60.
constexpr float kTimeEpsilon = 1e-4f;

enum class Kind : uint8_t {
    Float,
    FloatSetter,
    Position,
    LocalPosition,
    LocalY,
    RotateFast,
    RotateBeyond360,
    Scale,
    ScaleX,
    ScaleY,
    ScaleZ,
    MaterialColor,
    GraphicColor,
    Call,
    Sequence,
};

enum : uint8_t {
    FlagLive = 1,      // in the update pass: activated, not in a sequence, not ended
    FlagStarted = 2,   // start values read
    FlagReversed = 4,  // in a backward loop of a yoyo
    FlagUnscaled = 8,
    FlagSimple = 16,   // the fast path can drive it: a plain tween running no game code
    FlagPending = 32,  // created since the last Update
    FlagChild = 64,    // driven by a sequence
    FlagEnded = 128,   // killed or completed, waiting to be freed
};
constexpr uint8_t kFastMask = FlagLive | FlagStarted | FlagSimple;

// How the update pass drives a sequence.
enum : uint8_t {
    kSequenceGeneral,  // through Advance, which may run game code
    kSequenceUniform,  // its tweens all run its whole length side by side (see IsUniform)
    kSequenceFast,     // uniform, started, and nothing of it runs game code (see CanRunFast): its
                       // tweens copied to tracks, it is stepped from a record of its shared
                       // shape (RunDenseSequences) or else over its line (RunFastSequences)
};

inline float EaseOf(Ease ease, float t) {
    switch (ease) {
        case Ease::OutQuad:
            return t * (2.f - t);
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case Ease::OutCubic: {
            const float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::OutBack: {
            // Ends are pinned: the polynomial misses 0 by a rounding error.
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.f;
            const float u = t - 1.f;
            return 1.f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutElastic: {
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            constexpr float c4 = 2.0943951023931953f;  // 2 pi / 3
            return std::exp2(-10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
        }
        case Ease::InOutSine:
            if (t >= 1.f) return 1.f;
            return 0.5f * (1.f - std::cos(3.14159265358979f * t));
    }
    return t;
}

// Kinds the fast path drives: no game code runs while their values are set.
inline bool IsSimpleKind(Kind k) { return k != Kind::Call && k != Kind::Sequence && k != Kind::FloatSetter; }

inline uint32_t NextGeneration(uint32_t g) { return g == 0xFFFFFFFFu ? 1u : g + 1u; }

// Callbacks live in blocks that never move, so a callback can run while others are added.
template <class Fn>
class FunctionPool {
public:
    uint32_t Add(Fn&& fn) {
        if (_free.empty()) Grow();
        const uint32_t id = _free.back();
        _free.pop_back();
        Get(id) = std::move(fn);
        return id;
    }
    Fn& Get(uint32_t id) { return _blocks[id / kBlock][id % kBlock]; }
    void Release(uint32_t id) {
        Get(id).Reset();
        _free.push_back(id);
    }

private:
    static constexpr uint32_t kBlock = 256;
    void Grow() {
        const uint32_t base = static_cast<uint32_t>(_blocks.size()) * kBlock;
        _blocks.push_back(std::make_unique<Fn[]>(kBlock));
        _free.reserve(base + kBlock);
        for (uint32_t k = kBlock; k-- > 0;) _free.push_back(base + k);
    }
    std::vector<std::unique_ptr<Fn[]>> _blocks;
    std::vector<uint32_t> _free;
};

// What the update pass does not need every frame.
struct Info {
    uint32_t generation = 1;
    int32_t loops = 1;
    int32_t loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    float delayLeft = 0.f;
    void* killTarget = nullptr;
    uint32_t onComplete = kNone;
    uint32_t onUpdate = kNone;
    uint32_t setter = kNone;
    uint32_t getter = kNone;
    // In a sequence: the sequence and the one placed before (the next is a hot column).
    uint32_t parent = kNone;
    uint32_t prev = kNone;
    float seqStart = 0.f;  // where it starts in the sequence
    float span = 0.f;      // its length there: duration x loops
    // A sequence: its last child (the first is a hot column).
    uint32_t last = kNone;
    float lastStart = 0.f;  // start of the last placed child, where Join places the next
};

}  // namespace

float EvaluateEase(Ease ease, float t) { return EaseOf(ease, Clamp01(t)); }

union Line;

// Raw views of the hot columns, for a stretch of the pass in which no game code runs (nothing
// can add a tween and move the storage). Indexes like the service's own vectors, so the value
// code below serves both.
struct Columns {
    uint8_t* flags;
    const Kind* kind;
    const Ease* ease;
    float* time;
    const float* duration;
    const float* invDuration;
    const float* from[4];
    const float* to[4];
    const float* arc[2];
    void* const* target;
    union Line* lines;
    // The pass's places' clock records (kNone for none), the records, and the shapes they share.
    const uint32_t* orderClock;
    struct DenseClock* clocks;
    const struct SharedShape* shapes;
};

// One slot of the columns, as the value code below reads a tween.
template <class Store>
struct SlotValues {
    const Store& s;
    uint32_t i;
    Kind GetKind() const { return s.kind[i]; }
    void* Target() const { return s.target[i]; }
    float From(int c) const { return s.from[c][i]; }
    float To(int c) const { return s.to[c][i]; }
    float Arc(int c) const { return s.arc[c][i]; }
};

// The two ends of a float tween, as the value code reads them.
struct FloatEnds {
    float from, to;
    float From(int) const { return from; }
    float To(int) const { return to; }
};

// A tween of a fast sequence on one cache line: all the pass reads to update it, copied from the
// columns when its sequence turns fast. Nothing of it changes after its start but the ease, and a
// new ease sends the sequence back to be copied again.
struct alignas(64) Track {
    void* target;
    float from[4];
    float to[4];
    float arc[2];
    uint32_t next;  // the next tween of the sequence
    Kind kind;
    Ease ease;

    Kind GetKind() const { return kind; }
    void* Target() const { return target; }
    float From(int c) const { return from[c]; }
    float To(int c) const { return to[c]; }
    float Arc(int c) const { return arc[c]; }
};

// A fast sequence's own state on one cache line, and while it is fast (and not on a record, see
// DenseClock) the only copy of its time, its direction and its loops done: the pass reads one line
// for it instead of a dozen columns.
// The columns get them back whenever anything else is to read them (SaveLine). The first two
// tweens and their objects are named here too, so that the pass can ask for them as it steps
// the clock, a while before it sets their values.
struct alignas(64) SequenceLine {
    float time;
    float duration;
    int32_t loops;
    int32_t loopsDone;
    uint32_t child[2];  // its first tweens; the first twice if it has one
    Ease ease;
    LoopType loopType;
    bool fast;      // false on every slot that is not a fast sequence
    bool reversed;  // in a backward loop of a yoyo
    bool unscaled;
    bool stepped;  // stepped since the columns were last written
    Ease firstEase;
    uint8_t shape;  // kShape...
    void* target[2];
    // Its first tween's 1 / duration (its duration is the sequence's, see IsUniform), and its arc
    // if it is a shortest-way rotation that turns (`firstTurns`): stepping the clock works out the
    // progress and arc weights its tweens share from these, before their own lines are read. A
    // lone tween of one component (kShapeOne) keeps its kind and its two ends here instead, and
    // needs no track.
    float firstInvDuration;
    union {
        float firstArc[2];
        float ends[2];
    };
    Kind firstKind;
    bool firstTurns;
    bool dense;  // its clock is on a record of its own for now (DenseClock), not here
};

// What a fast sequence's tweens are, for how its values are set.
enum : uint8_t {
    kShapeAny,        // each tween by its own kind and ease
    kShapeRotations,  // shortest-way rotations of one ease along equal arcs: one progress and one
                      // set of arc weights serve them all
    kShapePair,       // two such rotations (a pair of wings), whose four ends share one line
    kShapeOne,        // one tween of one component (a body's bob): set from the sequence's line
};

// The ends of a pair of rotations on one line, as a track holds them, in the first tween's slot.
struct alignas(64) PairTrack {
    float from[2][4];
    float to[2][4];
};

// Kinds that set one float, whose two ends fit on a sequence's line.
inline bool IsOneComponent(Kind k) {
    return k == Kind::Float || k == Kind::LocalY || k == Kind::ScaleX || k == Kind::ScaleY || k == Kind::ScaleZ;
}

// Each slot's line: the tween's track while its sequence is fast (for the first of a pair, the
// ends of both; none for a lone tween of one float), the sequence's own state if it is one,
// unused otherwise. Only `SequenceLine::fast` is read of a slot that is no fast sequence, and
// Allocate sets it false.
union Line {
    Track track;
    PairTrack pair;
    SequenceLine sequence;
};
static_assert(sizeof(Line) == 64, "a line is one cache line");

// What fast sequences of equal settings and ends share, held once for all of them: the idle
// animations of many copies of one object turn every pair of wings along one arc between the same
// two rotations, and bob every body between the same two heights. Everything before `users` is
// compared as one key, padding included (zeroed).
struct SharedShape {
    float duration;
    int32_t loops;
    float firstInvDuration;
    union {
        float firstArc[2];
        float ends[2];
    };
    Ease ease;
    LoopType loopType;
    bool unscaled;
    Ease firstEase;
    uint8_t shape;  // kShapePair or kShapeOne
    Kind firstKind;
    bool firstTurns;
    PairTrack pair;  // a pair's ends; zero for one tween
    uint32_t users;  // sequences on records (DenseClock) that name it
};
constexpr size_t kSharedShapeKey = offsetof(SharedShape, users);

// The clock of a fast sequence of a shared shape, on a record of its own. Records are taken as
// sequences turn fast, the last one freed first: for objects made together that is the pass's
// order, so the pass reads them as a stream, two to a cache line, with the rest of what it needs
// in the shape they share; a sequence's own line is not read at all. While a sequence is on a
// record, its line's time, direction and loops done are out of date (`SequenceLine::dense`).
struct alignas(32) DenseClock {
    float time;
    int32_t loopsDone;
    uint32_t slot;  // the sequence's, or kNone on a free record
    uint16_t shape;
    bool reversed;
    bool stepped;
    void* target[2];
};
static_assert(sizeof(DenseClock) == 32, "two records to a cache line");

// One component at eased progress `k`; exactly the end value at 1.
template <class V>
inline float LerpOf(const V& v, int c, float k) {
    const float a = v.From(c);
    const float b = v.To(c);
    return k == 1.f ? b : a + (b - a) * k;
}

template <class V>
inline Vector3 Lerp3(const V& v, float k) {
    return {LerpOf(v, 0, k), LerpOf(v, 1, k), LerpOf(v, 2, k)};
}

template <class V>
inline Color Lerp4(const V& v, float k) {
    return {LerpOf(v, 0, k), LerpOf(v, 1, k), LerpOf(v, 2, k), LerpOf(v, 3, k)};
}

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;

// The odd series of the sine to x^11, in one float or in four lanes alike.
template <class T>
inline T SineSeries(T y) {
    const T y2 = y * y;
    T p = y2 * (-1.f / 39916800.f) + 1.f / 362880.f;
    p = p * y2 - 1.f / 5040.f;
    p = p * y2 + 1.f / 120.f;
    p = p * y2 - 1.f / 6.f;
    return y + y * y2 * p;
}

// sin(x) for the arcs of a spherical interpolation. Their angles lie within [-pi, pi] (an arc of
// at most a quarter turn, scaled by an eased progress that overshoots by well under half): |x|
// folded into [0, pi/2], the series is within 2e-7 of the sine there, at a fraction of the
// library's cost, and takes x's sign back (the series is odd, so that is what it gives for x
// folded into [-pi/2, pi/2] itself). Anything else goes to the library.
inline float SinOfArc(float x) {
    if (!(std::fabs(x) <= kPi)) return std::sin(x);
    const float a = std::fabs(x);
    return std::copysign(SineSeries(a > kHalfPi ? kPi - a : a), x);
}

// The same bits as another type (std::bit_cast, which the web build's library lacks).
template <class To, class From>
inline To BitCast(const From& from) {
    return __builtin_bit_cast(To, from);
}

// SinOfArc in four lanes, with the same arithmetic in each.
inline Float4 SinOfArcs(Float4 x) {
    using Int4 = int32_t __attribute__((vector_size(16)));
    const Float4 pi = {kPi, kPi, kPi, kPi};
    const Float4 halfPi = {kHalfPi, kHalfPi, kHalfPi, kHalfPi};
    const Int4 bits = BitCast<Int4>(x);
    const Int4 signBit = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    const Int4 magnitude = bits & ~signBit;
    const Float4 a = BitCast<Float4>(magnitude);
    const Int4 inRange = a <= pi;
    if (!(inRange[0] & inRange[1] & inRange[2] & inRange[3]))
        return Float4{SinOfArc(x[0]), SinOfArc(x[1]), SinOfArc(x[2]), SinOfArc(x[3])};
    // |x| folded into [0, pi/2], the sine there, and x's sign.
    const Int4 far = a > halfPi;
    const Int4 y = (far & BitCast<Int4>(pi - a)) | (~far & magnitude);
    const Float4 sine = SineSeries(BitCast<Float4>(y));
    return BitCast<Float4>(BitCast<Int4>(sine) | (bits & signBit));
}

// The weights of the start and the end of a spherical interpolation, kept for the next: tweens
// turned together by one sequence (a pair of wings) share their progress and their arc's angle,
// and so their weights.
struct ArcWeights {
    float k = std::numeric_limits<float>::quiet_NaN();  // equal to nothing
    float angle = 0.f, invSin = 0.f;
    float weight[2] = {0.f, 0.f};  // of the start and of the end

    void At(float progress, float arcAngle, float arcInvSin) {
        if (progress == k && arcAngle == angle && arcInvSin == invSin) return;
        k = progress;
        angle = arcAngle;
        invSin = arcInvSin;
        weight[0] = SinOfArc((1.f - progress) * arcAngle) * arcInvSin;
        weight[1] = SinOfArc(progress * arcAngle) * arcInvSin;
    }
};

// Spherical interpolation with the arc worked out at the start; `from` was turned to the end's
// side then, so this is the short way. Both ends are of unit length, and so is the rotation the
// sines' weights make of them, to within their rounding: within 4e-7 (normalising it would leave
// it within 2e-7), so it is set as it is. The ends, and a blend of ends too close for the sines,
// are normalised when set.
template <class V>
inline void SetSlerp(Transform* t, const V& v, float k, ArcWeights& weights) {
    const Quaternion a(v.From(3), v.From(0), v.From(1), v.From(2));
    const Quaternion b(v.To(3), v.To(0), v.To(1), v.To(2));
    if (k == 1.f) return t->SetLocalRotation(b);
    if (k == 0.f) return t->SetLocalRotation(a);
    const float angle = v.Arc(0);
    if (angle <= 0.f) return t->SetLocalRotation(a + (b - a) * k);
    weights.At(k, angle, v.Arc(1));
    t->SetUnitLocalRotation(a * weights.weight[0] + b * weights.weight[1]);
}

// The same for ends that lie as a quaternion's x, y, z, w (a track's, a pair's): one vector each,
// with the same products and sums.
inline void SetSlerp(Transform* t, const float* from, const float* to, float arc, float k, const float* weights) {
    Float4 a, b;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, to, sizeof b);
    if (k == 1.f) return t->SetLocalRotation(ToQuaternion(b));
    if (k == 0.f) return t->SetLocalRotation(ToQuaternion(a));
    if (arc <= 0.f) return t->SetLocalRotation(ToQuaternion(a + (b - a) * k));
    t->SetUnitLocalRotation(ToQuaternion(a * weights[0] + b * weights[1]));
}
inline void SetSlerp(Transform* t, const Track& v, float k, const float* weights) {
    SetSlerp(t, v.from, v.to, v.arc[0], k, weights);
}
inline void SetSlerp(Transform* t, const Track& v, float k, ArcWeights& weights) {
    if (k != 1.f && k != 0.f && !(v.arc[0] <= 0.f)) weights.At(k, v.arc[0], v.arc[1]);
    SetSlerp(t, v, k, weights.weight);
}

// Sets a tween of one float (see IsOneComponent): the value itself, a local height, or one axis
// of a local scale.
template <class V>
inline void ApplyOneComponent(Kind kind, void* target, const V& v, float k) {
    Transform* t = static_cast<Transform*>(target);
    switch (kind) {
        case Kind::Float: *static_cast<float*>(target) = LerpOf(v, 0, k); break;
        case Kind::LocalY: {
            Vector3 p = t->GetLocalPosition();
            p.y = LerpOf(v, 0, k);
            t->SetLocalPosition(p);
            break;
        }
        case Kind::ScaleX:
        case Kind::ScaleY:
        case Kind::ScaleZ: {
            Vector3 scale = t->GetLocalScale();
            scale[static_cast<int>(kind) - static_cast<int>(Kind::ScaleX)] = LerpOf(v, 0, k);
            t->SetLocalScale(scale);
            break;
        }
        default: break;
    }
}

// Sets the values of any kind but the setter's, which runs game code.
template <class V>
void ApplyValues(const V& v, float k, ArcWeights& weights) {
    Transform* t = static_cast<Transform*>(v.Target());
    switch (v.GetKind()) {
        case Kind::Float:
        case Kind::LocalY:
        case Kind::ScaleX:
        case Kind::ScaleY:
        case Kind::ScaleZ: ApplyOneComponent(v.GetKind(), v.Target(), v, k); break;
        case Kind::Position: t->SetPosition(Lerp3(v, k)); break;
        case Kind::LocalPosition: t->SetLocalPosition(Lerp3(v, k)); break;
        case Kind::RotateFast: SetSlerp(t, v, k, weights); break;
        case Kind::RotateBeyond360: t->SetLocalEulerAngles(Lerp3(v, k)); break;
        case Kind::Scale: t->SetLocalScale(Lerp3(v, k)); break;
        case Kind::MaterialColor: static_cast<Material*>(v.Target())->SetColor(Lerp4(v, k)); break;
        case Kind::GraphicColor: static_cast<Graphic*>(v.Target())->SetColor(Lerp4(v, k)); break;
        case Kind::FloatSetter:
        case Kind::Call:
        case Kind::Sequence:
            break;
    }
}

// Where stepping a fast sequence's clock left it, for setting its tweens' values: its first
// tween, their shared progress (each plays once over the sequence's whole length, so they share
// its duration, see IsUniform), and the weights of the first tween's arc at its eased progress.
// The first tween, the shape and weightsK could be read through `line`, but copied here they let
// the value loop choose its way without waiting on that read (derived from the line instead, the
// benchmark of 2,000 idle animations went from 2.6 to 2.95 times the float tween).
struct SteppedSequence {
    const SequenceLine* line;
    uint32_t first;
    float q;
    float k;           // the first tween's eased progress
    float weightsK;    // k if its tween turns along an arc, whose weights are worked out, else NaN
    uint32_t weights;  // where those weights are in its batch
    uint8_t shape;
};

// A batch of stepped sequences, and for each whose first tween turns along an arc, side by side
// for working them out in lanes, the angles of that arc's weights (the start's, then the end's)
// and 1 / sin(arc) twice; then the weights themselves.
template <size_t N, class Stepped = SteppedSequence>
struct SteppedBatch {
    static constexpr size_t kLanes = (N + 1) / 2 * 4;  // whole vectors
    Stepped sequence[N];
    alignas(16) float angles[kLanes];
    alignas(16) float invSin[kLanes];
    alignas(16) float weights[kLanes];

    // The weights of the first n arcs, as ArcWeights::At works them out. With none, the first
    // pair is zero: a sequence whose first tween does not turn points there too, and its value
    // loop copies them (unused, as its weightsK is NaN).
    // Takes the lanes of the next arc: its start's and its end's angles at eased progress `k`
    // along an arc of `angle`, whose 1 / sin is `arcInvSin`. Returns where its weights will be.
    uint32_t AddArc(size_t& arcs, float k, float angle, float arcInvSin) {
        angles[2 * arcs] = (1.f - k) * angle;
        angles[2 * arcs + 1] = k * angle;
        invSin[2 * arcs] = invSin[2 * arcs + 1] = arcInvSin;
        return static_cast<uint32_t>(2 * arcs++);
    }

    void WorkOutWeights(size_t n) {
        if (n == 0) weights[0] = weights[1] = 0.f;
        if (n % 2) angles[2 * n] = angles[2 * n + 1] = invSin[2 * n] = invSin[2 * n + 1] = 0.f;
        for (size_t i = 0; i < 2 * n; i += 4) {
            Float4 x, inv;
            std::memcpy(&x, &angles[i], sizeof x);
            std::memcpy(&inv, &invSin[i], sizeof inv);
            const Float4 w = SinOfArcs(x) * inv;
            std::memcpy(&weights[i], &w, sizeof w);
        }
    }
};

// Moves a fast sequence's clock on by `dt`: what Advance, WrapCycle, EvaluateSequence and Sweep do
// for it, with the same arithmetic, without their general bookkeeping; `settings` is its line or
// its shared shape. A loop end is taken when the next loop starts and it is the only one passed;
// false leaves the rest (a last loop, frames longer than a loop) to Advance, with nothing
// changed. Otherwise `q` is the progress its tweens share (each plays once over the sequence's
// whole length, so they share its duration, see IsUniform) and `k` the first one's eased.
// Advance shows the loop's end (and a restart's start) before the values of the new loop; with no
// callback to see them, and every tween written again at once, those writes cannot show and are
// skipped.
template <class Settings>
inline bool StepClock(const Settings& settings, float dt, float& time, int32_t& loopsDone, bool& reversed, float& q,
                      float& k) {
    const float dur = settings.duration;
    float t = time + dt;
    if (!(t < dur - kTimeEpsilon)) {
        const float next = std::max(t - dur, 0.f);
        if (!(next < dur - kTimeEpsilon) || (settings.loops >= 0 && loopsDone + 1 >= settings.loops)) return false;
        if (settings.loops >= 0) ++loopsDone;
        if (settings.loopType == LoopType::Yoyo) reversed = !reversed;
        t = next;
    }
    time = t;
    float p = std::min(t / dur, 1.f);
    if (reversed) p = 1.f - p;
    // A sequence's own ease is mostly Linear, its first tween's mostly OutQuad: told to the
    // compiler, which then keeps the others off the straight path.
    const Ease e = settings.ease;
    const float eased = (__builtin_expect(e == Ease::Linear, 1) ? p : EaseOf(e, p)) * dur;
    // EvaluateChild's arithmetic, once for all the tweens.
    const float span = dur;
    const float local = std::clamp(eased, 0.f, span);
    q = local < span ? std::min(local * settings.firstInvDuration, 1.f) : 1.f;
    const Ease firstEase = settings.firstEase;
    k = __builtin_expect(firstEase == Ease::OutQuad, 1) ? q * (2.f - q) : EaseOf(firstEase, q);
    return true;
}

// Steps a fast sequence's clock from its line into a batch, whose values are set apart
// (ApplyFastChildren). No game code runs here.
template <size_t N>
inline bool StepFastSequence(SequenceLine& line, float scaledDelta, float unscaledDelta, SteppedBatch<N>& batch,
                             size_t n, size_t& arcs) {
    float q, k;
    if (!StepClock(line, line.unscaled ? unscaledDelta : scaledDelta, line.time, line.loopsDone, line.reversed, q, k))
        return false;
    line.stepped = true;
    SteppedSequence& out = batch.sequence[n];
    out.line = &line;
    out.first = line.child[0];
    out.q = q;
    out.shape = line.shape;
    // What the weights SetSlerp would work out for the first tween are made of, for the whole
    // batch at once; a rotation turned with it along an equal arc (the other wing) shares them.
    // Unused when the progress is at an end. Only sequences whose first tween turns take lanes;
    // a branch on that, and not a count added to in every step, keeps the steps apart.
    out.k = k;
    out.weightsK = std::numeric_limits<float>::quiet_NaN();
    out.weights = 0;
    if (line.firstTurns) {
        out.weightsK = k;
        out.weights = batch.AddArc(arcs, k, line.firstArc[0], line.firstArc[1]);
    }
    return true;
}

// Rotations along equal arcs at one eased progress, set as SetSlerp sets them.
inline void ApplySharedArcRotations(const Columns& c, const SteppedSequence& stepped, const float* weights) {
    for (const Track* track = &c.lines[stepped.first].track;; track = &c.lines[track->next].track) {
        SetSlerp(static_cast<Transform*>(track->target), *track, stepped.k, weights);
        if (track->next == kNone) break;
    }
}

// Sets a pair of rotations turned together along one arc (a pair of wings) at eased progress `k`,
// from the ends of both and the weights of the arc at `k`.
inline void ApplyPair(void* const* targets, const PairTrack& pair, float arc, float k, const float* weights) {
    if (k == 1.f || k == 0.f || arc <= 0.f) {  // at an end, or along no arc: each as SetSlerp sets it
        for (int w = 0; w < 2; ++w)
            SetSlerp(static_cast<Transform*>(targets[w]), pair.from[w], pair.to[w], arc, k, weights);
        return;
    }
    // Between the ends, both by the same weights, as SetSlerp sets each.
    const float w0 = weights[0], w1 = weights[1];
    for (int w = 0; w < 2; ++w) {
        Float4 a, b;
        std::memcpy(&a, pair.from[w], sizeof a);
        std::memcpy(&b, pair.to[w], sizeof b);
        static_cast<Transform*>(targets[w])->SetUnitLocalRotation(ToQuaternion(a * w0 + b * w1));
    }
}

// Sets the values of a stepped fast sequence's tweens, in the order they were placed.
inline void ApplyFastChildren(const Columns& c, const SteppedSequence& stepped, const float* arcWeights) {
    switch (stepped.shape) {
        case kShapeOne: {
            const SequenceLine& line = *stepped.line;
            ApplyOneComponent(line.firstKind, line.target[0], FloatEnds{line.ends[0], line.ends[1]}, stepped.k);
            return;
        }
        case kShapePair: {
            const SequenceLine& line = *stepped.line;
            ApplyPair(line.target, c.lines[stepped.first].pair, line.firstArc[0], stepped.k, arcWeights);
            return;
        }
        case kShapeRotations: ApplySharedArcRotations(c, stepped, arcWeights); return;
        default: break;
    }
    const Track* track = &c.lines[stepped.first].track;
    const float q = stepped.q;
    const float outQuad = q * (2.f - q);
    ArcWeights weights;
    weights.k = stepped.weightsK;
    weights.angle = track->arc[0];
    weights.invSin = track->arc[1];
    weights.weight[0] = arcWeights[0];
    weights.weight[1] = arcWeights[1];
    for (;;) {
        const uint32_t next = track->next;
        ApplyValues(*track, track->ease == Ease::OutQuad ? outQuad : EaseOf(track->ease, q), weights);
        if (next == kNone) break;
        track = &c.lines[next].track;
    }
}

// Runs the plain tweens of the update pass from `live[j]` on, up to the first that is not plain
// or ends a loop; returns where it stopped. The columns a float tween reads are held in locals:
// a write through the tween's float could otherwise be taken to change them.
size_t RunPlainTweens(const Columns& c, const uint32_t* live, size_t j, size_t count, float scaledDelta,
                      float unscaledDelta) {
    uint8_t* const flags = c.flags;
    float* const time = c.time;
    const float* const duration = c.duration;
    const float* const invDuration = c.invDuration;
    const Ease* const ease = c.ease;
    const Kind* const kind = c.kind;
    void* const* const target = c.target;
    const float* const from = c.from[0];
    const float* const to = c.to[0];
    for (; j < count; ++j) {
        const uint32_t i = live[j];
        const uint8_t f = flags[i];
        if ((f & kFastMask) != kFastMask) break;
        const float t = time[i] + ((f & FlagUnscaled) ? unscaledDelta : scaledDelta);
        if (!(t < duration[i] - kTimeEpsilon)) break;  // a loop ends: Advance
        time[i] = t;
        float p = t * invDuration[i];
        if (f & FlagReversed) p = 1.f - p;
        const Ease e = ease[i];
        const float k = e == Ease::OutQuad ? p * (2.f - p) : EaseOf(e, p);
        if (kind[i] == Kind::Float) {
            *static_cast<float*>(target[i]) = LerpOf(FloatEnds{from[i], to[i]}, 0, k);
        } else {
            ArcWeights weights;
            ApplyValues(SlotValues<Columns>{c, i}, k, weights);
        }
    }
    return j;
}

// How many sequences ahead the pass asks for a sequence's line, and how many it steps before
// setting their values. While the machine's memory is busy a line can take longer to come than 16
// sequences' work: asked for 48 ahead, the benchmark of 20,000 idle animations went from 2.91-3.04
// to 2.75-2.91 times the float tween (medians of six sets of alternating runs), and that of 2,000
// from 2.68-2.73 to 2.61-2.66 (four sets), when their sequences still ran on their lines.
constexpr size_t kAhead = 48;
constexpr size_t kBatch = 32;

// Runs the fast sequences of the update pass from `live[j]` on, each between its loop ends; returns
// where it stopped, at the first that is not one or that Advance must take. Sequences live in
// slots freed and taken again as objects come and go, so one after another in the pass their
// lines and objects lie anywhere in memory. They are taken a batch at a time: first every clock
// is stepped from the sequences' own lines, each line asked for a few sequences ahead and each
// sequence's tweens and objects asked for as its clock is stepped; then the tweens' values are
// set, sequence by sequence in the pass's order. The steps of a batch do not wait on one another,
// nor on the objects' memory, and the sines of their arcs are worked out two sequences to a vector
// in between. The clocks themselves are not stepped in lanes: the lines lie apart, so every value
// would go into and out of the lanes one at a time; that took more instructions than this loop.
size_t RunFastSequences(const Columns& c, const uint32_t* live, size_t j, size_t count, float scaledDelta,
                        float unscaledDelta) {
    Line* const lines = c.lines;
    SteppedBatch<kBatch> batch;
    while (j < count) {
        const size_t end = std::min(count, j + kBatch);
        size_t n = 0, arcs = 0;
        for (size_t b = j; b < end; ++b, ++n) {
            if (b + kAhead < count) __builtin_prefetch(&lines[live[b + kAhead]]);
            SequenceLine& line = lines[live[b]].sequence;
            if (!line.fast || line.dense || !StepFastSequence(line, scaledDelta, unscaledDelta, batch, n, arcs)) break;
            // A sequence of one tween names it and its object twice; each line is asked for once.
            // While the memory is busy an ask waits for room among the misses in flight, and a
            // second ask for a line on its way held the loop up as long as the first (with 40,000
            // sequences, half of them of one tween, the pass took a fifth longer).
            if (line.shape != kShapeOne) __builtin_prefetch(&lines[line.child[0]]);
            if (line.shape < kShapePair && line.child[1] != line.child[0]) __builtin_prefetch(&lines[line.child[1]]);
            __builtin_prefetch(line.target[0], 1);
            if (line.target[1] != line.target[0]) __builtin_prefetch(line.target[1], 1);
        }
        batch.WorkOutWeights(arcs);
        for (size_t k = 0; k < n; ++k) {
            const SteppedSequence& stepped = batch.sequence[k];
            ApplyFastChildren(c, stepped, &batch.weights[stepped.weights]);
        }
        j += n;
        if (j < end) break;  // one for Advance
    }
    return j;
}

// A sequence on a record, stepped: its record, its shape, its first tween's eased progress and
// where the weights of its arc are in its batch (a shape of one tween has none).
struct SteppedClock {
    DenseClock* clock;
    const SharedShape* shape;
    float k;
    uint32_t weights;
};

// Runs the fast sequences on records (DenseClock) from `live[j]` on, each between its loop ends;
// returns where it stopped, at the first that is not one or that Advance must take. The records
// come one after another, so the pass reads them as a stream, and the shapes they share stay in
// the nearest cache. As from the lines, a batch at a time: every clock stepped and its objects
// asked for, the arcs' sines worked out in lanes, then the values set; each is stepped and set
// as StepFastSequence and ApplyFastChildren step and set it from its line.
size_t RunDenseSequences(const Columns& c, const uint32_t* live, size_t j, size_t count, float scaledDelta,
                         float unscaledDelta) {
    const uint32_t* const orderClock = c.orderClock;
    DenseClock* const clocks = c.clocks;
    SteppedBatch<kBatch, SteppedClock> batch;
    while (j < count) {
        const size_t end = std::min(count, j + kBatch);
        size_t n = 0, arcs = 0;
        for (size_t b = j; b < end; ++b, ++n) {
            const uint32_t r = orderClock[b];
            if (r == kNone) break;
            DenseClock& clock = clocks[r];
            if (clock.slot != live[b]) break;  // a record since freed: not this sequence's
            const SharedShape& shape = c.shapes[clock.shape];
            float q, k;
            if (!StepClock(shape, shape.unscaled ? unscaledDelta : scaledDelta, clock.time, clock.loopsDone,
                           clock.reversed, q, k))
                break;
            clock.stepped = true;
            __builtin_prefetch(clock.target[0], 1);
            if (clock.target[1] != clock.target[0]) __builtin_prefetch(clock.target[1], 1);
            SteppedClock& out = batch.sequence[n];
            out.clock = &clock;
            out.shape = &shape;
            out.k = k;
            out.weights = shape.firstTurns ? batch.AddArc(arcs, k, shape.firstArc[0], shape.firstArc[1]) : 0;
        }
        batch.WorkOutWeights(arcs);
        for (size_t i = 0; i < n; ++i) {
            const SteppedClock& stepped = batch.sequence[i];
            const SharedShape& shape = *stepped.shape;
            void* const* target = stepped.clock->target;
            const float k = stepped.k;
            if (shape.shape == kShapeOne) {
                ApplyOneComponent(shape.firstKind, target[0], FloatEnds{shape.ends[0], shape.ends[1]}, k);
                continue;
            }
            ApplyPair(target, shape.pair, shape.firstArc[0], k, &batch.weights[stepped.weights]);
        }
        j += n;
        if (j < end) break;  // one for Advance, or not on a record
    }
    return j;
}

struct TweenService::Impl {
    // Hot columns, one entry per slot.
    std::vector<uint8_t> flags;
    std::vector<Kind> kind;
    std::vector<Ease> ease;
    std::vector<float> time;  // time into the current loop
    std::vector<float> duration;
    std::vector<float> invDuration;
    std::array<std::vector<float>, 4> from;
    std::array<std::vector<float>, 4> to;
    std::array<std::vector<float>, 2> arc;  // a shortest-way rotation: its angle and 1 / sin(angle)
    std::vector<void*> target;
    std::vector<Info> info;
    // Sequences: how the update pass may drive it (kSequence...), its first tween, and where the
    // last evaluation left its time in the current loop: eased, for which tweens to update, and
    // plain, for the callbacks passed (-1 at a loop's start). Tweens in a sequence: the next one.
    std::vector<uint8_t> sequenceState;
    std::vector<uint32_t> firstChild;
    std::vector<uint32_t> nextSibling;
    std::vector<float> prevEased;
    std::vector<float> prevPos;
    std::vector<Line> lines;        // fast sequences and their tweens
    std::vector<uint32_t> clockOf;  // a sequence's record while SequenceLine::dense

    // Fast sequences of a shared shape run from records (DenseClock): the records, the free ones,
    // each place of the pass's record (kNone for none; one freed since is told by its slot), and
    // the shapes, at most kMaxShapes of them: a sequence finding none free stays on its line.
    static constexpr size_t kMaxShapes = 64;
    std::vector<DenseClock> clocks;
    std::vector<uint32_t> freeClocks;
    std::vector<uint32_t> orderClock;
    std::vector<SharedShape> shapes;

    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> order;    // live roots in creation order: the update pass
    std::vector<uint32_t> pending;  // created since the last Update
    std::vector<uint32_t> toFree;   // ended, freed after the pass

    FunctionPool<TweenCallback> callbacks;
    FunctionPool<FloatSetter> setters;
    FunctionPool<FloatGetter> getters;

    bool updating = false;
    int depth = 0;  // inside Update or a completing Kill: slots must not be freed yet
    int active = 0;

    // ---- slots ----

    uint32_t Allocate(Kind k, void* tgt, float dur) {
        assert(dur >= 0.f && "a tween's duration cannot be negative");
        dur = std::max(dur, 0.f);
        uint32_t i;
        if (freeSlots.empty()) {
            i = static_cast<uint32_t>(flags.size());
            flags.push_back(0);
            kind.push_back(k);
            ease.push_back(Ease::OutQuad);
            time.push_back(0.f);
            duration.push_back(0.f);
            invDuration.push_back(0.f);
            for (auto& c : from) c.push_back(0.f);
            for (auto& c : to) c.push_back(0.f);
            for (auto& c : arc) c.push_back(0.f);
            target.push_back(nullptr);
            info.emplace_back();
            sequenceState.push_back(kSequenceGeneral);
            firstChild.push_back(kNone);
            nextSibling.push_back(kNone);
            prevEased.push_back(0.f);
            prevPos.push_back(-1.f);
            lines.emplace_back();
            clockOf.push_back(kNone);
            const size_t cap = flags.capacity();
            freeSlots.reserve(cap);
            order.reserve(cap);
            orderClock.reserve(cap);
            pending.reserve(cap);
            toFree.reserve(cap);
        } else {
            i = freeSlots.back();
            freeSlots.pop_back();
        }
        flags[i] = static_cast<uint8_t>(FlagPending | (IsSimpleKind(k) ? FlagSimple : 0) |
                                        (k == Kind::Call ? FlagUnscaled : 0));
        kind[i] = k;
        ease[i] = k == Kind::Sequence ? Ease::Linear : Ease::OutQuad;
        time[i] = 0.f;
        SetDuration(i, dur);
        for (int c = 0; c < 4; ++c) from[c][i] = to[c][i] = 0.f;
        target[i] = tgt;
        sequenceState[i] = kSequenceGeneral;
        lines[i].sequence.fast = false;
        lines[i].sequence.dense = false;
        firstChild[i] = nextSibling[i] = kNone;
        prevEased[i] = 0.f;
        prevPos[i] = -1.f;
        const uint32_t generation = info[i].generation;
        info[i] = Info{};
        info[i].generation = generation;
        info[i].killTarget = tgt;
        pending.push_back(i);
        ++active;
        return i;
    }

    void SetDuration(uint32_t i, float dur) {
        duration[i] = dur;
        invDuration[i] = dur > 0.f ? 1.f / dur : 0.f;
    }

    TweenHandle HandleOf(uint32_t i) const { return {i, info[i].generation}; }

    // The slot of a live handle, or kNone.
    uint32_t Find(TweenHandle h) const {
        if (h.Generation == 0 || h.Index >= info.size()) return kNone;
        if (info[h.Index].generation != h.Generation || (flags[h.Index] & FlagEnded)) return kNone;
        return h.Index;
    }

    uint32_t Root(uint32_t i) const {
        while (info[i].parent != kNone) i = info[i].parent;
        return i;
    }

    bool Ended(uint32_t i) const { return (flags[i] & FlagEnded) != 0; }

    void End(uint32_t i) {
        if (Ended(i)) return;
        info[i].generation = NextGeneration(info[i].generation);
        flags[i] = static_cast<uint8_t>((flags[i] & ~FlagLive) | FlagEnded);
        toFree.push_back(i);
        --active;
        if (kind[i] == Kind::Sequence) {
            DenseOut(i);
            lines[i].sequence.fast = false;
            for (uint32_t c = firstChild[i]; c != kNone; c = nextSibling[c]) End(c);
        }
    }

    void ActivatePending() {
        for (uint32_t i : pending) {
            flags[i] = static_cast<uint8_t>(flags[i] & ~FlagPending);
            if (flags[i] & (FlagEnded | FlagChild)) continue;
            flags[i] = static_cast<uint8_t>(flags[i] | FlagLive);
            if (kind[i] == Kind::Sequence && IsUniform(i)) sequenceState[i] = kSequenceUniform;
            order.push_back(i);
            orderClock.push_back(kNone);
        }
        pending.clear();
    }

    // Frees ended slots. Only outside Update and callbacks: a running callback's storage must stay.
    void Flush() {
        if (toFree.empty()) return;
        auto ended = [this](uint32_t i) { return Ended(i); };
        size_t kept = 0;  // the pass closed up, each place's record with it
        for (size_t j = 0; j < order.size(); ++j) {
            if (ended(order[j])) continue;
            order[kept] = order[j];
            orderClock[kept] = orderClock[j];
            ++kept;
        }
        order.resize(kept);
        orderClock.resize(kept);
        pending.erase(std::remove_if(pending.begin(), pending.end(), ended), pending.end());
        for (uint32_t i : toFree) {
            Info& in = info[i];
            if (in.onComplete != kNone) callbacks.Release(in.onComplete);
            if (in.onUpdate != kNone) callbacks.Release(in.onUpdate);
            if (in.setter != kNone) setters.Release(in.setter);
            if (in.getter != kNone) getters.Release(in.getter);
            in.onComplete = in.onUpdate = in.setter = in.getter = kNone;
            flags[i] = 0;
            target[i] = nullptr;
            in.killTarget = nullptr;
            freeSlots.push_back(i);
        }
        toFree.clear();
    }

    // ---- values ----

    Transform* TransformAt(uint32_t i) const { return static_cast<Transform*>(target[i]); }

    void SetFrom(uint32_t i, const Vector3& v) {
        from[0][i] = v.x;
        from[1][i] = v.y;
        from[2][i] = v.z;
    }
    void SetTo(uint32_t i, const Vector3& v) {
        to[0][i] = v.x;
        to[1][i] = v.y;
        to[2][i] = v.z;
    }
    void SetFrom(uint32_t i, const Color& c) {
        from[0][i] = c.r;
        from[1][i] = c.g;
        from[2][i] = c.b;
        from[3][i] = c.a;
    }
    void SetTo(uint32_t i, const Color& c) {
        to[0][i] = c.r;
        to[1][i] = c.g;
        to[2][i] = c.b;
        to[3][i] = c.a;
    }

    // Reads the start values; the getter of a setter tween may run game code.
    void Start(uint32_t i) {
        flags[i] = static_cast<uint8_t>(flags[i] | FlagStarted);
        switch (kind[i]) {
            case Kind::Float:
                from[0][i] = *static_cast<float*>(target[i]);
                break;
            case Kind::FloatSetter:
                from[0][i] = getters.Get(info[i].getter)();
                break;
            case Kind::Position:
                SetFrom(i, TransformAt(i)->GetPosition());
                break;
            case Kind::LocalPosition:
                SetFrom(i, TransformAt(i)->GetLocalPosition());
                break;
            case Kind::LocalY:
                from[0][i] = TransformAt(i)->GetLocalPosition().y;
                break;
            case Kind::RotateFast: {
                // Normalised, for a start left a little off unit length by a turn before (see
                // SetSlerp): errors do not add up from tween to tween.
                Quaternion a = UnitQuaternion(TransformAt(i)->GetLocalRotation());
                const Quaternion b(to[3][i], to[0][i], to[1][i], to[2][i]);
                float cosAngle = glm::dot(a, b);
                if (cosAngle < 0.f) {  // the same rotation from the end's side: the short way
                    a = -a;
                    cosAngle = -cosAngle;
                }
                from[0][i] = a.x;
                from[1][i] = a.y;
                from[2][i] = a.z;
                from[3][i] = a.w;
                const float angle = cosAngle > 0.9999f ? 0.f : std::acos(std::min(cosAngle, 1.f));
                arc[0][i] = angle;
                arc[1][i] = angle > 0.f ? 1.f / std::sin(angle) : 0.f;
                break;
            }
            case Kind::RotateBeyond360:
                SetFrom(i, TransformAt(i)->GetLocalEulerAngles());
                break;
            case Kind::Scale:
                SetFrom(i, TransformAt(i)->GetLocalScale());
                break;
            case Kind::ScaleX:
            case Kind::ScaleY:
            case Kind::ScaleZ:
                from[0][i] = TransformAt(i)->GetLocalScale()[static_cast<int>(kind[i]) - static_cast<int>(Kind::ScaleX)];
                break;
            case Kind::MaterialColor:
                SetFrom(i, static_cast<Material*>(target[i])->GetColor());
                break;
            case Kind::GraphicColor:
                SetFrom(i, static_cast<Graphic*>(target[i])->GetColor());
                break;
            case Kind::Call:
                break;
            case Kind::Sequence:
                prevEased[i] = 0.f;
                prevPos[i] = -1.f;
                break;
        }
    }

    Columns View() {
        Columns c;
        c.flags = flags.data();
        c.kind = kind.data();
        c.ease = ease.data();
        c.time = time.data();
        c.duration = duration.data();
        c.invDuration = invDuration.data();
        for (int k = 0; k < 4; ++k) {
            c.from[k] = from[k].data();
            c.to[k] = to[k].data();
        }
        for (int k = 0; k < 2; ++k) c.arc[k] = arc[k].data();
        c.target = target.data();
        c.lines = lines.data();
        c.orderClock = orderClock.data();
        c.clocks = clocks.data();
        c.shapes = shapes.data();
        return c;
    }

    void Apply(uint32_t i, float k) {
        if (kind[i] == Kind::FloatSetter)
            setters.Get(info[i].setter)(LerpOf(SlotValues<Impl>{*this, i}, 0, k));
        else {
            ArcWeights weights;
            ApplyValues(SlotValues<Impl>{*this, i}, k, weights);
        }
    }

    void RunOnUpdate(uint32_t i) {
        if (!Ended(i) && info[i].onUpdate != kNone) callbacks.Get(info[i].onUpdate)();
    }

    // ---- time ----

    void Update(float scaledDelta, float unscaledDelta) {
        assert(!updating && "TweenService::Update is not re-entrant");
        ActivatePending();
        updating = true;
        ++depth;
        // New tweens wait in `pending`, so the pass never sees the list grow. The inner loop runs
        // plain tweens and fast sequences over raw column pointers; anything that may run game code
        // (and so add tweens and move the columns) leaves it for Advance, after which the pointers
        // are taken anew.
        const size_t count = order.size();
        size_t j = 0;
        while (j < count) {
            const Columns c = View();
            const uint32_t* live = order.data();
            for (;;) {
                const size_t plainEnd = RunPlainTweens(c, live, j, count, scaledDelta, unscaledDelta);
                const size_t denseEnd = RunDenseSequences(c, live, plainEnd, count, scaledDelta, unscaledDelta);
                j = RunFastSequences(c, live, denseEnd, count, scaledDelta, unscaledDelta);
                if (j == count || j == plainEnd) break;  // at the end, or at one for Advance
            }
            if (j == count) break;
            const uint32_t i = order[j++];
            if (!(flags[i] & FlagLive)) continue;
            const float dt = (flags[i] & FlagUnscaled) ? unscaledDelta : scaledDelta;
            if (sequenceState[i] == kSequenceUniform && CanRunFast(i)) MakeFast(i);
            if (lines[i].sequence.fast) {
                DenseOut(i);  // the records' pass left it here (a loop's end, or its first frame)
                SteppedBatch<1> batch;
                size_t arcs = 0;
                if (StepFastSequence(lines[i].sequence, scaledDelta, unscaledDelta, batch, 0, arcs)) {
                    batch.WorkOutWeights(arcs);
                    ApplyFastChildren(View(), batch.sequence[0], batch.weights);
                    DenseIn(i, j - 1);
                    continue;
                }
                // A loop's end Advance must take, with the columns up to date. It may run game
                // code; a change the tracks do not show sends the sequence back (LeaveFast),
                // otherwise it goes on fast from where Advance left it.
                SaveLine(i);
                lines[i].sequence.fast = false;
                Advance(i, dt);
                if (!Ended(i) && sequenceState[i] == kSequenceFast) {
                    LoadLine(i);
                    DenseIn(i, j - 1);
                }
                continue;
            }
            Advance(i, dt);
        }
        --depth;
        updating = false;
        Flush();
    }

    // Moves a root tween or sequence on by `dt`: its delay, start, loop ends and completion.
    void Advance(uint32_t i, float dt) {
        if (!(flags[i] & FlagStarted)) {
            info[i].delayLeft -= dt;
            if (info[i].delayLeft > kTimeEpsilon) return;
            dt = std::max(-info[i].delayLeft, 0.f);
            info[i].delayLeft = 0.f;
            time[i] = 0.f;
            Start(i);
            if (Ended(i)) return;
        }
        float t = time[i] + dt;
        const float dur = duration[i];
        int cycles = 0;
        while (t >= dur - kTimeEpsilon) {
            EvaluateCycle(i, dur);
            if (Ended(i)) return;
            // No reference into `info` is held across callbacks: they may grow it.
            const bool endless = info[i].loops < 0;
            if (!endless && ++info[i].loopsDone >= info[i].loops) {
                time[i] = dur;
                Finish(i);
                return;
            }
            if (dur <= 0.f) {  // an endless tween of no length holds its end
                time[i] = 0.f;
                return;
            }
            t = std::max(t - dur, 0.f);
            WrapCycle(i);
            if (Ended(i)) return;
            if (endless && ++cycles >= kMaxCyclesPerUpdate) t = std::fmod(t, dur);
        }
        time[i] = t;
        EvaluateCycle(i, t);
    }

    // Plain tweens only, each placed at the start for the sequence's whole length, played once:
    // then every evaluation of the sequence updates all of them at its own eased time and none
    // of their ends is passed before the sequence's. Each writes an object of its own, so the
    // order they are updated in (Sweep's follows the direction time runs) cannot show.
    bool IsUniform(uint32_t s) const {
        if (firstChild[s] == kNone) return false;
        for (uint32_t c = firstChild[s]; c != kNone; c = nextSibling[c]) {
            const Info& in = info[c];
            if (!IsSimpleKind(kind[c]) || in.loops != 1 || in.seqStart != 0.f || in.span != duration[s]) return false;
            for (uint32_t d = firstChild[s]; d != c; d = nextSibling[d])
                if (target[d] == target[c]) return false;
        }
        return true;
    }

    // A uniform sequence that has started, with no per-update callback on it or its tweens and no
    // completion on its tweens: nothing of it runs game code between its own start and end.
    bool CanRunFast(uint32_t s) const {
        if (!(flags[s] & FlagStarted) || info[s].onUpdate != kNone) return false;
        for (uint32_t c = firstChild[s]; c != kNone; c = nextSibling[c])
            if (!(flags[c] & FlagStarted) || info[c].onUpdate != kNone || info[c].onComplete != kNone) return false;
        return true;
    }

    // Copies a sequence's tweens to tracks for the fast path, and tells its shape: a pair of
    // rotations gets one line for the ends of both, a lone tween of one float none at all.
    void MakeFast(uint32_t s) {
        SequenceLine& line = lines[s].sequence;
        line.shape = kShapeRotations;
        int n = 0;
        for (uint32_t k = firstChild[s]; k != kNone; k = nextSibling[k], ++n) {
            Track track;
            track.target = target[k];
            for (int c = 0; c < 4; ++c) {
                track.from[c] = from[c][k];
                track.to[c] = to[c][k];
            }
            for (int a = 0; a < 2; ++a) track.arc[a] = arc[a][k];
            track.next = nextSibling[k];
            track.kind = kind[k];
            track.ease = ease[k];
            lines[k].track = track;
            if (n < 2) {
                line.child[n] = line.child[1] = k;
                line.target[n] = line.target[1] = target[k];
            }
            const uint32_t first = line.child[0];
            if (kind[k] != Kind::RotateFast || ease[k] != ease[first] || arc[0][k] != arc[0][first] ||
                arc[1][k] != arc[1][first])
                line.shape = kShapeAny;
            if (n == 0) {
                line.firstEase = ease[k];
                line.firstInvDuration = invDuration[k];
                line.firstKind = kind[k];
                const bool arcs = kind[k] == Kind::RotateFast;
                for (int a = 0; a < 2; ++a) line.firstArc[a] = arcs ? arc[a][k] : 0.f;
                line.firstTurns = arcs && !(arc[0][k] <= 0.f);
            }
        }
        const uint32_t first = line.child[0];
        if (line.shape == kShapeRotations && n == 2) {
            line.shape = kShapePair;
            PairTrack pair;
            for (int w = 0; w < 2; ++w)
                for (int c = 0; c < 4; ++c) {
                    pair.from[w][c] = from[c][line.child[w]];
                    pair.to[w][c] = to[c][line.child[w]];
                }
            lines[first].pair = pair;
        } else if (n == 1 && IsOneComponent(kind[first])) {
            line.shape = kShapeOne;
            line.ends[0] = from[0][first];
            line.ends[1] = to[0][first];
        }
        sequenceState[s] = kSequenceFast;
        LoadLine(s);
    }

    // The columns' time, direction and loops of a fast sequence onto its line, which from now on
    // holds them.
    void LoadLine(uint32_t s) {
        SequenceLine& line = lines[s].sequence;
        assert(!line.dense && "a sequence on a record is loaded from it (DenseOut)");
        line.time = time[s];
        line.duration = duration[s];
        line.loops = info[s].loops;
        line.loopsDone = info[s].loopsDone;
        line.loopType = info[s].loopType;
        line.ease = ease[s];
        line.reversed = (flags[s] & FlagReversed) != 0;
        line.unscaled = (flags[s] & FlagUnscaled) != 0;
        line.stepped = false;
        line.fast = true;
    }

    // A fast sequence's line back into the columns, with where its last evaluation left it as
    // StepFastSequence worked it out.
    void SaveLine(uint32_t s) {
        DenseOut(s);
        SequenceLine& line = lines[s].sequence;
        time[s] = line.time;
        flags[s] = static_cast<uint8_t>(line.reversed ? (flags[s] | FlagReversed) : (flags[s] & ~FlagReversed));
        info[s].loopsDone = line.loopsDone;
        if (line.stepped) {
            const float dur = line.duration;
            float p = std::min(line.time / dur, 1.f);
            if (line.reversed) p = 1.f - p;
            prevEased[s] = (line.ease == Ease::Linear ? p : EaseOf(line.ease, p)) * dur;
            prevPos[s] = p * dur;
            line.stepped = false;
        }
    }

    // Puts fast sequence `s`, at place `place` of the pass, on a record of its own if its shape
    // is one that can be shared (a pair of turning wings, or one tween of one float) and a shape
    // is found or free for it. The record takes its clock from the line.
    void DenseIn(uint32_t s, size_t place) {
        SequenceLine& line = lines[s].sequence;
        if (!line.fast || line.dense || (line.shape != kShapePair && line.shape != kShapeOne)) return;
        const uint32_t shape = ShapeOf(line);
        if (shape == kNone) return;
        uint32_t r;
        if (freeClocks.empty()) {
            r = static_cast<uint32_t>(clocks.size());
            clocks.emplace_back();
            freeClocks.reserve(clocks.capacity());
        } else {
            r = freeClocks.back();
            freeClocks.pop_back();
        }
        DenseClock& clock = clocks[r];
        clock.time = line.time;
        clock.loopsDone = line.loopsDone;
        clock.slot = s;
        clock.shape = static_cast<uint16_t>(shape);
        clock.reversed = line.reversed;
        clock.stepped = line.stepped;
        clock.target[0] = line.target[0];
        clock.target[1] = line.target[1];
        ++shapes[shape].users;
        clockOf[s] = r;
        line.dense = true;
        orderClock[place] = r;
    }

    // Takes a sequence off its record, if it is on one: its clock back on its line, the record
    // freed.
    void DenseOut(uint32_t s) {
        SequenceLine& line = lines[s].sequence;
        if (!line.dense) return;
        const uint32_t r = clockOf[s];
        DenseClock& clock = clocks[r];
        line.time = clock.time;
        line.loopsDone = clock.loopsDone;
        line.reversed = clock.reversed;
        line.stepped = clock.stepped;
        clock.slot = kNone;
        --shapes[clock.shape].users;
        freeClocks.push_back(r);
        clockOf[s] = kNone;
        line.dense = false;
    }

    // The shape equal to a fast sequence's settings and ends: one already held, else one no
    // sequence uses any more, made anew, else a new one up to kMaxShapes; kNone past that.
    uint32_t ShapeOf(const SequenceLine& line) {
        SharedShape key;
        std::memset(&key, 0, sizeof key);
        key.duration = line.duration;
        key.loops = line.loops;
        key.firstInvDuration = line.firstInvDuration;
        key.firstArc[0] = line.firstArc[0];
        key.firstArc[1] = line.firstArc[1];
        key.ease = line.ease;
        key.loopType = line.loopType;
        key.unscaled = line.unscaled;
        key.firstEase = line.firstEase;
        key.shape = line.shape;
        key.firstKind = line.firstKind;
        key.firstTurns = line.firstTurns;
        if (line.shape == kShapePair) key.pair = lines[line.child[0]].pair;
        uint32_t unused = kNone;
        for (uint32_t i = 0; i < shapes.size(); ++i) {
            if (std::memcmp(&shapes[i], &key, kSharedShapeKey) == 0) return i;
            if (shapes[i].users == 0 && unused == kNone) unused = i;
        }
        if (unused == kNone) {
            if (shapes.size() >= kMaxShapes) return kNone;
            unused = static_cast<uint32_t>(shapes.size());
            shapes.emplace_back();
        }
        std::memcpy(&shapes[unused], &key, sizeof key);  // padding and all
        return unused;
    }

    // Sends a fast sequence back to the general path, for a change its tracks do not show, or
    // before anything reads its time.
    void LeaveFast(uint32_t s) {
        if (kind[s] != Kind::Sequence) return;
        if (lines[s].sequence.fast) {
            SaveLine(s);
            lines[s].sequence.fast = false;
        }
        if (sequenceState[s] == kSequenceFast) sequenceState[s] = kSequenceUniform;
    }

    // Shows a tween or sequence at `local` seconds into its current loop.
    void EvaluateCycle(uint32_t i, float local) {
        const float dur = duration[i];
        float p = dur > 0.f ? std::min(local / dur, 1.f) : 1.f;
        if (flags[i] & FlagReversed) p = 1.f - p;
        if (kind[i] == Kind::Sequence)
            EvaluateSequence(i, p);
        else
            Apply(i, EaseOf(ease[i], p));
        RunOnUpdate(i);
    }

    void WrapCycle(uint32_t i) {
        if (info[i].loopType == LoopType::Yoyo) {
            flags[i] = static_cast<uint8_t>(flags[i] ^ FlagReversed);
            if (kind[i] == Kind::Sequence && !(flags[i] & FlagReversed)) prevPos[i] = -1.f;
            return;
        }
        if (kind[i] != Kind::Sequence) return;
        // A restart puts every child back at its start, last placed first, then runs from zero.
        const float fromEased = prevEased[i];
        prevEased[i] = 0.f;
        prevPos[i] = -1.f;
        Sweep(i, fromEased, 0.f, 0.f, 0.f);
    }

    void Finish(uint32_t i) {
        const uint32_t callback = info[i].onComplete;
        End(i);
        if (callback != kNone) callbacks.Get(callback)();
    }

    // `p` is the plain progress through the sequence's current loop (already reversed in a yoyo).
    void EvaluateSequence(uint32_t s, float p) {
        const float dur = duration[s];
        const float pos = p * dur;
        const float eased = EaseOf(ease[s], p) * dur;
        const float fromEased = prevEased[s];
        const float fromPos = prevPos[s];
        prevEased[s] = eased;
        prevPos[s] = pos;
        Sweep(s, fromEased, eased, fromPos, pos);
    }

    // Updates the children whose time range the eased sequence time crossed or lies in, and runs
    // the completions of those whose end the plain time passed going forward.
    void Sweep(uint32_t s, float fromEased, float toEased, float fromPos, float toPos) {
        const float lo = std::min(fromEased, toEased);
        const float hi = std::max(fromEased, toEased);
        const bool backward = toEased < fromEased;
        uint32_t c = backward ? info[s].last : firstChild[s];
        while (c != kNone) {
            const uint32_t following = backward ? info[c].prev : nextSibling[c];
            const float start = info[c].seqStart;
            const float end = start + info[c].span;
            if (end >= lo && start <= hi) {
                if (!(flags[c] & FlagStarted)) Start(c);  // reached for the first time
                if (flags[c] & FlagStarted) {
                    EvaluateChild(c, std::clamp(toEased - start, 0.f, info[c].span));
                    if (Ended(s)) return;
                }
            }
            // Only going forward; shifted by the epsilon both sides, so an end is passed in exactly
            // one evaluation.
            if (fromPos + kTimeEpsilon < end && end <= toPos + kTimeEpsilon &&
                info[c].onComplete != kNone) {
                callbacks.Get(info[c].onComplete)();
                if (Ended(s)) return;
            }
            c = following;
        }
    }

    // A tween in a sequence at `local` seconds from its start there, loops included.
    void EvaluateChild(uint32_t c, float local) {
        if (kind[c] == Kind::Call) return;
        const Info& in = info[c];
        float p = 1.f;
        if (local < in.span) {
            p = local * invDuration[c];
            if (in.loops > 1) {
                const int cycle = std::min(static_cast<int>(p), in.loops - 1);
                p -= static_cast<float>(cycle);
                if (in.loopType == LoopType::Yoyo && (cycle & 1)) p = 1.f - p;
            }
            p = std::min(p, 1.f);
        } else if (in.loopType == LoopType::Yoyo && !(in.loops & 1)) {
            p = 0.f;  // an even number of yoyo loops ends back at the start
        }
        Apply(c, EaseOf(ease[c], p));
        RunOnUpdate(c);
    }

    void CompleteNow(uint32_t i) {
        LeaveFast(i);
        Info& in = info[i];
        if (in.loops < 0) in.loops = in.loopsDone + 1;
        const float remaining =
            in.delayLeft + static_cast<float>(in.loops - in.loopsDone + 1) * duration[i] + 1.f;
        Advance(i, remaining);
    }

    // ---- building ----

    void Place(uint32_t s, uint32_t t, float at) {
        assert(kind[s] == Kind::Sequence && "Append, Join and Insert work on sequences");
        assert((flags[s] & FlagPending) && "fill a sequence before the Update after its creation");
        assert((flags[t] & FlagPending) && "place a tween in a sequence before the Update after its creation");
        assert(!(flags[t] & FlagChild) && "a tween can be in one sequence only");
        assert(kind[t] != Kind::Sequence && "sequences do not nest");
        Info& in = info[t];
        assert(in.loops >= 1 && "a tween in a sequence needs a finite number of loops");
        flags[t] = static_cast<uint8_t>(flags[t] | FlagChild);
        in.parent = s;
        in.seqStart = std::max(at, 0.f) + in.delayLeft;
        in.delayLeft = 0.f;
        in.span = duration[t] * static_cast<float>(in.loops);
        Info& seq = info[s];
        in.prev = seq.last;
        nextSibling[t] = kNone;
        if (seq.last != kNone)
            nextSibling[seq.last] = t;
        else
            firstChild[s] = t;
        seq.last = t;
        seq.lastStart = in.seqStart;
        SetDuration(s, std::max(duration[s], in.seqStart + in.span));
    }
};

// ---- TweenService ----

TweenService::TweenService() : _impl(std::make_unique<Impl>()) {}
TweenService::~TweenService() = default;

TweenRef TweenService::Move(Transform* transform, const Vector3& end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::Position, transform, duration);
    _impl->SetTo(i, end);
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::LocalMove(Transform* transform, const Vector3& end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::LocalPosition, transform, duration);
    _impl->SetTo(i, end);
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::LocalMoveY(Transform* transform, float end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::LocalY, transform, duration);
    _impl->to[0][i] = end;
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::LocalRotate(Transform* transform, const Vector3& endEuler, float duration, RotateMode mode) {
    assert(transform && "tween of no transform");
    if (mode == RotateMode::FastBeyond360) {
        const uint32_t i = _impl->Allocate(Kind::RotateBeyond360, transform, duration);
        _impl->SetTo(i, endEuler);
        return {this, _impl->HandleOf(i)};
    }
    const uint32_t i = _impl->Allocate(Kind::RotateFast, transform, duration);
    const Quaternion q = Euler(endEuler);
    _impl->to[0][i] = q.x;
    _impl->to[1][i] = q.y;
    _impl->to[2][i] = q.z;
    _impl->to[3][i] = q.w;
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::Scale(Transform* transform, const Vector3& end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::Scale, transform, duration);
    _impl->SetTo(i, end);
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::ScaleX(Transform* transform, float end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::ScaleX, transform, duration);
    _impl->to[0][i] = end;
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::ScaleY(Transform* transform, float end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::ScaleY, transform, duration);
    _impl->to[0][i] = end;
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::ScaleZ(Transform* transform, float end, float duration) {
    assert(transform && "tween of no transform");
    const uint32_t i = _impl->Allocate(Kind::ScaleZ, transform, duration);
    _impl->to[0][i] = end;
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::ColorTo(Material* material, const Color& end, float duration) {
    assert(material && "colour tween of no material");
    const uint32_t i = _impl->Allocate(Kind::MaterialColor, material, duration);
    _impl->SetTo(i, end);
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::ColorTo(Graphic* graphic, const Color& end, float duration) {
    assert(graphic && "colour tween of no graphic");
    const uint32_t i = _impl->Allocate(Kind::GraphicColor, graphic, duration);
    _impl->SetTo(i, end);
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::Float(float* value, float end, float duration) {
    assert(value && "float tween of no float");
    const uint32_t i = _impl->Allocate(Kind::Float, value, duration);
    _impl->to[0][i] = end;
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::Float(FloatGetter getter, FloatSetter setter, float end, float duration) {
    assert(getter && setter && "a float tween needs both a getter and a setter");
    const uint32_t i = _impl->Allocate(Kind::FloatSetter, nullptr, duration);
    _impl->to[0][i] = end;
    _impl->info[i].getter = _impl->getters.Add(std::move(getter));
    _impl->info[i].setter = _impl->setters.Add(std::move(setter));
    return {this, _impl->HandleOf(i)};
}

TweenRef TweenService::Sequence() {
    const uint32_t i = _impl->Allocate(Kind::Sequence, nullptr, 0.f);
    return {this, _impl->HandleOf(i)};
}

TweenHandle TweenService::DelayedCall(float seconds, TweenCallback call) {
    const uint32_t i = _impl->Allocate(Kind::Call, nullptr, seconds);
    if (call) _impl->info[i].onComplete = _impl->callbacks.Add(std::move(call));
    return _impl->HandleOf(i);
}

bool TweenService::IsActive(TweenHandle handle) const { return _impl->Find(handle) != kNone; }

void TweenService::Kill(TweenHandle handle, bool complete) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone) return;
    const uint32_t root = _impl->Root(i);
    if (!complete) {
        _impl->End(root);
        return;
    }
    ++_impl->depth;
    _impl->CompleteNow(root);
    --_impl->depth;
}

void TweenService::KillTarget(void* target) {
    if (!target) return;
    Impl& m = *_impl;
    const uint32_t n = static_cast<uint32_t>(m.flags.size());
    for (uint32_t i = 0; i < n; ++i)
        if (m.flags[i] != 0 && !m.Ended(i) && m.info[i].killTarget == target) m.End(m.Root(i));
}

void TweenService::KillAll() {
    Impl& m = *_impl;
    const uint32_t n = static_cast<uint32_t>(m.flags.size());
    for (uint32_t i = 0; i < n; ++i)
        if (m.flags[i] != 0) m.End(i);
    if (m.depth == 0) m.Flush();
}

void TweenService::Update(float scaledDelta, float unscaledDelta) { _impl->Update(scaledDelta, unscaledDelta); }

int TweenService::GetActiveCount() const { return _impl->active; }

void TweenService::SetEase(TweenHandle handle, Ease ease) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone) return;
    _impl->ease[i] = ease;
    // A fast sequence's line holds its own ease and its tweens' tracks theirs: copied again.
    _impl->LeaveFast(_impl->Root(i));
}

void TweenService::SetDelay(TweenHandle handle, float seconds) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone) return;
    assert(!(_impl->flags[i] & FlagChild) && "set a tween's delay before placing it in a sequence");
    assert(!(_impl->flags[i] & FlagStarted) && "a delay set after the tween started has no effect");
    _impl->info[i].delayLeft = std::max(seconds, 0.f);
}

void TweenService::SetLoops(TweenHandle handle, int loops, LoopType type) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone) return;
    assert(loops >= -1 && loops != 0 && "loops are a positive count or -1 for endless");
    assert(!(_impl->flags[i] & FlagChild) && "set a tween's loops before placing it in a sequence");
    _impl->info[i].loops = loops == 0 ? 1 : loops;
    _impl->info[i].loopType = type;
    _impl->LeaveFast(i);  // a fast sequence's line holds its loops
}

void TweenService::OnComplete(TweenHandle handle, TweenCallback callback) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone || !callback) return;
    Info& in = _impl->info[i];
    if (in.onComplete != kNone)
        _impl->callbacks.Get(in.onComplete) = std::move(callback);
    else
        in.onComplete = _impl->callbacks.Add(std::move(callback));
    // The completion of a tween in a sequence runs game code inside the sequence's loop.
    if (_impl->flags[i] & FlagChild) _impl->LeaveFast(_impl->Root(i));
}

void TweenService::OnUpdate(TweenHandle handle, TweenCallback callback) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone || !callback) return;
    Info& in = _impl->info[i];
    if (in.onUpdate != kNone)
        _impl->callbacks.Get(in.onUpdate) = std::move(callback);
    else
        in.onUpdate = _impl->callbacks.Add(std::move(callback));
    _impl->flags[i] = static_cast<uint8_t>(_impl->flags[i] & ~FlagSimple);
    // Its sequence now runs game code on every update: back to Advance.
    _impl->LeaveFast(_impl->Root(i));
}

void TweenService::SetUpdate(TweenHandle handle, bool unscaled) {
    const uint32_t i = _impl->Find(handle);
    if (i == kNone) return;
    _impl->LeaveFast(_impl->Root(i));  // a fast sequence's line holds its clock
    uint8_t& f = _impl->flags[i];
    f = static_cast<uint8_t>(unscaled ? (f | FlagUnscaled) : (f & ~FlagUnscaled));
}

void TweenService::SetTarget(TweenHandle handle, void* target) {
    const uint32_t i = _impl->Find(handle);
    if (i != kNone) _impl->info[i].killTarget = target;
}

void TweenService::Append(TweenHandle sequence, TweenHandle tween) {
    const uint32_t s = _impl->Find(sequence);
    const uint32_t t = _impl->Find(tween);
    if (s == kNone || t == kNone) return;
    _impl->Place(s, t, _impl->duration[s]);
}

void TweenService::Join(TweenHandle sequence, TweenHandle tween) {
    const uint32_t s = _impl->Find(sequence);
    const uint32_t t = _impl->Find(tween);
    if (s == kNone || t == kNone) return;
    _impl->Place(s, t, _impl->info[s].lastStart);
}

void TweenService::Insert(TweenHandle sequence, float atTime, TweenHandle tween) {
    const uint32_t s = _impl->Find(sequence);
    const uint32_t t = _impl->Find(tween);
    if (s == kNone || t == kNone) return;
    _impl->Place(s, t, atTime);
}

void TweenService::AppendInterval(TweenHandle sequence, float seconds) {
    const uint32_t s = _impl->Find(sequence);
    if (s == kNone) return;
    assert(_impl->kind[s] == Kind::Sequence && "AppendInterval works on sequences");
    _impl->SetDuration(s, _impl->duration[s] + std::max(seconds, 0.f));
}

void TweenService::AppendCallback(TweenHandle sequence, TweenCallback callback) {
    const uint32_t s = _impl->Find(sequence);
    if (s == kNone) return;
    const uint32_t c = _impl->Allocate(Kind::Call, nullptr, 0.f);
    if (callback) _impl->info[c].onComplete = _impl->callbacks.Add(std::move(callback));
    _impl->Place(s, c, _impl->duration[s]);
}

// ---- TweenRef ----

bool TweenRef::IsActive() const { return _service && _service->IsActive(_handle); }

void TweenRef::Kill(bool complete) const {
    if (_service) _service->Kill(_handle, complete);
}

TweenRef TweenRef::SetEase(Ease ease) const {
    if (_service) _service->SetEase(_handle, ease);
    return *this;
}

TweenRef TweenRef::SetDelay(float seconds) const {
    if (_service) _service->SetDelay(_handle, seconds);
    return *this;
}

TweenRef TweenRef::SetLoops(int loops, LoopType type) const {
    if (_service) _service->SetLoops(_handle, loops, type);
    return *this;
}

TweenRef TweenRef::OnComplete(TweenCallback callback) const {
    if (_service) _service->OnComplete(_handle, std::move(callback));
    return *this;
}

TweenRef TweenRef::OnUpdate(TweenCallback callback) const {
    if (_service) _service->OnUpdate(_handle, std::move(callback));
    return *this;
}

TweenRef TweenRef::SetUpdate(bool unscaled) const {
    if (_service) _service->SetUpdate(_handle, unscaled);
    return *this;
}

TweenRef TweenRef::SetTarget(void* target) const {
    if (_service) _service->SetTarget(_handle, target);
    return *this;
}

TweenRef TweenRef::Append(TweenHandle tween) const {
    if (_service) _service->Append(_handle, tween);
    return *this;
}

TweenRef TweenRef::Join(TweenHandle tween) const {
    if (_service) _service->Join(_handle, tween);
    return *this;
}

TweenRef TweenRef::Insert(float atTime, TweenHandle tween) const {
    if (_service) _service->Insert(_handle, atTime, tween);
    return *this;
}

TweenRef TweenRef::AppendInterval(float seconds) const {
    if (_service) _service->AppendInterval(_handle, seconds);
    return *this;
}

TweenRef TweenRef::AppendCallback(TweenCallback callback) const {
    if (_service) _service->AppendCallback(_handle, std::move(callback));
    return *this;
}

TweenRef TweenGroup::Add(TweenRef tween) {
    if (tween.GetService()) Add(*tween.GetService(), tween.GetHandle());
    return tween;
}

TweenHandle TweenGroup::Add(TweenService& service, TweenHandle handle) {
    if (!handle) return handle;
    _service = &service;
    for (TweenHandle& kept : _handles)
        if (!service.IsActive(kept)) {
            kept = handle;
            return handle;
        }
    _handles.push_back(handle);
    return handle;
}

void TweenGroup::KillAll() {
    if (!_service) return;
    for (TweenHandle& kept : _handles) {
        _service->Kill(kept);
        kept = TweenHandle{};
    }
}

}  // namespace engine
