#pragma once
// Input actions: named buttons and values bound to device controls, loaded from an action asset
// (the JSON in content/PlayerInput.json) and read per frame: pressed this frame, held, released
// this frame, a vector value, and performed callbacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Input;

enum class InputActionType : std::uint8_t { PassThrough, Button, Value };

// The asset as authored: every field of the file, kept as text where the file has text.
struct InputActionData {
    std::string Name;
    std::string Id;
    InputActionType Type = InputActionType::Button;
    std::string ExpectedControlType;
    std::string Processors;
    std::string Interactions;
    bool InitialStateCheck = false;
};

struct InputBindingData {
    std::string Name;
    std::string Id;
    std::string Path;
    std::string Interactions;
    std::string Processors;
    std::string Groups;
    std::string Action;
    bool IsComposite = false;
    bool IsPartOfComposite = false;
};

struct InputActionMapData {
    std::string Name;
    std::string Id;
    std::vector<InputActionData> Actions;
    std::vector<InputBindingData> Bindings;
};

struct InputDeviceRequirement {
    std::string DevicePath;
    bool IsOptional = false;
    bool IsOR = false;
};

struct InputControlScheme {
    std::string Name;
    std::string BindingGroup;
    std::vector<InputDeviceRequirement> Devices;
};

struct InputActionAsset {
    std::string Name;
    std::vector<InputActionMapData> Maps;
    std::vector<InputControlScheme> ControlSchemes;

    // Both check everything a set needs (action types, interactions, control paths, composites,
    // binding targets); on a problem they return nothing and say what and where in `error`.
    static std::optional<InputActionAsset> LoadFromFile(const std::string& path, std::string* error);
    static std::optional<InputActionAsset> LoadFromJson(std::string_view text, std::string* error,
                                                        std::string_view sourceName = "input actions");

    const InputActionMapData* FindMap(std::string_view name) const;
};

class InputAction {
  public:
    using PerformedHandle = int;

    const std::string& GetName() const { return _name; }
    InputActionType GetType() const { return _type; }

    bool WasPressedThisFrame() const { return _pressedThisFrame; }
    bool IsPressed() const { return _held; }
    bool WasReleasedThisFrame() const { return _releasedThisFrame; }
    // Positions and deltas in engine screen pixels; a 2D composite gives a unit-length direction.
    Vector2 ReadVector2() const { return _value; }

    // Performed callbacks run at the end of Input::BeginFrame, after every set is up to date.
    PerformedHandle AddPerformed(std::function<void()> callback);
    void RemovePerformed(PerformedHandle handle);

    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;
    InputAction(InputAction&&) noexcept;
    ~InputAction();

  private:
    friend class InputActionSet;
    friend class Input;
    struct Source;
    struct Listener {
        PerformedHandle Handle;
        std::function<void()> Callback;
    };

    InputAction();
    // Calls listener `index` if there is one; touches nothing of `this` after the call, which
    // may have destroyed the action's set.
    bool CallPerformed(std::size_t index);

    std::string _name;
    InputActionType _type = InputActionType::Button;
    bool _performOnPress = true;
    bool _performOnRelease = false;
    bool _initialStateCheck = false;
    std::vector<Source> _sources;
    bool _held = false;
    bool _pressedThisFrame = false;
    bool _releasedThisFrame = false;
    Vector2 _value{0.f};
    Vector2 _reportedValue{0.f};
    std::vector<Listener> _listeners;
    PerformedHandle _nextHandle = 1;
};

class InputActionMap {
  public:
    const std::string& GetName() const { return _name; }
    InputAction* FindAction(std::string_view name);
    std::vector<InputAction>& GetActions() { return _actions; }

  private:
    friend class InputActionSet;
    std::string _name;
    std::vector<InputAction> _actions;
};

// One instance per reader; every instance over the same Input reports the same state in a frame.
// It registers with the Input while it lives; either may be destroyed first.
class InputActionSet {
  public:
    InputActionSet(const InputActionAsset& asset, Input& input);
    ~InputActionSet();
    InputActionSet(const InputActionSet&) = delete;
    InputActionSet& operator=(const InputActionSet&) = delete;

    // Takes the devices' current state as the starting point: a button already down reads held
    // but not pressed this frame, except for actions with the initial state check, which report
    // the press at the next frame.
    void Enable();
    void Disable();
    bool IsEnabled() const { return _enabled; }

    InputActionMap* FindMap(std::string_view name);
    // "Touch" finds the action in any map, "Player/Touch" only in map "Player".
    InputAction* FindAction(std::string_view name);

  private:
    friend class Input;
    void StartFrame();
    void Sample(const InputAction& action, Vector2& value, bool& actuated) const;
    // Works out each action from the devices now; Input calls it after every event it applies.
    void Evaluate(bool endOfFrame);
    void Detach();

    Input* _input = nullptr;
    std::uint64_t _registrationId = 0;
    bool _enabled = false;
    std::vector<InputActionMap> _maps;
};

}  // namespace engine
