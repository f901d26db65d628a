/*
 * Turns a live game into a text log and feeds such a log back. Input events arrive through a tap
 * on the engine's input and wait in a list; BeforeStep notes what a frame begins with, and
 * AfterStep writes it with the waiting events under one frame line. The two must bracket each
 * frame in that order, after Open and Attach. ApplyRecordedFrame is the reading side: it works on
 * a parsed script and shares no state with the recorder.
 */
#include "app/Recorder.h"

#include <cerrno>
#include <charconv>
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
    // _frames stays 0 until the first AfterStep, so the first frame always states its size. Focus
    // has no such rule: a game that starts focused writes no focus line until it loses focus.
    _screenChanged = _frames == 0 || w != _width || h != _height;
    _width = w;
    _height = h;
    _focusChanged = engine.IsFocused() != _focused;
    _focused = engine.IsFocused();
}

void Recorder::AfterStep() {
    if (!_file) return;
    // The frame line costs no allocation; events and changes are rare enough to be written plainly.
    char frame[64] = "frame ";
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    // The last byte is held back for the newline: a step of 0.25 becomes "frame 0.25" and a
    // newline, 11 bytes.
    const auto [end, ec] = std::to_chars(frame + 6, frame + sizeof frame - 1, _delta);
    *end = '\n';
    std::fwrite(frame, 1, static_cast<std::size_t>(end + 1 - frame), _file);
    if (_screenChanged) std::fprintf(_file, "screen %d %d\n", _width, _height);
    if (_focusChanged) std::fputs(_focused ? "focus on\n" : "focus off\n", _file);
    for (const engine::InputEvent& e : _events) {
        std::fputs(engine::InputScript::FormatRecordedEvent(e).c_str(), _file);
        std::fputc('\n', _file);
    }
    _events.clear();
    if (++_frames % kFlushFrames == 0) std::fflush(_file);
}

bool Recorder::Close(std::string* error) {
    // The input holds a raw pointer to this recorder, so the tap goes first, even when no file is
    // open; the engine must still be alive here.
    if (_engine) _engine->GetInput().SetEventTap(nullptr, nullptr);
    _engine = nullptr;
    if (!_file) return true;
    // Read before fclose, which ends the stream. fclose writes out what is still buffered, so its
    // own result counts too.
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
    // A frame without a size change leaves the screen as it is; likewise a negative Focus keeps
    // the current focus.
    if (frame.Width > 0 && frame.Height > 0) engine.App().SetScreenSize(frame.Width, frame.Height);
    if (frame.Focus >= 0) engine.SetFocus(frame.Focus == 1);
    return frame.Delta;
}
