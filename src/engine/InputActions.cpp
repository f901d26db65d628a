// Input actions behind InputActions.h. In this file, in order:
// - the asset's words: control paths, interactions, composite parts, action types
// - reading the asset: `FieldReader`, then actions, bindings and maps, each problem with its place
// - `InputActionAsset`: loading from text or a file, finding a map
// - `InputAction`: its sources and its performed callbacks
// - `InputActionMap` and `InputActionSet`: the live copy bound to an `Input`, enabled, disabled, searched
// - each frame: `StartFrame`, `Sample` of an action's controls, `Evaluate` of pressed, held, released

#include "engine/InputActions.h"
#include "engine/AtomicFile.h"
#include "engine/Text_internal.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Input.h"

namespace engine {

namespace {

using nlohmann::json;

// ---- the asset's words ----

enum class ControlKind : std::uint8_t {
    // A new kind needs a path in `ParseControlPath`, a line in `IsButton` if it is a button, and a
    // case in both switches of `Sample`. Without those cases it would read as zero and be dated by
    // the keyboard's last use.
    PrimaryTouchPosition,
    PrimaryTouchPress,
    PrimaryTouchDelta,
    MousePosition,
    MousePress,
    MouseDelta,
    KeyButton,
};

struct ControlRef {
    ControlKind Kind = ControlKind::KeyButton;
    // Only read when `Kind` is `KeyButton`; the other kinds leave it `Unknown`.
    Key KeyCode = Key::Unknown;
};

// Marks the kinds that `Sample` reads as 1 or 0 in x. Composite parts must be of these kinds,
// because a composite adds and subtracts the x of its parts.
bool IsButton(ControlKind kind) {
    return kind == ControlKind::PrimaryTouchPress || kind == ControlKind::MousePress ||
           kind == ControlKind::KeyButton;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: `std::tolower` is undefined for a negative value, which a
    // plain char can hold for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Matches in any letter case. A key missing from this list makes its whole path unknown, so an
// asset that binds it fails to load.
std::optional<Key> KeyFromName(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "w") return Key::W;
    if (n == "a") return Key::A;
    if (n == "s") return Key::S;
    if (n == "d") return Key::D;
    if (n == "escape") return Key::Escape;
    return std::nullopt;
}

// The control paths the game's devices offer; "#(W)" names a key by the character it prints.
std::optional<ControlRef> ParseControlPath(std::string_view path) {
    if (path == "<Touchscreen>/primaryTouch/position") return ControlRef{ControlKind::PrimaryTouchPosition};
    if (path == "<Touchscreen>/primaryTouch/press") return ControlRef{ControlKind::PrimaryTouchPress};
    if (path == "<Touchscreen>/primaryTouch/delta") return ControlRef{ControlKind::PrimaryTouchDelta};
    if (path == "<Mouse>/position") return ControlRef{ControlKind::MousePosition};
    if (path == "<Mouse>/press") return ControlRef{ControlKind::MousePress};
    if (path == "<Mouse>/delta") return ControlRef{ControlKind::MouseDelta};
    constexpr std::string_view keyboard = "<Keyboard>/";
    if (!path.starts_with(keyboard)) return std::nullopt;
    std::string_view name = path.substr(keyboard.size());
    // The length of 4 limits the unwrapping to a single character: "#(W)" becomes "W" and then
    // `Key::W`, the same as plain "w". A longer form such as "#(escape)" stays wrapped, matches no
    // key and gives nothing.
    if (name.starts_with("#(") && name.ends_with(")") && name.size() == 4) name = name.substr(2, 1);
    if (std::optional<Key> key = KeyFromName(name)) return ControlRef{ControlKind::KeyButton, *key};
    return std::nullopt;
}

struct PerformRule {
    bool OnPress = true;
    bool OnRelease = false;
};

// "Press" performs on the press, "Press(behavior=1)" on the release, "Press(behavior=2)" on both.
std::optional<PerformRule> ParseInteractions(std::string_view text) {
    // No text at all means the same as "Press", so a Button action without interactions performs
    // when it goes down.
    if (text.empty() || text == "Press" || text == "Press(behavior=0)") return PerformRule{true, false};
    if (text == "Press(behavior=1)") return PerformRule{false, true};
    if (text == "Press(behavior=2)") return PerformRule{true, true};
    return std::nullopt;
}

// The order is a contract: a name's place here is its index in `Source::Parts`, and `Sample` takes
// right as 3, left as 2, up as 0 and down as 1. Reordering the names alone would turn the
// directions round.
constexpr std::array<std::string_view, 4> CompositeParts = {"up", "down", "left", "right"};

// Ignores letter case, so "Up" gives 0 and "RIGHT" gives 3. Any other name gives -1, which callers
// must test before using it as an index.
int CompositePartIndex(std::string_view name) {
    const std::string n = Lower(name);
    for (std::size_t i = 0; i < CompositeParts.size(); ++i)
        if (n == CompositeParts[i]) return static_cast<int>(i);
    return -1;
}

std::optional<InputActionType> ActionTypeFromName(std::string_view name) {
    if (name == "PassThrough") return InputActionType::PassThrough;
    if (name == "Button") return InputActionType::Button;
    if (name == "Value") return InputActionType::Value;
    return std::nullopt;
}

using text::Quoted;

// Reads the fields of one JSON object, noting the first problem with where it was found.
// ---- reading the asset ----

class FieldReader {
  public:
    // Keeps references to the object and to the problem text, so both must outlive the reader.
    // Several readers share one problem string, each with its own wording of the place.
    FieldReader(const json& object, std::string where, std::string& problem)
        : _object(object), _where(std::move(where)), _problem(problem) {}

    // Asked before any field is read, so that a list or a number in the object's place is reported
    // as such and not as a missing field.
    bool IsObject() {
        if (_object.is_object()) return true;
        return Fail("is not a JSON object");
    }
    // A missing optional field leaves `out` as it was, so the default in the data struct stands. A
    // field that is present with another type, null included, fails even when it is optional.
    bool String(const char* key, std::string& out, bool required) {
        auto it = _object.find(key);
        if (it == _object.end()) return required ? Fail(std::string("has no \"") + key + "\"") : true;
        if (!it->is_string()) return Fail(std::string("\"") + key + "\" is not a string");
        out = it->get<std::string>();
        return true;
    }
    bool Bool(const char* key, bool& out) {
        auto it = _object.find(key);
        if (it == _object.end()) return true;
        if (!it->is_boolean()) return Fail(std::string("\"") + key + "\" is not true or false");
        out = it->get<bool>();
        return true;
    }
    // Null means either that an optional list is absent or that a problem was noted. A caller that
    // passes `required` as false has to ask `Ok()` to tell the two apart.
    const json* Array(const char* key, bool required) {
        auto it = _object.find(key);
        if (it == _object.end()) {
            if (required) Fail(std::string("has no \"") + key + "\" list");
            return nullptr;
        }
        if (!it->is_array()) {
            Fail(std::string("\"") + key + "\" is not a list");
            return nullptr;
        }
        return &*it;
    }
    // Keeps the first problem and drops later ones, since the first is nearest the cause. The
    // constant false lets a caller note a problem and return in one statement.
    bool Fail(const std::string& what) {
        if (_problem.empty()) _problem = _where + " " + what;
        return false;
    }
    bool Ok() const { return _problem.empty(); }

  private:
    const json& _object;
    std::string _where;
    std::string& _problem;
};

bool ReadAction(const json& j, const std::string& where, InputActionData& a, std::string& problem) {
    FieldReader r(j, where, problem);
    std::string type;
    if (!r.IsObject() || !r.String("name", a.Name, true) || !r.String("id", a.Id, false) ||
        !r.String("type", type, true) || !r.String("expectedControlType", a.ExpectedControlType, false) ||
        !r.String("processors", a.Processors, false) || !r.String("interactions", a.Interactions, false) ||
        !r.Bool("initialStateCheck", a.InitialStateCheck))
        return false;
    // From here the name is known, so a second reader over the same object reports problems by
    // number and name, where the first could give only the number.
    const std::string named = where + " " + Quoted(a.Name);
    FieldReader n(j, named, problem);
    std::optional<InputActionType> t = ActionTypeFromName(type);
    if (!t) return n.Fail("has the unknown type " + Quoted(type) + " (PassThrough, Button or Value)");
    a.Type = *t;
    if (!a.Processors.empty())
        return n.Fail("has processors " + Quoted(a.Processors) + ", which are not supported");
    if (!ParseInteractions(a.Interactions))
        return n.Fail("has the unsupported interactions " + Quoted(a.Interactions) +
                      " (\"Press\" or \"Press(behavior=N)\" with N 0, 1 or 2)");
    // `Evaluate` consults the press and release rule for Button actions alone, so interactions on
    // another type would have no effect. Refusing them here makes that visible to whoever wrote
    // the asset.
    if (!a.Interactions.empty() && a.Type != InputActionType::Button)
        return n.Fail("has interactions, which only Button actions support");
    return true;
}

// Checks only that the fields are present and of the right type. Whether the action exists and the
// path means anything is left to `CheckBindings`, which needs the whole map.
bool ReadBinding(const json& j, const std::string& where, InputBindingData& b, std::string& problem) {
    FieldReader r(j, where, problem);
    return r.IsObject() && r.String("name", b.Name, false) && r.String("id", b.Id, false) &&
           r.String("path", b.Path, true) && r.String("interactions", b.Interactions, false) &&
           r.String("processors", b.Processors, false) && r.String("groups", b.Groups, false) &&
           r.String("action", b.Action, true) && r.Bool("isComposite", b.IsComposite) &&
           r.Bool("isPartOfComposite", b.IsPartOfComposite);
}

// Checks the bindings of a map against its actions and the controls the devices offer.
bool CheckBindings(const InputActionMapData& map, const std::string& mapWhere, std::string& problem) {
    // The composite that parts now belong to, or null. Parts must follow their composite directly,
    // because the `InputActionSet` constructor adds a part to the last source it made for the
    // action.
    const InputBindingData* composite = nullptr;
    for (std::size_t i = 0; i < map.Bindings.size(); ++i) {
        const InputBindingData& b = map.Bindings[i];
        auto fail = [&](const std::string& what) {
            problem = mapWhere + ", binding " + std::to_string(i + 1) + " (" + Quoted(b.Path) + ") " + what;
            return false;
        };
        // The constructor of `InputActionSet` joins bindings to actions by exact name, so a
        // misspelt name would otherwise just leave the binding out without a word.
        bool known = false;
        for (const InputActionData& a : map.Actions) known = known || a.Name == b.Action;
        if (!known) return fail("names the unknown action " + Quoted(b.Action));
        if (!b.Interactions.empty() || !b.Processors.empty())
            return fail("has its own interactions or processors, which are not supported");
        if (b.IsComposite && b.IsPartOfComposite) return fail("is both a composite and a part of one");
        if (b.IsComposite) {
            // The path of a composite names its kind and not a control, so the `continue` below
            // must skip the control path check, which would reject "2DVector".
            if (b.Path != "2DVector") return fail("is a composite of the unknown kind " + Quoted(b.Path));
            composite = &b;
            continue;
        }
        if (b.IsPartOfComposite) {
            if (composite == nullptr) return fail("is a composite part with no composite before it");
            if (composite->Action != b.Action)
                return fail("is a part of a composite of another action, " + Quoted(composite->Action));
            if (CompositePartIndex(b.Name) < 0)
                return fail("is a part named " + Quoted(b.Name) + " (up, down, left or right)");
        } else {
            // A plain binding ends the composite, so a part after it is refused and cannot join
            // the earlier one.
            composite = nullptr;
        }
        std::optional<ControlRef> control = ParseControlPath(b.Path);
        if (!control) return fail("has an unknown control path");
        if (b.IsPartOfComposite && !IsButton(control->Kind))
            return fail("is a composite part that is not a button");
    }
    return true;
}

// Stops at the first problem and returns nothing, so a caller never gets a half-read asset. Every
// map passes `CheckBindings` before it is added.
std::optional<InputActionAsset> ReadAsset(const json& root, std::string& problem) {
    InputActionAsset asset;
    FieldReader r(root, "the asset", problem);
    if (!r.IsObject() || !r.String("name", asset.Name, false)) return std::nullopt;
    const json* maps = r.Array("maps", true);
    if (maps == nullptr) return std::nullopt;
    for (std::size_t m = 0; m < maps->size(); ++m) {
        InputActionMapData map;
        const json& jm = (*maps)[m];
        FieldReader mr(jm, "map " + std::to_string(m + 1), problem);
        if (!mr.IsObject() || !mr.String("name", map.Name, true) || !mr.String("id", map.Id, false))
            return std::nullopt;
        const std::string mapWhere = "map " + Quoted(map.Name);
        FieldReader named(jm, mapWhere, problem);
        const json* actions = named.Array("actions", true);
        // Bindings are looked up only once the actions were found, so the null test below covers
        // both lists and `actions` can be used freely after it.
        const json* bindings = actions ? named.Array("bindings", true) : nullptr;
        if (bindings == nullptr) return std::nullopt;
        for (std::size_t i = 0; i < actions->size(); ++i) {
            InputActionData a;
            if (!ReadAction((*actions)[i], mapWhere + ", action " + std::to_string(i + 1), a, problem))
                return std::nullopt;
            // Names must be unique within a map: bindings refer to actions by name, so two alike
            // would both receive the same bindings, while `FindAction` would reach only the first.
            // The same name in two maps is fine.
            for (const InputActionData& other : map.Actions)
                if (other.Name == a.Name) {
                    named.Fail("has two actions named " + Quoted(a.Name));
                    return std::nullopt;
                }
            map.Actions.push_back(std::move(a));
        }
        for (std::size_t i = 0; i < bindings->size(); ++i) {
            InputBindingData b;
            if (!ReadBinding((*bindings)[i], mapWhere + ", binding " + std::to_string(i + 1), b, problem))
                return std::nullopt;
            map.Bindings.push_back(std::move(b));
        }
        if (!CheckBindings(map, mapWhere, problem)) return std::nullopt;
        asset.Maps.push_back(std::move(map));
    }
    const json* schemes = r.Array("controlSchemes", false);
    // The schemes are optional, so null alone is not an error. `Ok()` separates a missing list,
    // which is accepted, from one of the wrong type.
    if (!r.Ok()) return std::nullopt;
    if (schemes != nullptr) {
        for (std::size_t s = 0; s < schemes->size(); ++s) {
            InputControlScheme scheme;
            const json& js = (*schemes)[s];
            const std::string where = "control scheme " + std::to_string(s + 1);
            FieldReader sr(js, where, problem);
            if (!sr.IsObject() || !sr.String("name", scheme.Name, true) ||
                !sr.String("bindingGroup", scheme.BindingGroup, false))
                return std::nullopt;
            const json* devices = sr.Array("devices", false);
            if (!sr.Ok()) return std::nullopt;
            for (std::size_t d = 0; devices != nullptr && d < devices->size(); ++d) {
                InputDeviceRequirement req;
                FieldReader dr((*devices)[d], where + ", device " + std::to_string(d + 1), problem);
                if (!dr.IsObject() || !dr.String("devicePath", req.DevicePath, true) ||
                    !dr.Bool("isOptional", req.IsOptional) || !dr.Bool("isOR", req.IsOR))
                    return std::nullopt;
                scheme.Devices.push_back(std::move(req));
            }
            asset.ControlSchemes.push_back(std::move(scheme));
        }
    }
    return asset;
}

}  // namespace

// ---- InputActionAsset ----

std::optional<InputActionAsset> InputActionAsset::LoadFromJson(std::string_view text, std::string* error,
                                                               std::string_view sourceName) {
    json root;
    // Comes before the parse, so text refused for its depth never reaches `json::parse`.
    if (std::optional<std::string> deep = JsonTooDeep(text)) {
        if (error) *error = std::string(sourceName) + ": " + *deep;
        return std::nullopt;
    }
    // `json::parse` throws on malformed text. The catch turns that into an error message, so
    // callers handle bad JSON the same way as a bad field.
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        if (error) *error = std::string(sourceName) + ": not valid JSON: " + PrintableText(e.what());
        return std::nullopt;
    }
    std::string problem;
    std::optional<InputActionAsset> asset = ReadAsset(root, problem);
    // `error` may be null when the caller wants no message, and it is left untouched on success.
    // Test the returned optional, not the text.
    if (!asset && error) *error = std::string(sourceName) + ": " + PrintableText(problem);
    return asset;
}

std::optional<InputActionAsset> InputActionAsset::LoadFromFile(const std::string& path, std::string* error) {
    std::string why;
    const std::optional<std::string> text = ReadWholeFile(path, MaxContentBytes, &why);
    if (!text) {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    }
    // Passes the path as the source name, so a message about the content begins with the file it
    // came from, just as a read failure does.
    return LoadFromJson(*text, error, path);
}

// The match is exact, and the first map wins if two share a name. The pointer leads into `Maps`,
// so it is good only while the asset lives and that vector is unchanged.
const InputActionMapData* InputActionAsset::FindMap(std::string_view name) const {
    for (const InputActionMapData& m : Maps)
        if (m.Name == name) return &m;
    return nullptr;
}

// ---- InputAction ----

// One thing an action listens to: a control, or a 2D composite of four buttons.
struct InputAction::Source {
    // Decides which field `Sample` reads: `Parts` when true, `Control` when false. A part left
    // empty counts as not pressed, so a composite may have fewer than four.
    bool IsComposite = false;
    ControlRef Control;
    std::array<std::optional<ControlRef>, 4> Parts;  // up, down, left, right
};

// These are defined here and not in the header because `Source` is only declared there, and
// building, moving or destroying a vector of it needs the full type.
InputAction::InputAction() = default;
InputAction::InputAction(InputAction&&) noexcept = default;
InputAction::~InputAction() = default;

InputAction::PerformedHandle InputAction::AddPerformed(std::function<void()> callback) {
    assert(callback && "InputAction::AddPerformed needs a callback");
    // Handles start at 1 and only go up, which leaves 0 free to mark a removed listener.
    const PerformedHandle handle = _nextHandle++;
    _listeners.push_back({handle, std::move(callback)});
    return handle;
}

void InputAction::RemovePerformed(PerformedHandle handle) {
    // Emptied, not erased: the list may be in the middle of being called. StartFrame sweeps.
    for (Listener& l : _listeners)
        if (l.Handle == handle) {
            l.Handle = 0;
            l.Callback = nullptr;
        }
}

// False means the index is past the end; true means there was a slot, even an emptied one. A
// caller can therefore walk the list by index until false, past removed listeners and on to ones
// added meanwhile.
bool InputAction::CallPerformed(std::size_t index) {
    if (index >= _listeners.size()) return false;
    if (!_listeners[index].Callback) return true;
    // Runs a copy because the callback may remove itself, which empties the stored function, or
    // add a listener, which may move the whole vector. Either would otherwise destroy the function
    // while it runs.
    std::function<void()> callback = _listeners[index].Callback;
    callback();
    return true;
}

// ---- InputActionMap and InputActionSet ----

InputAction* InputActionMap::FindAction(std::string_view name) {
    for (InputAction& a : _actions)
        if (a.GetName() == name) return &a;
    return nullptr;
}

// Copies names, rules and parsed controls out of the asset and keeps no reference to it, so the
// asset may go away afterwards. The set starts disabled and reads at rest until `Enable`.
InputActionSet::InputActionSet(const InputActionAsset& asset, Input& input) : _input(&input) {
    _maps.reserve(asset.Maps.size());
    for (const InputActionMapData& mapData : asset.Maps) {
        InputActionMap map;
        map._name = mapData.Name;
        map._actions.reserve(mapData.Actions.size());
        for (const InputActionData& actionData : mapData.Actions) {
            InputAction action;
            action._name = actionData.Name;
            action._type = actionData.Type;
            action._initialStateCheck = actionData.InitialStateCheck;
            std::optional<PerformRule> rule = ParseInteractions(actionData.Interactions);
            assert(rule && "InputActionSet: unsupported interactions; load assets through InputActionAsset");
            // The fallback to performing on the press applies only where asserts are compiled out
            // and the asset was built by hand with other interactions.
            action._performOnPress = rule ? rule->OnPress : true;
            action._performOnRelease = rule ? rule->OnRelease : false;
            for (const InputBindingData& b : mapData.Bindings) {
                // Bindings are walked in asset order, so an action's sources keep that order.
                // `Sample` relies on it to settle ties, and composite parts rely on it to find
                // their composite at the back of the list.
                if (b.Action != actionData.Name) continue;
                if (b.IsComposite) {
                    InputAction::Source s;
                    s.IsComposite = true;
                    action._sources.push_back(s);
                    continue;
                }
                std::optional<ControlRef> control = ParseControlPath(b.Path);
                assert(control &&
                       "InputActionSet: unknown control path; load assets through InputActionAsset");
                if (!control) continue;
                const int part = CompositePartIndex(b.Name);
                if (b.IsPartOfComposite && part >= 0 && !action._sources.empty() &&
                    action._sources.back().IsComposite) {
                    // There is one slot for each direction, so a later part of the same name
                    // replaces an earlier one.
                    action._sources.back().Parts[static_cast<std::size_t>(part)] = *control;
                    continue;
                }
                InputAction::Source s;
                s.Control = *control;
                action._sources.push_back(s);
            }
            map._actions.push_back(std::move(action));
        }
        _maps.push_back(std::move(map));
    }
    // Comes last, when the maps are complete, since from here the `Input` holds this set's
    // address. That address is also why a set can't be copied or moved.
    _registrationId = input.Register(this);
}

InputActionSet::~InputActionSet() {
    // After `Detach` the pointer is null, so the destructor does not reach for an `Input` that has
    // let go of the set.
    if (_input != nullptr) _input->Unregister(_registrationId);
}

void InputActionSet::Detach() {
    _input = nullptr;
    _enabled = false;
}

void InputActionSet::Enable() {
    // Enabling a set that is already enabled changes nothing, so the presses and releases of the
    // current frame survive a second call.
    if (_enabled || _input == nullptr) return;
    _enabled = true;
    for (InputActionMap& map : _maps)
        for (InputAction& a : map._actions) {
            a._pressedThisFrame = a._releasedThisFrame = false;
            Vector2 value;
            bool actuated = false;
            Sample(a, value, actuated);
            // Suppose W is down at this point. With the check, `_held` starts false, so the next
            // `Evaluate` sees a change and reports a press. Without it, `_held` starts true, and
            // the next press needs a release first.
            if (a._initialStateCheck) {
                a._held = false;
                a._value = Vector2(0.f);
            } else {
                a._held = actuated;
                a._value = value;
            }
            // Gives a PassThrough action its baseline. A mouse resting at (100, 50) performs
            // nothing until it moves, but with the initial state check the baseline is (0, 0), so
            // the first evaluation at a frame's end performs.
            a._reportedValue = a._value;
        }
}

// Puts every action at rest without reporting a release: a button held at this moment ends with
// `_releasedThisFrame` false and queues no callback. Listeners stay for the next `Enable`.
void InputActionSet::Disable() {
    _enabled = false;
    for (InputActionMap& map : _maps)
        for (InputAction& a : map._actions) {
            a._held = a._pressedThisFrame = a._releasedThisFrame = false;
            a._value = a._reportedValue = Vector2(0.f);
        }
}

InputActionMap* InputActionSet::FindMap(std::string_view name) {
    for (InputActionMap& m : _maps)
        if (m._name == name) return &m;
    return nullptr;
}

InputAction* InputActionSet::FindAction(std::string_view name) {
    // Splits at the first slash only, so the rest, further slashes included, is the action's name.
    // Without a slash the maps are tried in asset order and the first match wins.
    const std::size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindMap(name.substr(0, slash));
        return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
    }
    for (InputActionMap& m : _maps)
        if (InputAction* a = m.FindAction(name)) return a;
    return nullptr;
}

// ---- each frame ----

void InputActionSet::StartFrame() {
    for (InputActionMap& map : _maps)
        for (InputAction& a : map._actions) {
            a._pressedThisFrame = a._releasedThisFrame = false;
            // Erasing shifts the indexes that `CallPerformed` is given, so it must not happen
            // while the listeners are being called. The sweep also runs when the set is disabled.
            std::erase_if(a._listeners, [](const InputAction::Listener& l) { return !l.Callback; });
        }
}

// Needs a live `_input`; `Enable` and `Evaluate` both check that first. It changes nothing in the
// action, so `Enable` can use it for a baseline and `Evaluate` for comparing.
void InputActionSet::Sample(const InputAction& a, Vector2& value, bool& actuated) const {
    const Input& in = *_input;
    auto read = [&in](const ControlRef& c) -> Vector2 {
        switch (c.Kind) {
            case ControlKind::PrimaryTouchPosition:
                return in.GetPrimaryTouchPosition();
            case ControlKind::PrimaryTouchPress:
                // Buttons put their state in x as 1 or 0, so that buttons, positions and deltas
                // can all pass through one `Vector2`.
                return Vector2(in.IsPrimaryTouchPressed() ? 1.f : 0.f, 0.f);
            case ControlKind::PrimaryTouchDelta:
                return in.GetPrimaryTouchDelta();
            case ControlKind::MousePosition:
                return in.GetMousePosition();
            case ControlKind::MousePress:
                return Vector2(in.IsMouseButtonHeld(MouseButton::Left) ? 1.f : 0.f, 0.f);
            case ControlKind::MouseDelta:
                return in.GetMouseDelta();
            case ControlKind::KeyButton: {
                // Phones report their back key where a keyboard has escape.
                bool held = in.IsKeyHeld(c.KeyCode) || (c.KeyCode == Key::Escape && in.IsKeyHeld(Key::Back));
                return Vector2(held ? 1.f : 0.f, 0.f);
            }
        }
        return Vector2(0.f);
    };
    auto lastUse = [&in](ControlKind kind) {
        switch (kind) {
            case ControlKind::PrimaryTouchPosition:
            case ControlKind::PrimaryTouchPress:
            case ControlKind::PrimaryTouchDelta:
                return in.LastUse(Input::Device::Touchscreen);
            case ControlKind::MousePosition:
            case ControlKind::MousePress:
            case ControlKind::MouseDelta:
                return in.LastUse(Input::Device::Mouse);
            case ControlKind::KeyButton:
                break;
        }
        return in.LastUse(Input::Device::Keyboard);
    };

    value = Vector2(0.f);
    actuated = false;
    bool haveValue = false;
    std::uint64_t latestUse = 0;
    for (const InputAction::Source& s : a._sources) {
        Vector2 v(0.f);
        std::uint64_t use = 0;
        if (s.IsComposite) {
            auto part = [&](std::size_t i) { return s.Parts[i] ? read(*s.Parts[i]).x : 0.f; };
            // Up and right together give (1, 1), scaled to about (0.71, 0.71), so diagonals are no
            // longer than straight directions. Left and right together cancel to zero, and zero
            // must skip `normalize`, which would divide by a length of 0.
            v = Vector2(part(3) - part(2), part(0) - part(1));
            if (v != Vector2(0.f)) v = glm::normalize(v);
            use = in.LastUse(Input::Device::Keyboard);
        } else {
            v = read(s.Control);
            use = lastUse(s.Control.Kind);
        }
        // Any nonzero vector counts, not just a button. A position is actuated everywhere but at
        // (0, 0), while a delta is actuated only as long as there is movement.
        actuated = actuated || v != Vector2(0.f);
        switch (a._type) {
            case InputActionType::PassThrough:
                // The control whose device was used last speaks for the action.
                if (!haveValue || use > latestUse) value = v;
                // With touch last used at 5 and the mouse at 8, the mouse's value wins, even if it
                // is zero. `haveValue` lets the first source in whatever its use, and on equal
                // uses the earlier binding stays.
                latestUse = haveValue ? std::max(latestUse, use) : use;
                haveValue = true;
                break;
            case InputActionType::Value:
                // The longest vector wins: (3, 4) with length 5 beats (0, 2). Equal lengths keep
                // the earlier binding.
                if (glm::length(v) > glm::length(value)) value = v;
                break;
            case InputActionType::Button:
                break;
        }
    }
    // With two buttons bound, the action stays at 1 until both are up, so letting go of one
    // reports no release.
    if (a._type == InputActionType::Button) value = Vector2(actuated ? 1.f : 0.f, 0.f);
}

void InputActionSet::Evaluate(bool endOfFrame) {
    if (!_enabled || _input == nullptr) return;
    for (InputActionMap& map : _maps)
        for (InputAction& a : map._actions) {
            Vector2 value;
            bool actuated = false;
            Sample(a, value, actuated);
            bool performed = false;
            // Compares with the last evaluation, not the last frame. A tap that goes down and up
            // between two `StartFrame` calls sets both the pressed and the released flag and
            // leaves `_held` false, so a quick press is not lost.
            if (actuated != a._held) {
                a._held = actuated;
                if (actuated)
                    a._pressedThisFrame = true;
                else
                    a._releasedThisFrame = true;
                if (a._type == InputActionType::Button)
                    performed = actuated ? a._performOnPress : a._performOnRelease;
            }
            // Must come before `_value` is overwritten below, since it needs the previous value. A
            // return to zero updates the value but does not perform.
            if (a._type == InputActionType::Value && value != a._value && value != Vector2(0.f))
                performed = true;
            a._value = value;
            // Performs at most once a frame, against the value last reported. A move from (0, 0)
            // to (5, 0) and back within the frame performs nothing, while ending a frame back at
            // zero after reporting (5, 0) does.
            if (a._type == InputActionType::PassThrough && endOfFrame && value != a._reportedValue) {
                a._reportedValue = value;
                performed = true;
            }
            // Queued and not called here, because a callback may destroy this set while the loops
            // still walk its maps. The queue receives the action's address, so actions must stay
            // where they are in their vector.
            if (performed) _input->QueuePerformed(_registrationId, &a);
        }
}

}  // namespace engine
