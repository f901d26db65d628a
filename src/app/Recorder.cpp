#include "app/Recorder.h"

#include <cerrno>
#include <cstring>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"

namespace {
// A crash loses at most about a second of the recording.
constexpr long kFlushFrames = 60;
}  // namespace

Recorder::~Recorder() { Close(nullptr); }

bool Recorder::Open(const std::string& path, std::uint64_t seed, std::string* error) {
    _path = path;
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        if (error) *error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(_file,
                 "# hexhive recording: replay it with hexhive --headless --script FILE, with the same\n"
                 "# build, content and level, from the data folder the game started with.\n"
                 "seed %llu\n",
                 static_cast<unsigned long long>(seed));
    _events.reserve(256);
    return true;
}

void Recorder::Attach(engine::Engine& engine) {
    _engine = &engine;
    engine.GetInput().SetEventTap(&Recorder::Tap, this);
}

void Recorder::Tap(void* self, const engine::InputEvent& event) { static_cast<Recorder*>(self)->_events.push_back(event); }

void Recorder::BeforeStep(engine::Engine& engine, double deltaSeconds) {
    _delta = deltaSeconds;
    const int w = engine.App().GetScreenWidth(), h = engine.App().GetScreenHeight();
    _screenChanged = _frames == 0 || w != _width || h != _height;
    _width = w;
    _height = h;
    _focusChanged = engine.IsFocused() != _focused;
    _focused = engine.IsFocused();
}

void Recorder::AfterStep() {
    if (!_file) return;
    _line = "frame " + engine::InputScript::FormatExact(_delta) + "\n";
    if (_screenChanged) _line += "screen " + std::to_string(_width) + " " + std::to_string(_height) + "\n";
    if (_focusChanged) _line += _focused ? "focus on\n" : "focus off\n";
    for (const engine::InputEvent& e : _events) {
        _line += engine::InputScript::FormatRecordedEvent(e);
        _line += '\n';
    }
    _events.clear();
    std::fwrite(_line.data(), 1, _line.size(), _file);
    if (++_frames % kFlushFrames == 0) std::fflush(_file);
}

bool Recorder::Close(std::string* error) {
    if (_engine) _engine->GetInput().SetEventTap(nullptr, nullptr);
    _engine = nullptr;
    if (!_file) return true;
    const bool ok = std::ferror(_file) == 0;
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    if (!(ok && closed)) {
        if (error) *error = "could not write the whole recording to " + _path;
        return false;
    }
    return true;
}

double ApplyRecordedFrame(const engine::InputScript& script, engine::Engine& engine, long frameIndex,
                          double deltaSeconds) {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= script.GetRecordedFrameCount()) return deltaSeconds;
    const engine::RecordedFrame& frame = script.GetRecordedFrame(static_cast<std::size_t>(frameIndex));
    if (frame.Width > 0 && frame.Height > 0) engine.App().SetScreenSize(frame.Width, frame.Height);
    if (frame.Focus >= 0) engine.SetFocus(frame.Focus == 1);
    return frame.Delta;
}
