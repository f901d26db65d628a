#pragma once
// The scripted input device: replays a list of timed gestures into Input, through the same events
// a touch screen and a keyboard send. Lines of a script file:
//   T down X Y | T move X Y | T up X Y     finger 0, X Y in screen pixels from the top-left
//   T tap tile Q R                         press and release on a tile, over two frames
//   T drag tile Q1 R1 tile Q2 R2           press on one tile, move to the other over 0.5 s, release
//   T key escape                           press and release a key (escape, back, w, a, s, d)
//   T pinch DELTA                          two fingers around the pointer, DELTA pixels apart more
// T is in game seconds. Blank lines and lines starting with '#' are skipped.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

enum class InputScriptCommand : std::uint8_t { Down, Move, Up, TapTile, DragTile, Key, Pinch };

struct InputScriptEntry {
    double Time = 0.0;
    InputScriptCommand Command = InputScriptCommand::Down;
    Vector2 Point{0.f};  // down, move, up: pixels from the top-left, as in the file
    int Q = 0;           // tap tile, drag start tile
    int R = 0;
    int Q2 = 0;  // drag end tile
    int R2 = 0;
    engine::Key KeyCode = engine::Key::Unknown;
    float Delta = 0.f;  // pinch: change of the distance between the fingers, pixels
    int Line = 0;       // line in the file; 0 for entries added by code

    static InputScriptEntry Down(double time, float x, float y);
    static InputScriptEntry Move(double time, float x, float y);
    static InputScriptEntry Up(double time, float x, float y);
    static InputScriptEntry TapTile(double time, int q, int r);
    static InputScriptEntry DragTile(double time, int q1, int r1, int q2, int r2);
    static InputScriptEntry PressKey(double time, engine::Key key);
    static InputScriptEntry Pinch(double time, float delta);
};

class InputScript {
  public:
    // Engine screen pixels (bottom-left origin) of a tile's centre now, or nothing when the tile
    // is not on the map or not on the screen.
    using TileResolver = std::function<std::optional<Vector2>(int q, int r)>;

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
    // Needed to turn the file's top-left pixels into engine pixels.
    void SetScreenHeight(float height);

    // Called once per frame, just before Input::BeginFrame: pushes every event whose time has come.
    // Steps of a gesture that must be seen in separate frames wait for the next call.
    void Update(double gameTime, Input& input);
    bool IsDone() const;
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
    TileResolver _resolver;
    std::vector<std::string> _problems;
};

}  // namespace engine
