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
// A TARGET is "tile Q R" (a tile's centre), "label Q R" (a tile's price label) or "button NAME"
// (the middle of the active button of that object name); the one who runs the script resolves
// them to screen points at the moment they are played. T is in game seconds. Blank lines and
// lines starting with '#' are skipped.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

enum class InputScriptCommand : std::uint8_t { Down, Move, Up, TapTile, DragTile, Key, Pinch, Wheel };

// What a tap or a drag aims at.
enum class InputScriptTargetKind : std::uint8_t { Tile, Label, Button };

struct InputScriptTarget {
    InputScriptTargetKind Kind = InputScriptTargetKind::Tile;
    int Q = 0;  // tile and label
    int R = 0;
    std::string Name;  // button
};

struct InputScriptEntry {
    double Time = 0.0;
    InputScriptCommand Command = InputScriptCommand::Down;
    Vector2 Point{0.f};  // down, move, up, a pinch's centre: pixels from the top-left, as in the file
    bool AtPoint = false;  // a pinch around Point rather than the pointer
    int Q = 0;           // tap tile, drag start tile
    int R = 0;
    int Q2 = 0;  // drag end tile
    int R2 = 0;
    engine::Key KeyCode = engine::Key::Unknown;
    float Delta = 0.f;  // pinch: change of the distance between the fingers, pixels; wheel: steps
    int Line = 0;       // line in the file; 0 for entries added by code
    // The kinds of the two targets (Q R and Q2 R2 for tiles and labels) and their button names.
    InputScriptTargetKind Kind = InputScriptTargetKind::Tile;
    InputScriptTargetKind Kind2 = InputScriptTargetKind::Tile;
    std::string Name;
    std::string Name2;

    InputScriptTarget From() const { return {Kind, Q, R, Name}; }
    InputScriptTarget To() const { return {Kind2, Q2, R2, Name2}; }

    static InputScriptEntry Down(double time, float x, float y);
    static InputScriptEntry Move(double time, float x, float y);
    static InputScriptEntry Up(double time, float x, float y);
    static InputScriptEntry TapTile(double time, int q, int r);
    static InputScriptEntry DragTile(double time, int q1, int r1, int q2, int r2);
    static InputScriptEntry PressKey(double time, engine::Key key);
    static InputScriptEntry Pinch(double time, float delta);
    static InputScriptEntry PinchAt(double time, float delta, float x, float y);
    static InputScriptEntry Wheel(double time, float steps);
    static InputScriptEntry Tap(double time, const InputScriptTarget& target);
    static InputScriptEntry Drag(double time, const InputScriptTarget& from, const InputScriptTarget& to);
};

class InputScript {
  public:
    // Engine screen pixels (bottom-left origin) of a tile's centre now, or nothing when the tile
    // is not on the map or not on the screen.
    using TileResolver = std::function<std::optional<Vector2>(int q, int r)>;
    // The same for any target.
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

    // Both add to what is already scheduled. On a bad line nothing is added and `error` reads
    // "<source>:<line>: <problem>".
    bool LoadFromFile(const std::string& path, std::string* error);
    bool Parse(std::string_view text, std::string_view sourceName, std::string* error);
    // Schedules an entry the way a script line would.
    void Add(const InputScriptEntry& entry);
    const std::vector<InputScriptEntry>& GetEntries() const;

    void SetTileResolver(TileResolver resolver);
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
    // Gestures that could not be played (a tile with no screen point), one line each, naming the
    // script line.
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
    std::vector<std::string> _problems;
};

}  // namespace engine
