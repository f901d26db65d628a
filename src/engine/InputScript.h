#pragma once
// The scripted input device: replays a list of timed gestures into Input, through the same events
// a touch screen, a mouse and a keyboard send. Lines of a script file:
//   T down X Y | T move X Y | T up X Y     finger 0, X Y in screen pixels from the top-left
//   T tap TARGET                           press and release on a target, over two frames
//   T drag TARGET TARGET                   press on one, move to the other over 0.5 s, release
//   T key escape                           press and release a key (escape, back, w, a, s, d)
//   T pinch DELTA [X Y]                    two fingers around the pointer (or X Y), DELTA pixels
//                                          apart more at the end
//   T wheel STEPS                          mouse wheel steps, positive away from the player
// A TARGET is a word the one who runs the script has taught the reader (AddTargetKind), followed
// by two whole numbers or by one name ("cell 3 -1", "button Exit"); the runner also resolves
// targets to screen points, at the moment they are played. T is in game seconds. Blank lines and
// lines starting with '#' are skipped.
//
// A recorded game (what --record writes) adds lines without a time, replayed frame for frame:
//   seed N                                 the seed the game was played with
//   frame DT                               the next frame lasts DT seconds; the lines below it
//                                          up to the next frame line belong to that frame
//   screen W H | focus on|off              the screen size and window focus from that frame on
//   finger down|move|up ID X Y             the raw input events of the frame, in the order they
//   mouse move X Y | mouse down|up B X Y   came; X Y are exact engine pixels (origin bottom-left),
//   wheel STEPS | key down|up NAME         B is left, right or middle
// Both kinds may share a file: timed lines play by game time, recorded lines by frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

enum class InputScriptCommand : std::uint8_t { Down, Move, Up, Tap, Drag, Key, Pinch, Wheel };

// What follows a target kind's word in a script line.
enum class InputScriptTargetArgs : std::uint8_t { TwoWholeNumbers, OneName };

// A kind of target scripts may name: its word, what follows it, and the names messages give to
// its arguments ("Q R", "NAME").
struct InputScriptTargetKind {
    std::uint8_t Kind = 0;
    std::string Word;
    InputScriptTargetArgs Args = InputScriptTargetArgs::TwoWholeNumbers;
    std::string ArgNames;
};

// What a tap or a drag aims at: a kind the runner taught the script (its own number for it) and
// the kind's arguments.
struct InputScriptTarget {
    std::uint8_t Kind = 0;
    int Q = 0;  // the two whole numbers
    int R = 0;
    std::string Name;  // the name
};

struct InputScriptEntry {
    double Time = 0.0;
    InputScriptCommand Command = InputScriptCommand::Down;
    Vector2 Point{0.f};    // down, move, up, a pinch's centre: pixels from the top-left, as in the file
    bool AtPoint = false;  // a pinch around Point rather than the pointer
    int Q = 0;             // the numbers of a tap's target, a drag's start
    int R = 0;
    int Q2 = 0;  // the numbers of a drag's end
    int R2 = 0;
    engine::Key KeyCode = engine::Key::Unknown;
    float Delta = 0.f;  // pinch: change of the distance between the fingers, pixels; wheel: steps
    int Line = 0;       // line in the file; 0 for entries added by code
    // The kinds of the two targets and their names (for kinds that take a name).
    std::uint8_t Kind = 0;
    std::uint8_t Kind2 = 0;
    std::string Name;
    std::string Name2;

    InputScriptTarget From() const { return {Kind, Q, R, Name}; }
    InputScriptTarget To() const { return {Kind2, Q2, R2, Name2}; }

    static InputScriptEntry Down(double time, float x, float y);
    static InputScriptEntry Move(double time, float x, float y);
    static InputScriptEntry Up(double time, float x, float y);
    static InputScriptEntry PressKey(double time, engine::Key key);
    static InputScriptEntry Pinch(double time, float delta);
    static InputScriptEntry PinchAt(double time, float delta, float x, float y);
    static InputScriptEntry Wheel(double time, float steps);
    static InputScriptEntry Tap(double time, const InputScriptTarget& target);
    static InputScriptEntry Drag(double time, const InputScriptTarget& from, const InputScriptTarget& to);
};

// One frame of a recorded game: how long it lasted, the screen size and focus it began with
// when they changed, and where its input events lie in the script's list of them.
struct RecordedFrame {
    double Delta = 0.0;
    int Width = 0;  // 0 0: unchanged
    int Height = 0;
    int Focus = -1;  // -1 unchanged, 0 lost, 1 gained
    std::size_t FirstEvent = 0;
    std::size_t EventCount = 0;
};

class InputScript {
public:
    // Engine screen pixels (bottom-left origin) of a target now, or nothing when it is not on the
    // screen.
    using TargetResolver = std::function<std::optional<Vector2>(const InputScriptTarget& target)>;

    static constexpr int ScriptFingerId = 0;
    static constexpr int PinchFingerIdA = 1;
    static constexpr int PinchFingerIdB = 2;
    static constexpr double DragSeconds = 0.5;
    static constexpr int DragMoves = 10;
    static constexpr double PinchSeconds = 0.25;
    static constexpr int PinchMoves = 5;
    static constexpr float PinchStartDistance = 200.f;

    InputScript();
    ~InputScript();
    InputScript(InputScript&&) noexcept;
    InputScript& operator=(InputScript&&) noexcept;

    // Teaches the reader a kind of target: `word`, then its arguments, named in messages by
    // `argNames` ("Q R", "NAME"). Targets of it carry `kind`. Before Parse; a word taught twice
    // keeps its first kind.
    void AddTargetKind(std::uint8_t kind, std::string_view word, InputScriptTargetArgs args, std::string_view argNames);

    // Both add to what is already scheduled. On a bad line nothing is added and `error` reads
    // "<source>:<line>: <problem>".
    bool LoadFromFile(const std::string& path, std::string* error);
    bool Parse(std::string_view text, std::string_view sourceName, std::string* error);
    // Schedules an entry the way a script line would.
    void Add(const InputScriptEntry& entry);

    // The recorded frames, in order; the k-th call of Update pushes the k-th frame's events.
    std::size_t GetRecordedFrameCount() const { return _frames.size(); }
    const RecordedFrame& GetRecordedFrame(std::size_t index) const { return _frames[index]; }
    std::optional<std::uint64_t> GetRecordedSeed() const { return _seed; }
    // The line a recording writes for an event; Parse reads it back to the same event.
    static std::string FormatRecordedEvent(const InputEvent& event);
    // The number text a recording writes: it reads back to the same value, bit for bit.
    static std::string FormatExact(double value);
    static std::string FormatExact(float value);
    const std::vector<InputScriptEntry>& GetEntries() const;

    void SetTargetResolver(TargetResolver resolver);
    // Needed to turn the file's top-left pixels into engine pixels.
    void SetScreenHeight(float height);

    // Called once per frame, just before Input::BeginFrame: pushes every event whose time has come.
    // Steps of a gesture that must be seen in separate frames wait for the next call.
    void Update(double gameTime, Input& input);
    bool IsDone() const;
    // Forgets every entry once all have been played, keeping the storage, so a player that adds
    // gestures for ever (the demo) neither grows nor allocates.
    void ForgetPlayed();
    // Gestures that could not be played (a target with no screen point), one line each, naming
    // the script line.
    const std::vector<std::string>& GetProblems() const;

private:
    struct Step;
    struct Gesture;
    void AddFrom(const InputScriptEntry& entry, std::string_view sourceName);
    void MergeAdded();
    void Push(Step& step, Gesture& gesture, Input& input);

    std::vector<InputScriptEntry> _entries;
    std::vector<Step> _steps;
    std::vector<Step> _adding;  // steps of the entries being added, not yet placed
    std::vector<Gesture> _gestures;
    std::size_t _next = 0;
    int _frame = 0;
    float _screenHeight = 1280.f;
    TargetResolver _resolver;
    std::vector<InputScriptTargetKind> _kinds;
    std::vector<std::string> _problems;
    std::vector<RecordedFrame> _frames;
    std::vector<InputEvent> _recordedEvents;
    std::optional<std::uint64_t> _seed;
};

}  // namespace engine
