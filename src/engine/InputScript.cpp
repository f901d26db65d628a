// Input scripts and recordings behind InputScript.h. In this file, in order:
// - reading a line: words, numbers, key names, targets, a script line (`ParseLine`) and a recorded
//   one (`ParseRecordedLine`), each with a message naming the problem
// - `InputScriptEntry`'s constructors: the touches, taps, drags, keys, wheel and pinches
// - `Step` and `Gesture`: the events an entry becomes, each at its time
// - loading: `LoadFromFile`, `Parse`, and entries turned into steps in time order (`AddFrom`)
// - settings, state and the exact text of numbers and recorded events
// - playing: `Update` sends what is due, recorded frames first; `Push` sends one step

#include "engine/InputScript.h"
#include "engine/AtomicFile.h"
#include "engine/Text_internal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Game time reaches a script time by adding frame steps, which can fall short by a rounding error.
constexpr double TimeSlack = 1e-6;

// The words are views into the given line, so they are good only while the text behind them lives.
// Whitespace includes '\r', so a line from a file with Windows line ends splits the same way as
// any other.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // At trailing blanks both loops above can reach the end with no letters between them.
        // Without this check an empty word would be added, and Parse reads words[0][0] without
        // looking at the length.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Reads the whole word as a number or returns nothing. std::from_chars ignores the locale, so the
// decimal point is '.' on every machine, and it takes neither leading blanks nor a leading '+'.
template <class T>
std::optional<T> ParseNumber(std::string_view word) {
    T value{};
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // Both checks are needed: ec catches a word with no number or one too large for T, while ptr
    // catches leftovers. "12px" reads 12 without an error but stops at 'p', so it is refused.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // std::from_chars accepts "inf" and "nan". A NaN would also pass range tests such as `<
        // 0.0`, and as a step time it would break the ordering that MergeAdded sorts by.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Matching is exact and lower case. Script lines and recorded lines share this table, and KeyName
// writes the same words for recordings, so a key added here needs its name there and in the error
// messages that list the keys.
std::optional<Key> ScriptKey(std::string_view name) {
    if (name == "escape") return Key::Escape;
    if (name == "back") return Key::Back;
    if (name == "w") return Key::W;
    if (name == "a") return Key::A;
    if (name == "s") return Key::S;
    if (name == "d") return Key::D;
    return std::nullopt;
}

using text::Quoted;

constexpr const char* kTargetForms = "\"tile Q R\", \"label Q R\" or \"button NAME\"";

// Reads "tile Q R", "label Q R" or "button NAME" from w[at] and moves `at` past it; on a
// problem returns its description, naming the command.
std::optional<std::string> ParseTarget(const std::vector<std::string_view>& w, std::size_t& at,
                                       InputScriptTarget& target) {
    // Needs at least two words in w; ParseLine has checked that before it calls.
    const std::string cmd = Quoted(w[1]);
    const std::string forms = w[1] == "drag" ? cmd + " needs two targets, each " + kTargetForms
                                             : cmd + " needs a target: " + kTargetForms;
    if (at >= w.size()) return forms;
    const std::string_view kind = w[at];
    if (kind == "tile" || kind == "label") {
        // Both numbers must be present before they are read. For "1 tap tile 3" there are 4 words
        // and `at` is 2, so at + 2 is 4 and the form is explained instead of reading past the end.
        if (at + 2 >= w.size()) return forms;
        std::optional<int> q = ParseNumber<int>(w[at + 1]);
        std::optional<int> r = ParseNumber<int>(w[at + 2]);
        if (!q || !r) return "\"" + std::string(w[1]) + " " + std::string(kind) + "\" needs Q and R as whole numbers";
        target.Kind = kind == "tile" ? InputScriptTargetKind::Tile : InputScriptTargetKind::Label;
        target.Q = *q;
        target.R = *r;
        // Moving `at` lets a second call read the next target. In "0 drag tile 1 2 button ok" it
        // goes from 2 to 5 and then to 7, the number of words, which tells the caller that nothing
        // is left over.
        at += 3;
        return std::nullopt;
    }
    if (kind == "button") {
        if (at + 1 >= w.size()) return forms;
        target.Kind = InputScriptTargetKind::Button;
        // A name is one word, since the line was split at whitespace. It is copied because the
        // entry outlives the text being parsed.
        target.Name = std::string(w[at + 1]);
        at += 2;
        return std::nullopt;
    }
    return forms;
}

// Gives the wording for a target in the messages that Push stores when a gesture is skipped.
std::string Describe(const InputScriptTarget& t) {
    switch (t.Kind) {
        case InputScriptTargetKind::Tile: return "tile (" + std::to_string(t.Q) + ", " + std::to_string(t.R) + ")";
        case InputScriptTargetKind::Label: return "label (" + std::to_string(t.Q) + ", " + std::to_string(t.R) + ")";
        case InputScriptTargetKind::Button: return "button " + Quoted(t.Name);
    }
    return "target";
}

// Reads one non-blank line; on a problem returns its description.
std::optional<std::string> ParseLine(const std::vector<std::string_view>& w, InputScriptEntry& e) {
    // The caller must pass at least one word. When a problem is returned, the entry may already be
    // partly filled, so it has to be thrown away, as Parse does.
    std::optional<double> time = ParseNumber<double>(w[0]);
    if (!time || *time < 0.0) return Quoted(w[0]) + " is not a time in seconds (a number, 0 or more)";
    if (w.size() < 2) return "a time needs a command after it";
    // Set before the commands are told apart, because the tap and drag branches pass e.Time on
    // when they build their entry.
    e.Time = *time;
    const std::string_view cmd = w[1];
    if (cmd == "down" || cmd == "move" || cmd == "up") {
        // The count includes the time and the command itself, so two coordinates make four words.
        // The other commands below count the same way.
        if (w.size() != 4) return Quoted(cmd) + " needs X and Y, screen pixels from the top-left";
        std::optional<float> x = ParseNumber<float>(w[2]);
        std::optional<float> y = ParseNumber<float>(w[3]);
        if (!x || !y) return Quoted(cmd) + " needs X and Y as numbers";
        e.Command = cmd == "down"   ? InputScriptCommand::Down
                    : cmd == "move" ? InputScriptCommand::Move
                                    : InputScriptCommand::Up;
        e.Point = Vector2(*x, *y);
        return std::nullopt;
    }
    if (cmd == "tap") {
        std::size_t at = 2;
        InputScriptTarget target;
        if (std::optional<std::string> problem = ParseTarget(w, at, target)) return problem;
        // ParseTarget stops after one target, so `at` short of the end means extra words, which
        // are refused rather than ignored.
        if (at != w.size()) return std::string("\"tap\" takes one target: ") + kTargetForms;
        // Tap builds a whole new entry that knows nothing of the file, so the line number is
        // carried across the assignment. Push needs it to say which line was skipped.
        const int line = e.Line;
        e = InputScriptEntry::Tap(e.Time, target);
        e.Line = line;
        return std::nullopt;
    }
    if (cmd == "drag") {
        std::size_t at = 2;
        InputScriptTarget from, to;
        if (std::optional<std::string> problem = ParseTarget(w, at, from)) return problem;
        if (std::optional<std::string> problem = ParseTarget(w, at, to)) return problem;
        if (at != w.size()) return std::string("\"drag\" takes two targets, each ") + kTargetForms;
        // The line number is kept across the assignment for the same reason as for a tap.
        const int line = e.Line;
        e = InputScriptEntry::Drag(e.Time, from, to);
        e.Line = line;
        return std::nullopt;
    }
    if (cmd == "wheel") {
        if (w.size() != 3) return "\"wheel\" needs one number of STEPS";
        std::optional<float> steps = ParseNumber<float>(w[2]);
        if (!steps) return "\"wheel\" needs STEPS as a number";
        e.Command = InputScriptCommand::Wheel;
        e.Delta = *steps;
        return std::nullopt;
    }
    if (cmd == "key") {
        if (w.size() != 3) return "\"key\" needs one key name";
        std::optional<Key> key = ScriptKey(w[2]);
        if (!key) return "unknown key " + Quoted(w[2]) + " (escape, back, w, a, s or d)";
        e.Command = InputScriptCommand::Key;
        e.KeyCode = *key;
        return std::nullopt;
    }
    if (cmd == "pinch") {
        // Three words are time, command and DELTA; five add a centre. Four would be an X without
        // its Y.
        if (w.size() != 3 && w.size() != 5) return "\"pinch\" needs one DELTA in pixels, and may name its centre X Y";
        std::optional<float> delta = ParseNumber<float>(w[2]);
        if (!delta) return "\"pinch\" needs DELTA as a number of pixels";
        e.Command = InputScriptCommand::Pinch;
        e.Delta = *delta;
        if (w.size() == 5) {
            std::optional<float> x = ParseNumber<float>(w[3]);
            std::optional<float> y = ParseNumber<float>(w[4]);
            if (!x || !y) return "\"pinch\" needs its centre X Y as numbers";
            e.Point = Vector2(*x, *y);
            // Tells Push to take the centre from Point. Without it the pinch is centred on the
            // pointer's position when it starts.
            e.AtPoint = true;
        }
        return std::nullopt;
    }
    return "unknown command " + Quoted(cmd) + " (down, move, up, tap, drag, key, pinch or wheel)";
}

// The reverse of ScriptKey, used when an event is written out. The words must stay equal to the
// ones ScriptKey reads.
const char* KeyName(Key key) {
    switch (key) {
        case Key::Escape: return "escape";
        case Key::Back: return "back";
        case Key::W: return "w";
        case Key::A: return "a";
        case Key::S: return "s";
        case Key::D: return "d";
        case Key::Unknown: break;
    }
    return "unknown";
}

// The words must match the buttons that ParseRecordedLine accepts on a "mouse" line.
const char* ButtonName(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return "left";
        case MouseButton::Right: return "right";
        case MouseButton::Middle: return "middle";
    }
    return "left";
}

// What a recording holds, read line by line; kept only when the whole file reads.
struct Recording {
    // Frames in file order. Each one names its part of Events by a first index and a count, so
    // Events can be one flat list.
    std::vector<RecordedFrame> Frames;
    std::vector<InputEvent> Events;
    // Empty when there is no "seed" line; if there are several, the last one counts.
    std::optional<std::uint64_t> Seed;
};

// Reads one recorded line (one that starts with a word, not a time); on a problem returns its
// description.
std::optional<std::string> ParseRecordedLine(const std::vector<std::string_view>& w, Recording& out) {
    const std::string_view cmd = w[0];
    // Reads X and Y from w[at] and w[at + 1] and changes p only when both are numbers. It does not
    // check the word count, so callers test w.size() first.
    auto point = [&](std::size_t at, Vector2& p) {
        std::optional<float> x = ParseNumber<float>(w[at]);
        std::optional<float> y = ParseNumber<float>(w[at + 1]);
        if (!x || !y) return false;
        p = Vector2(*x, *y);
        return true;
    };
    if (cmd == "seed") {
        // A wrong word count gives the same empty result as an unreadable number, so one message
        // covers both. An unsigned type also makes std::from_chars refuse a minus sign.
        std::optional<std::uint64_t> seed = w.size() == 2 ? ParseNumber<std::uint64_t>(w[1]) : std::nullopt;
        if (!seed) return std::string("\"seed\" needs one whole number, 0 or more");
        out.Seed = *seed;
        return std::nullopt;
    }
    if (cmd == "frame") {
        std::optional<double> dt = w.size() == 2 ? ParseNumber<double>(w[1]) : std::nullopt;
        if (!dt || *dt < 0.0 || *dt > 1.0) return std::string("\"frame\" needs its length in seconds, 0 to 1");
        RecordedFrame f;
        f.Delta = *dt;
        // The events that follow belong to this frame until the next "frame" line, so its part
        // starts at the present end of the list. If the first frame has 2 events, it gets
        // FirstEvent 0 and the second gets FirstEvent 2.
        f.FirstEvent = out.Events.size();
        out.Frames.push_back(f);
        return std::nullopt;
    }
    // Any other word is read as a time that is not one, as before recorded lines existed.
    if (cmd != "finger" && cmd != "mouse" && cmd != "wheel" && cmd != "key" && cmd != "screen" && cmd != "focus")
        return Quoted(cmd) + " is not a time in seconds (a number, 0 or more)";
    // Must come before the next line, since back() on an empty vector is undefined. The reference
    // taken there stays valid because nothing below adds a frame.
    if (out.Frames.empty()) return Quoted(cmd) + " belongs to a frame: a \"frame DT\" line must come before it";
    RecordedFrame& frame = out.Frames.back();
    if (cmd == "screen") {
        // The word count is tested before w[1] and w[2] are touched, so a short line ends in the
        // message below and not in a read past the end.
        std::optional<int> width = w.size() == 3 ? ParseNumber<int>(w[1]) : std::nullopt;
        std::optional<int> height = w.size() == 3 ? ParseNumber<int>(w[2]) : std::nullopt;
        if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
            return std::string("\"screen\" needs a width and a height in pixels, 1 to 16384");
        // Size and focus are stored on the frame itself and are not counted as events. A second
        // "screen" line in the same frame replaces the first.
        frame.Width = *width;
        frame.Height = *height;
        return std::nullopt;
    }
    if (cmd == "focus") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return std::string("\"focus\" needs on or off");
        frame.Focus = w[1] == "on" ? 1 : 0;
        return std::nullopt;
    }
    InputEvent e;
    if (cmd == "finger") {
        if (w.size() != 5 || (w[1] != "down" && w[1] != "move" && w[1] != "up"))
            return std::string("\"finger\" needs down, move or up, a finger id and X Y");
        std::optional<int> id = ParseNumber<int>(w[2]);
        Vector2 p;
        if (!id || !point(3, p)) return std::string("\"finger\" needs a whole finger id and X Y as numbers");
        e = w[1] == "down"   ? InputEvent::FingerDown(*id, p)
            : w[1] == "move" ? InputEvent::FingerMove(*id, p)
                             : InputEvent::FingerUp(*id, p);
    } else if (cmd == "mouse") {
        Vector2 p;
        // The order of the conditions matters: `point` indexes the words without a check, and &&
        // runs it only once the count is known to fit.
        if (w.size() == 4 && w[1] == "move" && point(2, p)) {
            e = InputEvent::MouseMove(p);
        } else if (w.size() == 5 && (w[1] == "down" || w[1] == "up") && point(3, p)) {
            MouseButton b = MouseButton::Left;
            if (w[2] == "right")
                b = MouseButton::Right;
            else if (w[2] == "middle")
                b = MouseButton::Middle;
            else if (w[2] != "left")
                return "unknown mouse button " + Quoted(w[2]) + " (left, right or middle)";
            e = w[1] == "down" ? InputEvent::MouseDown(b, p) : InputEvent::MouseUp(b, p);
        } else {
            return std::string("\"mouse\" needs move X Y, or down or up, a button and X Y");
        }
    } else if (cmd == "wheel") {
        std::optional<float> steps = w.size() == 2 ? ParseNumber<float>(w[1]) : std::nullopt;
        if (!steps) return std::string("\"wheel\" needs STEPS as a number");
        e = InputEvent::MouseWheel(*steps);
    } else {
        // Only "key" can get here, because the list of known words above has turned away the rest
        // and the other branches have taken theirs.
        if (w.size() != 3 || (w[1] != "down" && w[1] != "up")) return std::string("\"key\" needs down or up and a key name");
        std::optional<Key> key = ScriptKey(w[2]);
        if (!key) return "unknown key " + Quoted(w[2]) + " (escape, back, w, a, s or d)";
        e = w[1] == "down" ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key);
    }
    // The list and the frame's count must grow together, or the part that FirstEvent and
    // EventCount describe would be wrong. Every problem returns before this point, so a bad line
    // adds neither.
    out.Events.push_back(e);
    ++frame.EventCount;
    return std::nullopt;
}

}  // namespace

// The point is kept as the script gives it, in pixels from the top-left. Push converts it when the
// step is sent, using the screen height set at that moment.
InputScriptEntry InputScriptEntry::Down(double time, float x, float y) {
    InputScriptEntry e;
    e.Time = time;
    e.Command = InputScriptCommand::Down;
    e.Point = Vector2(x, y);
    return e;
}
InputScriptEntry InputScriptEntry::Move(double time, float x, float y) {
    InputScriptEntry e = Down(time, x, y);
    e.Command = InputScriptCommand::Move;
    return e;
}
InputScriptEntry InputScriptEntry::Up(double time, float x, float y) {
    InputScriptEntry e = Down(time, x, y);
    e.Command = InputScriptCommand::Up;
    return e;
}
// Fills in the start coordinates but leaves Kind at its default; Tap builds on this and sets the
// kind and name.
InputScriptEntry InputScriptEntry::TapTile(double time, int q, int r) {
    InputScriptEntry e;
    e.Time = time;
    e.Command = InputScriptCommand::TapTile;
    e.Q = q;
    e.R = r;
    return e;
}
InputScriptEntry InputScriptEntry::DragTile(double time, int q1, int r1, int q2, int r2) {
    InputScriptEntry e = TapTile(time, q1, r1);
    e.Command = InputScriptCommand::DragTile;
    e.Q2 = q2;
    e.R2 = r2;
    return e;
}
// One entry stands for both press and release; AddFrom makes two steps of it.
InputScriptEntry InputScriptEntry::PressKey(double time, engine::Key key) {
    InputScriptEntry e;
    e.Time = time;
    e.Command = InputScriptCommand::Key;
    e.KeyCode = key;
    return e;
}
// TapTile is the command for all kinds of target. What is really tapped follows from Kind, with
// the name for a button and the coordinates for a tile or label.
InputScriptEntry InputScriptEntry::Tap(double time, const InputScriptTarget& target) {
    InputScriptEntry e = TapTile(time, target.Q, target.R);
    e.Kind = target.Kind;
    e.Name = target.Name;
    return e;
}
// Kind and Name describe the start, Kind2 and Name2 the end, so the two ends may differ, such as a
// drag from a button to a tile.
InputScriptEntry InputScriptEntry::Drag(double time, const InputScriptTarget& from, const InputScriptTarget& to) {
    InputScriptEntry e = DragTile(time, from.Q, from.R, to.Q, to.R);
    e.Kind = from.Kind;
    e.Name = from.Name;
    e.Kind2 = to.Kind;
    e.Name2 = to.Name;
    return e;
}
InputScriptEntry InputScriptEntry::Wheel(double time, float steps) {
    InputScriptEntry e;
    e.Time = time;
    e.Command = InputScriptCommand::Wheel;
    e.Delta = steps;
    return e;
}
// The delta is added to the distance between two fingers, so a positive one spreads them and a
// negative one brings them together.
InputScriptEntry InputScriptEntry::Pinch(double time, float delta) {
    InputScriptEntry e;
    e.Time = time;
    e.Command = InputScriptCommand::Pinch;
    e.Delta = delta;
    return e;
}
InputScriptEntry InputScriptEntry::PinchAt(double time, float delta, float x, float y) {
    InputScriptEntry e = Pinch(time, delta);
    e.Point = Vector2(x, y);
    e.AtPoint = true;
    return e;
}

// One event to send, part of the gesture an entry makes.
struct InputScript::Step {
    enum class Op : std::uint8_t {
        FingerDown,
        FingerMove,
        FingerUp,
        KeyDown,
        KeyUp,
        PinchDown,
        PinchMove,
        PinchUp,
        Wheel
    };
    // Where a finger step goes: the file's point, the start tile, part of the way to the end
    // tile, or wherever the gesture's finger was last.
    enum class Aim : std::uint8_t { ScriptPoint, StartTile, TowardEndTile, LastPoint };

    // Script time in seconds. For the later steps of a drag or pinch it is the entry's time plus
    // their share of the gesture's length.
    double Time = 0.0;
    // An index into _gestures, not a pointer, because that vector can move its elements when more
    // entries are added.
    std::size_t Gesture = 0;
    bool NewFrame = false;  // must not go out in the same frame as the gesture's previous step
    Op Kind = Op::FingerDown;
    Aim Target = Aim::ScriptPoint;
    float Fraction = 0.f;  // drag: share of the way to the end tile; pinch: share of DELTA
};

// What the steps of one entry share between frames. Push fills in the points as the gesture goes
// on, so its steps must be sent in order, with the press first.
struct InputScript::Gesture {
    InputScriptEntry Entry;
    std::string Source;
    // Set when the first step finds no point to press. The remaining steps are then passed over,
    // so no move or release is sent without its press.
    bool Skipped = false;
    // The frame in which the gesture's latest step was handled. Update compares it with the
    // current frame to hold back a NewFrame step; -1 means none yet.
    int LastFrame = -1;
    // The point of the press, fixed for the whole drag. Moves are measured from here and not from
    // Last.
    Vector2 Start{0.f};
    Vector2 Last{0.f};
    Vector2 Center{0.f};
    float Distance = 0.f;
};

// These are defaulted here and not in the header because Step and Gesture are complete types only
// from this point on, and destroying or moving vectors of them needs that.
InputScript::InputScript() = default;
InputScript::~InputScript() = default;
InputScript::InputScript(InputScript&&) noexcept = default;
InputScript& InputScript::operator=(InputScript&&) noexcept = default;

// Only a regular file of a sane size: a folder, a FIFO or a device is refused, not read as empty
// or for ever.
bool InputScript::LoadFromFile(const std::string& path, std::string* error) {
    std::string why;
    const std::optional<std::string> text = ReadWholeFile(path, MaxContentBytes, &why);
    if (!text) {
        // The error pointer may be null, for a caller that needs only the result.
        if (error) *error = path + ": " + why;
        return false;
    }
    return Parse(*text, path, error);
}

// Everything is read into locals first and added to the script only after the last line has
// passed. The first problem ends the read and leaves the script as it was. A successful call adds
// to what is already there, so several texts can be combined.
bool InputScript::Parse(std::string_view text, std::string_view sourceName, std::string* error) {
    std::vector<InputScriptEntry> parsed;
    Recording recording;
    int lineNumber = 0;
    std::size_t pos = 0;
    // `<=` makes an empty text, or the end after a final newline, count as one more blank line,
    // which is skipped. After the last line pos becomes text.size() + 1 and the loop ends.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> words = SplitWords(line);
        // The emptiness test protects words[0]. A '#' starts a comment only at the first word;
        // later in a line it is read as part of the command.
        if (words.empty() || words[0].starts_with('#')) continue;
        // A line that starts with a word is a recorded one; the others start with their time.
        std::optional<std::string> problem;
        if (std::isalpha(static_cast<unsigned char>(words[0][0]))) {
            problem = ParseRecordedLine(words, recording);
        } else {
            InputScriptEntry entry;
            entry.Line = lineNumber;
            problem = ParseLine(words, entry);
            if (!problem) parsed.push_back(entry);
        }
        if (problem) {
            if (error)
                *error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + PrintableText(*problem);
            return false;
        }
    }
    // All entries are queued first and merged once, so the sort is paid for one time per text.
    for (const InputScriptEntry& e : parsed) AddFrom(e, sourceName);
    MergeAdded();
    // A text without a seed leaves one set by an earlier text in place.
    if (recording.Seed) _seed = recording.Seed;
    for (RecordedFrame f : recording.Frames) {
        // FirstEvent was counted within this text alone, so it is moved past the events already
        // held: with 5 stored, a 2 becomes 7. The new events must therefore be appended after this
        // loop, not before it.
        f.FirstEvent += _recordedEvents.size();
        _frames.push_back(f);
    }
    _recordedEvents.insert(_recordedEvents.end(), recording.Events.begin(), recording.Events.end());
    return true;
}

// Entries added from code have no source name, so a message about a skipped one leaves out the
// file and line.
void InputScript::Add(const InputScriptEntry& entry) {
    AddFrom(entry, {});
    MergeAdded();
}

// Each new step goes after every step already due at its time, and never before the next unsent
// one: a stable sort of the new steps merged after the unsent ones, in n log n for a whole file
// in any order (one insertion per step would make a script in reverse time order quadratic).
void InputScript::MergeAdded() {
    if (_adding.empty()) return;
    auto earlier = [](const Step& a, const Step& b) { return a.Time < b.Time; };
    std::stable_sort(_adding.begin(), _adding.end(), earlier);
    // The old size marks where the unsent steps end and the new ones begin; both parts are sorted
    // by time, as std::inplace_merge requires.
    const auto old = static_cast<long>(_steps.size());
    _steps.insert(_steps.end(), _adding.begin(), _adding.end());
    _adding.clear();
    // Merging starts at _next so that sent steps stay where they are. With unsent steps at 1 and 3
    // and new ones at 2 and 3, the order becomes 1, 2, old 3, new 3. A step added with a time
    // already past goes to the front of the unsent ones and is due at the next Update.
    std::inplace_merge(_steps.begin() + static_cast<long>(_next), _steps.begin() + old, _steps.end(), earlier);
}

void InputScript::AddFrom(const InputScriptEntry& entry, std::string_view sourceName) {
    _entries.push_back(entry);
    // Taken before the push_back, so it is the index that the new gesture is about to get.
    const std::size_t g = _gestures.size();
    Gesture gesture;
    gesture.Entry = entry;
    gesture.Source = sourceName;
    _gestures.push_back(std::move(gesture));
    using Kind = Step::Op;
    using Target = Step::Aim;
    // Queues one step for this entry. The order of the calls below matters for equal times,
    // because MergeAdded sorts stably and keeps it.
    auto step = [&](double time, Kind kind, bool newFrame, Target target = Target::ScriptPoint,
                    float fraction = 0.f) {
        Step s;
        s.Time = time;
        s.Gesture = g;
        s.NewFrame = newFrame;
        s.Kind = kind;
        s.Target = target;
        s.Fraction = fraction;
        _adding.push_back(s);  // placed by MergeAdded
    };
    const double t = entry.Time;
    switch (entry.Command) {
        case InputScriptCommand::Down:
            step(t, Kind::FingerDown, false);
            break;
        case InputScriptCommand::Move:
            step(t, Kind::FingerMove, false);
            break;
        case InputScriptCommand::Up:
            step(t, Kind::FingerUp, false);
            break;
        case InputScriptCommand::TapTile:
            step(t, Kind::FingerDown, false, Target::StartTile);
            // Has the same time as the press but must wait for the next frame, so the game sees
            // the finger held for one frame. LastPoint releases it exactly where it went down,
            // even if the view has moved.
            step(t, Kind::FingerUp, true, Target::LastPoint);
            break;
        case InputScriptCommand::DragTile:
            step(t, Kind::FingerDown, false, Target::StartTile);
            // Starts at 1 because the press already covers share 0. With 4 moves the shares would
            // be 0.25, 0.5, 0.75 and 1, so the last one reaches the end target. As each move needs
            // a new frame, a drag takes at least DragMoves + 2 frames however far the time jumps.
            for (int i = 1; i <= DragMoves; ++i) {
                const double share = static_cast<double>(i) / DragMoves;
                step(t + DragSeconds * share, Kind::FingerMove, true, Target::TowardEndTile,
                     static_cast<float>(share));
            }
            // Due at the same time as the last move and queued after it, so it stays behind it and
            // goes out one frame later at the earliest.
            step(t + DragSeconds, Kind::FingerUp, true, Target::LastPoint);
            break;
        case InputScriptCommand::Key:
            step(t, Kind::KeyDown, false);
            // The release waits a frame so that the key is down for at least one whole frame.
            step(t, Kind::KeyUp, true);
            break;
        case InputScriptCommand::Pinch:
            // Its share is left at 0, so the fingers start exactly PinchStartDistance apart.
            step(t, Kind::PinchDown, false);
            for (int i = 1; i <= PinchMoves; ++i) {
                const double share = static_cast<double>(i) / PinchMoves;
                // Pinch steps do not use the target; it is named here only to reach the share
                // argument after it.
                step(t + PinchSeconds * share, Kind::PinchMove, true, Target::ScriptPoint,
                     static_cast<float>(share));
            }
            step(t + PinchSeconds, Kind::PinchUp, true);
            break;
        case InputScriptCommand::Wheel:
            step(t, Kind::Wheel, false);
            break;
    }
}

const std::vector<InputScriptEntry>& InputScript::GetEntries() const {
    return _entries;
}
// Shares _resolver with SetTargetResolver, so whichever is called last replaces the other.
void InputScript::SetTileResolver(TileResolver resolver) {
    if (!resolver) {
        // An empty resolver must clear _resolver. Wrapped in the lambda below it would look as if
        // one were set, and Push tests for that.
        _resolver = nullptr;
        return;
    }
    _resolver = [tiles = std::move(resolver)](const InputScriptTarget& t) -> std::optional<Vector2> {
        // A tile resolver cannot place labels or buttons, so gestures that use them are skipped
        // with a message saying the target has no point on the screen.
        if (t.Kind != InputScriptTargetKind::Tile) return std::nullopt;
        return tiles(t.Q, t.R);
    };
}
void InputScript::SetTargetResolver(TargetResolver resolver) {
    _resolver = std::move(resolver);
}
// Needed before any step with a script point is sent, since Push uses it to turn top-left pixels
// into the engine's coordinates. A later change affects only the steps still to come.
void InputScript::SetScreenHeight(float height) {
    _screenHeight = height;
}
// Looks at the steps alone: recorded frames still to be played do not count, and a script with no
// steps is done at once.
bool InputScript::IsDone() const {
    return _next >= _steps.size();
}
// Does nothing while steps are waiting, as they still refer to their gestures by index. For the
// same reason the lists and _next are reset together. Recorded frames, the frame count and the
// problems are kept.
void InputScript::ForgetPlayed() {
    if (!IsDone()) return;
    _entries.clear();
    _steps.clear();
    _gestures.clear();
    _next = 0;
}
const std::vector<std::string>& InputScript::GetProblems() const {
    return _problems;
}

// std::to_chars without a precision gives the shortest text that reads back as the same value, so
// a recording loses nothing, and like ParseNumber it does not depend on the locale.
std::string InputScript::FormatExact(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// Kept apart from the double version because widening adds digits: 0.1f is written "0.1" here, but
// as a double it would be "0.10000000149011612".
std::string InputScript::FormatExact(float value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// Returns one line in the form ParseRecordedLine reads, without a line end. The event's frame is
// not part of it, so the matching "frame" line has to be written first.
std::string InputScript::FormatRecordedEvent(const InputEvent& e) {
    const std::string at = FormatExact(e.Position.x) + " " + FormatExact(e.Position.y);
    switch (e.Type) {
        case InputEventType::MouseMove: return "mouse move " + at;
        case InputEventType::MouseDown: return std::string("mouse down ") + ButtonName(e.Button) + " " + at;
        case InputEventType::MouseUp: return std::string("mouse up ") + ButtonName(e.Button) + " " + at;
        case InputEventType::MouseWheel: return "wheel " + FormatExact(e.Wheel);
        case InputEventType::FingerDown: return "finger down " + std::to_string(e.FingerId) + " " + at;
        case InputEventType::FingerMove: return "finger move " + std::to_string(e.FingerId) + " " + at;
        case InputEventType::FingerUp: return "finger up " + std::to_string(e.FingerId) + " " + at;
        case InputEventType::KeyDown: return std::string("key down ") + KeyName(e.KeyCode);
        case InputEventType::KeyUp: return std::string("key up ") + KeyName(e.KeyCode);
    }
    return "";
}

// Call it once per frame, because each call counts as one. Recorded events depend on that count
// alone and script steps on gameTime. A resolver called from here must not add entries, since that
// can move the step and gesture held by reference below.
void InputScript::Update(double gameTime, Input& input) {
    ++_frame;
    // A recorded frame's events go first: they came before the frame began.
    if (const auto k = static_cast<std::size_t>(_frame - 1); k < _frames.size())
        for (std::size_t i = 0; i < _frames[k].EventCount; ++i) input.PushEvent(_recordedEvents[_frames[k].FirstEvent + i]);
    while (_next < _steps.size()) {
        Step& s = _steps[_next];
        // Steps are in time order, so the first one not yet due ends the search. Ten frame steps
        // of 0.1 add up to 0.9999999999999999; without the slack a step at 1 would go out a frame
        // late.
        if (s.Time > gameTime + TimeSlack) break;
        Gesture& g = _gestures[s.Gesture];
        // Keeps the script's order: a step that waits for the next frame holds back the rest.
        if (s.NewFrame && g.LastFrame == _frame) break;
        Push(s, g, input);
        // Noted even when Push passed over a skipped gesture, so its remaining steps still use up
        // their frames and can hold back later ones.
        g.LastFrame = _frame;
        ++_next;
    }
}

void InputScript::Push(Step& step, Gesture& gesture, Input& input) {
    if (gesture.Skipped) return;
    const InputScriptEntry& e = gesture.Entry;
    auto resolve = [&](const InputScriptTarget& target) -> std::optional<Vector2> {
        // Lets a missing resolver come back as "no point"; calling an empty one would fail.
        if (!_resolver) return std::nullopt;
        return _resolver(target);
    };
    auto skip = [&](const std::string& why) {
        gesture.Skipped = true;
        std::ostringstream text;
        if (!gesture.Source.empty()) text << gesture.Source << ":" << e.Line << ": ";
        // Only a step aimed at the start target can be skipped, and only taps and drags have one,
        // so two words are enough.
        text << (e.Command == InputScriptCommand::TapTile ? "tap" : "drag") << " at " << e.Time
             << " s skipped: " << why;
        _problems.push_back(text.str());
    };

    using Kind = Step::Op;
    switch (step.Kind) {
        case Kind::FingerDown:
        case Kind::FingerMove:
        case Kind::FingerUp: {
            // The default for LastPoint, and for a move whose end cannot be found.
            Vector2 p = gesture.Last;
            switch (step.Target) {
                case Step::Aim::ScriptPoint:
                    p = FromTopLeft(e.Point.x, e.Point.y, _screenHeight);
                    break;
                case Step::Aim::StartTile: {
                    std::optional<Vector2> start = resolve(e.From());
                    // A drag is dropped whole when either end has no screen point at its start.
                    std::optional<Vector2> end =
                        e.Command == InputScriptCommand::DragTile ? resolve(e.To()) : start;
                    // Tested before the two points, because without a resolver both are empty and
                    // the message would blame the target instead.
                    if (!_resolver) return skip("no target resolver is set");
                    if (!start) return skip(Describe(e.From()) + " has no point on the screen");
                    if (!end) return skip(Describe(e.To()) + " has no point on the screen");
                    // Start is stored once here; the later moves of a drag are worked out from it.
                    p = gesture.Start = *start;
                    break;
                }
                // Example: with Start (100, 50) and the end at (300, 50), a share of 0.25 gives
                // (150, 50). If the end has moved to (300, 90) by share 0.5, the finger goes to
                // (200, 70), still measured from Start.
                case Step::Aim::TowardEndTile: {
                    // The end is looked up again at each step, in case the view moved; if it
                    // left the screen, the finger keeps to the last point it had.
                    if (std::optional<Vector2> end = resolve(e.To()))
                        p = gesture.Start + (*end - gesture.Start) * step.Fraction;
                    break;
                }
                case Step::Aim::LastPoint:
                    break;
            }
            // Stored before the event is sent, so a later LastPoint step, such as the release of a
            // tap or drag, uses the point of the step before it.
            gesture.Last = p;
            if (step.Kind == Kind::FingerDown) input.PushEvent(InputEvent::FingerDown(ScriptFingerId, p));
            if (step.Kind == Kind::FingerMove) input.PushEvent(InputEvent::FingerMove(ScriptFingerId, p));
            if (step.Kind == Kind::FingerUp) input.PushEvent(InputEvent::FingerUp(ScriptFingerId, p));
            break;
        }
        case Kind::Wheel:
            input.PushEvent(InputEvent::MouseWheel(e.Delta));
            break;
        case Kind::KeyDown:
            input.PushEvent(InputEvent::KeyDown(e.KeyCode));
            break;
        case Kind::KeyUp:
            input.PushEvent(InputEvent::KeyUp(e.KeyCode));
            break;
        case Kind::PinchDown:
        case Kind::PinchMove:
        case Kind::PinchUp: {
            // The centre is chosen once, at the start, so the fingers stay around one point even
            // if the pointer position changes during the pinch.
            if (step.Kind == Kind::PinchDown)
                gesture.Center = e.AtPoint ? FromTopLeft(e.Point.x, e.Point.y, _screenHeight) : input.GetPointerPosition();
            // The release has share 0, so working out the distance again would throw the fingers
            // back to the starting distance. It keeps the last one instead. The floor of 1 stops
            // the fingers from meeting or crossing: from 200 apart, a delta of -300 would end at
            // -100 and is held at 1.
            if (step.Kind != Kind::PinchUp)
                gesture.Distance = std::max(1.f, PinchStartDistance + e.Delta * step.Fraction);
            // The fingers lie on a level line, half the distance to each side. With the centre at
            // (400, 300) and a distance of 200 they are at (300, 300) and (500, 300).
            const Vector2 half(gesture.Distance * 0.5f, 0.f);
            const Vector2 a = gesture.Center - half;
            const Vector2 b = gesture.Center + half;
            if (step.Kind == Kind::PinchDown) {
                // Both fingers are sent in one step, so they always change within the same frame.
                input.PushEvent(InputEvent::FingerDown(PinchFingerIdA, a));
                input.PushEvent(InputEvent::FingerDown(PinchFingerIdB, b));
            } else if (step.Kind == Kind::PinchMove) {
                input.PushEvent(InputEvent::FingerMove(PinchFingerIdA, a));
                input.PushEvent(InputEvent::FingerMove(PinchFingerIdB, b));
            } else {
                input.PushEvent(InputEvent::FingerUp(PinchFingerIdA, a));
                input.PushEvent(InputEvent::FingerUp(PinchFingerIdB, b));
            }
            break;
        }
    }
}

}  // namespace engine
