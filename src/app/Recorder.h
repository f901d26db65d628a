#pragma once
// The recorder of a game as it is played (--record FILE): every frame's time step, the screen
// size and window focus when they change, and every input event in the order it came, whichever
// device sent it. `--script FILE` replays such a file frame for frame, so a game played in a
// window at any frame rate plays again headless to the same state, byte for byte.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace engine {
class Engine;
class InputScript;
}  // namespace engine

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Open(const std::string& path, std::uint64_t seed, std::string* error);
    // From here on every event queued into the engine's input is recorded.
    void Attach(engine::Engine& engine);
    // Just before a frame runs: the step it lasts, and the screen and focus it begins with.
    void BeforeStep(engine::Engine& engine, double deltaSeconds);
    // After the frame ran: writes it with the events it took in.
    void AfterStep();
    // Detaches and closes the file; false (with the reason) when it could not be written whole.
    bool Close(std::string* error);

private:
    static void Tap(void* self, const engine::InputEvent& event);

    std::FILE* _file = nullptr;
    std::string _path;
    engine::Engine* _engine = nullptr;
    std::vector<engine::InputEvent> _events;
    double _delta = 0;
    int _width = 0;
    int _height = 0;
    bool _focused = true;
    bool _screenChanged = false;
    bool _focusChanged = false;
    long _frames = 0;
};

// A replay of recorded frames: before frame `frameIndex` runs, applies its screen size and focus
// and returns its recorded step; past the recording (or without one) returns `deltaSeconds`.
double ApplyRecordedFrame(const engine::InputScript& script, engine::Engine& engine, long frameIndex,
                          double deltaSeconds);
