// Touches, mouse and keys behind Input.h. In this file, in order:
// - InputEvent: the events a back end or a script pushes
// - Input::State: fingers, the pointer, the pinch made from the wheel or the right button, and
//   each event applied to them
// - Input: events taken in, the frame started, the action sets evaluated and their callbacks run
// - queries: what the game reads during a frame
// - action sets: registered, unregistered, performed actions queued, the device used last

#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "engine/InputActions.h"

namespace engine {

// ---- InputEvent ----

InputEvent InputEvent::MouseMove(Vector2 position) {
    // Fields that an event type does not use keep their defaults; State::Apply reads just the ones
    // its type needs.
    InputEvent e;
    e.Type = InputEventType::MouseMove;
    e.Position = position;
    return e;
}
InputEvent InputEvent::MouseDown(MouseButton button, Vector2 position) {
    InputEvent e;
    e.Type = InputEventType::MouseDown;
    e.Button = button;
    e.Position = position;
    return e;
}
InputEvent InputEvent::MouseUp(MouseButton button, Vector2 position) {
    InputEvent e;
    e.Type = InputEventType::MouseUp;
    e.Button = button;
    e.Position = position;
    return e;
}
InputEvent InputEvent::MouseWheel(float steps) {
    InputEvent e;
    e.Type = InputEventType::MouseWheel;
    e.Wheel = steps;
    return e;
}
InputEvent InputEvent::FingerDown(int fingerId, Vector2 position) {
    InputEvent e;
    e.Type = InputEventType::FingerDown;
    e.FingerId = fingerId;
    e.Position = position;
    return e;
}
InputEvent InputEvent::FingerMove(int fingerId, Vector2 position) {
    InputEvent e;
    e.Type = InputEventType::FingerMove;
    e.FingerId = fingerId;
    e.Position = position;
    return e;
}
InputEvent InputEvent::FingerUp(int fingerId, Vector2 position) {
    InputEvent e;
    e.Type = InputEventType::FingerUp;
    e.FingerId = fingerId;
    e.Position = position;
    return e;
}
InputEvent InputEvent::KeyDown(Key key) {
    InputEvent e;
    e.Type = InputEventType::KeyDown;
    e.KeyCode = key;
    return e;
}
InputEvent InputEvent::KeyUp(Key key) {
    InputEvent e;
    e.Type = InputEventType::KeyUp;
    e.KeyCode = key;
    return e;
}

// ---- Input::State ----

struct Input::State {
    // A lifted finger stays in the list with phase Ended until the next BeginFrame, so the game
    // can see it end. Lookups for a live finger must therefore skip that phase.
    struct Finger {
        engine::Touch Current;
        Vector2 FrameStart{0.f};
        // The pinch fingers made from the mouse leave the pointer where the mouse is.
        bool DrivesPointer = true;
    };
    // Two made-up fingers on a horizontal line, each half of Distance away from Center. With
    // Center x at 500 and Distance 200 they stand at 400 and 600.
    struct PinchGesture {
        bool Active = false;
        bool ByRightButton = false;
        bool BeganThisFrame = false;
        bool WheelThisFrame = false;
        Vector2 Center{0.f};
        float Distance = 0.f;
        float PendingSpread = 0.f;
        int IdleFrames = 0;
        float RightStartY = 0.f;
        float RightStartDistance = 0.f;
    };
    // The id, not the address, identifies a set: ids count up and are not reused, so a new set at
    // an old address is not mistaken for the old one.
    struct RegisteredSet {
        std::uint64_t Id;
        InputActionSet* Set;
    };
    // Action may be gone by the time callbacks run, so SetId must be checked with IsRegistered
    // before Action is used.
    struct PendingPerformed {
        std::uint64_t SetId;
        InputAction* Action;
    };

    std::vector<InputEvent> Queue;
    EventTap Tap = nullptr;
    void* TapContext = nullptr;
    std::vector<Finger> Fingers;
    // Written by the mouse and by the primary touch; whichever event came last wins.
    Vector2 Pointer{0.f};
    Vector2 MousePosition{0.f};
    Vector2 MouseFrameStart{0.f};
    Vector2 MouseDelta{0.f};
    std::array<bool, 3> MouseButtons{};
    std::array<bool, KeyCount> Keys{};
    bool HasPrimary = false;
    int PrimaryId = 0;
    // The primary touch of this frame is a finger of the pinch made from the wheel or the right
    // mouse button.
    bool PrimaryIsDesktopPinch = false;
    // The finger that was primary at some point in this frame, also when it lifted in it.
    bool HasPrimaryThisFrame = false;
    int PrimaryIdThisFrame = 0;
    Vector2 PrimaryPosition{0.f};
    Vector2 PrimaryDelta{0.f};
    bool DesktopConvenience = true;
    PinchGesture Pinch;
    std::array<std::uint64_t, 3> LastUse{};
    // Raised before it is stored, so a LastUse of 0 means the device has had no event yet.
    std::uint64_t Sequence = 0;
    std::vector<RegisteredSet> Sets;
    std::uint64_t NextSetId = 1;
    std::vector<PendingPerformed> Pending;
    bool InBeginFrame = false;
    // The pointer's button during this frame's events.
    bool PointerDown = false;
    int PointerPresses = 0;
    int PointerReleases = 0;
    Vector2 LastPress{0.f};
    Vector2 LastRelease{0.f};
    // Counts changes of the combined button. It must run after every event, or a press and release
    // in one frame would cancel out. A left click with the desktop convenience on sets both the
    // touch and the mouse button, yet counts as one press because the two are joined before the
    // comparison.
    void TrackPointer() {
        // The desktop pinch zooms only: its fingers never press the pointer's button.
        const bool down = (HasPrimary && !PrimaryIsDesktopPinch) || MouseButtons[static_cast<int>(MouseButton::Left)];
        if (down == PointerDown) return;
        PointerDown = down;
        if (down) {
            ++PointerPresses;
            LastPress = Pointer;
        } else {
            ++PointerReleases;
            LastRelease = Pointer;
        }
    }

    void Use(Device device) { LastUse[static_cast<int>(device)] = ++Sequence; }

    // The result points into Fingers and is valid until that vector changes.
    Finger* FindActive(int id) {
        for (Finger& f : Fingers)
            if (f.Current.FingerId == id && f.Current.Phase != TouchPhase::Ended) return &f;
        return nullptr;
    }
    bool AnyActive() const {
        return std::any_of(Fingers.begin(), Fingers.end(),
                           [](const Finger& f) { return f.Current.Phase != TouchPhase::Ended; });
    }

    // A second down for a finger that is still active is taken as a move, so an id has at most one
    // entry in the list.
    void FingerDown(int id, Vector2 position, bool drivesPointer) {
        Use(Device::Touchscreen);
        if (FindActive(id) != nullptr) {
            FingerMove(id, position);
            return;
        }
        // A finger that lifted earlier in this frame comes back as a new touch.
        std::erase_if(Fingers, [id](const Finger& f) { return f.Current.FingerId == id; });
        // Must be worked out before the new finger is added, or it would count itself. If the
        // primary lifts while a second finger stays down, a third one does not become primary,
        // because the second is still active.
        const bool becomesPrimary = !AnyActive();
        Finger f;
        f.Current.FingerId = id;
        f.Current.Position = position;
        f.Current.Phase = TouchPhase::Began;
        f.FrameStart = position;
        f.DrivesPointer = drivesPointer;
        Fingers.push_back(f);
        if (becomesPrimary) {
            HasPrimary = true;
            PrimaryId = id;
            PrimaryIsDesktopPinch = !drivesPointer;
            HasPrimaryThisFrame = true;
            PrimaryIdThisFrame = id;
            PrimaryPosition = position;
            if (drivesPointer) Pointer = position;
        }
    }

    // Records the position alone; BeginFrame settles the phase and delta once all events are in.
    // Ids with no active finger are ignored.
    void FingerMove(int id, Vector2 position) {
        Finger* f = FindActive(id);
        if (f == nullptr) return;
        Use(Device::Touchscreen);
        f->Current.Position = position;
        if (HasPrimary && PrimaryId == id) {
            PrimaryPosition = position;
            if (f->DrivesPointer) Pointer = position;
        }
    }

    void FingerUp(int id, Vector2 position) {
        Finger* f = FindActive(id);
        if (f == nullptr) return;
        Use(Device::Touchscreen);
        f->Current.Position = position;
        f->Current.Phase = TouchPhase::Ended;
        if (HasPrimary && PrimaryId == id) {
            PrimaryPosition = position;
            if (f->DrivesPointer) Pointer = position;
            // HasPrimaryThisFrame stays set, so BeginFrame can still report the delta of a primary
            // touch that lifted in this frame.
            HasPrimary = false;
        }
    }

    void PlacePinchFingers() {
        const Vector2 half(Pinch.Distance * 0.5f, 0.f);
        FingerMove(PinchFingerIdA, Pinch.Center - half);
        FingerMove(PinchFingerIdB, Pinch.Center + half);
    }

    // The first finger put down becomes the primary touch if no other finger is active. Neither
    // finger drives the pointer, so it stays where the mouse is.
    void StartPinch(Vector2 center, bool byRightButton) {
        Pinch = {};
        Pinch.Active = true;
        Pinch.ByRightButton = byRightButton;
        Pinch.BeganThisFrame = true;
        Pinch.Center = center;
        Pinch.Distance = PinchStartDistance;
        Pinch.RightStartY = center.y;
        Pinch.RightStartDistance = PinchStartDistance;
        const Vector2 half(Pinch.Distance * 0.5f, 0.f);
        FingerDown(PinchFingerIdA, center - half, false);
        FingerDown(PinchFingerIdB, center + half, false);
    }

    // The lower limit keeps the fingers from meeting or crossing: from a distance of 40, one wheel
    // step back would give 0, and 20 is used instead.
    void SetPinchDistance(float distance) {
        Pinch.Distance = std::max(distance, PinchMinDistance);
        PlacePinchFingers();
    }

    void EndPinch() {
        const Vector2 half(Pinch.Distance * 0.5f, 0.f);
        FingerUp(PinchFingerIdA, Pinch.Center - half);
        FingerUp(PinchFingerIdB, Pinch.Center + half);
        Pinch = {};
    }

    void Wheel(float steps) {
        // Marks the mouse as used even when the wheel makes no pinch.
        Use(Device::Mouse);
        if (!DesktopConvenience || steps == 0.f) return;
        // A wheel pinch beside the left-button touch would make three fingers that nothing reads.
        if (FindActive(MouseFingerId) != nullptr) return;
        if (!Pinch.Active) StartPinch(Pointer, false);
        Pinch.WheelThisFrame = true;
        Pinch.IdleFrames = 0;
        // Two steps give 80 pixels. On a new pinch the fingers begin 200 apart, and the next
        // BeginFrame moves them to 280.
        const float spread = steps * PinchPixelsPerWheelStep;
        // Fingers that began this frame must first be seen still, or the spread has no "before".
        if (Pinch.BeganThisFrame) {
            Pinch.PendingSpread += spread;
        } else {
            SetPinchDistance(Pinch.Distance + spread);
        }
    }

    void Apply(const InputEvent& e) {
        switch (e.Type) {
            case InputEventType::MouseMove:
                Use(Device::Mouse);
                MousePosition = e.Position;
                Pointer = e.Position;
                if (FindActive(MouseFingerId) != nullptr) FingerMove(MouseFingerId, e.Position);
                // The distance comes from the whole drag since the press, not from the last move,
                // so hitting the lower limit loses nothing. Pressed at y 300, moving to 350 gives
                // 250; moving to 100 gives 0, raised to 20; back at 300 it is 200 again.
                if (Pinch.Active && Pinch.ByRightButton)
                    SetPinchDistance(Pinch.RightStartDistance + (e.Position.y - Pinch.RightStartY));
                break;
            case InputEventType::MouseDown:
                Use(Device::Mouse);
                MousePosition = e.Position;
                Pointer = e.Position;
                MouseButtons[static_cast<int>(e.Button)] = true;
                // The button state above is kept in either mode; the touches below are made just
                // with the convenience on.
                if (!DesktopConvenience) break;
                if (e.Button == MouseButton::Left && FindActive(MouseFingerId) == nullptr)
                    FingerDown(MouseFingerId, e.Position, true);
                if (e.Button == MouseButton::Right && !Pinch.Active) StartPinch(e.Position, true);
                break;
            case InputEventType::MouseUp:
                Use(Device::Mouse);
                MousePosition = e.Position;
                Pointer = e.Position;
                MouseButtons[static_cast<int>(e.Button)] = false;
                // Lifted whatever the flag says now, so a touch never sticks.
                if (e.Button == MouseButton::Left) FingerUp(MouseFingerId, e.Position);
                // A pinch begun by the wheel is left alone here; it ends by idling in BeginFrame.
                if (e.Button == MouseButton::Right && Pinch.Active && Pinch.ByRightButton) EndPinch();
                break;
            case InputEventType::MouseWheel:
                Wheel(e.Wheel);
                break;
            case InputEventType::FingerDown:
                FingerDown(e.FingerId, e.Position, true);
                break;
            case InputEventType::FingerMove:
                FingerMove(e.FingerId, e.Position);
                break;
            case InputEventType::FingerUp:
                FingerUp(e.FingerId, e.Position);
                break;
            case InputEventType::KeyDown:
            case InputEventType::KeyUp:
                // An unknown key neither counts as held nor makes the keyboard the latest device.
                if (e.KeyCode == Key::Unknown) break;
                Use(Device::Keyboard);
                Keys[static_cast<int>(e.KeyCode)] = e.Type == InputEventType::KeyDown;
                break;
        }
    }

    bool IsRegistered(std::uint64_t id) const {
        return std::any_of(Sets.begin(), Sets.end(), [id](const RegisteredSet& r) { return r.Id == id; });
    }
};

// ---- Input ----

Input::Input() : _state(std::make_unique<State>()) {}

// Runs while the state still exists, so sets that outlive this object are detached from it first.
Input::~Input() {
    for (State::RegisteredSet& r : _state->Sets) r.Set->Detach();
}

void Input::PushEvent(const InputEvent& event) {
    _state->Queue.push_back(event);
    // The tap sees an event when it is pushed, before BeginFrame applies it.
    if (_state->Tap) _state->Tap(_state->TapContext, event);
}

void Input::SetEventTap(EventTap tap, void* context) {
    _state->Tap = tap;
    _state->TapContext = context;
}

// The order matters: last frame's leftovers are cleared, the wheel pinch advances, queued events
// are applied one by one with the sets evaluated after each, deltas and phases are settled, and
// callbacks run last on the finished state.
void Input::BeginFrame() {
    State& s = *_state;
    assert(!s.InBeginFrame && "Input::BeginFrame called from inside a performed callback");
    s.InBeginFrame = true;

    // A new frame for the devices: fingers that ended last frame go, deltas start from here.
    std::erase_if(s.Fingers, [](const State::Finger& f) { return f.Current.Phase == TouchPhase::Ended; });
    // Fingers still down start as Stationary and turn to Moved near the end of this function if
    // their position changed.
    for (State::Finger& f : s.Fingers) {
        f.Current.Phase = TouchPhase::Stationary;
        f.Current.DeltaPosition = Vector2(0.f);
        f.FrameStart = f.Current.Position;
    }
    s.MouseFrameStart = s.MousePosition;
    s.MouseDelta = Vector2(0.f);
    s.PrimaryDelta = Vector2(0.f);
    // Carried over so that a touch from an earlier frame keeps its delta if it lifts now;
    // FingerDown overwrites both when a new primary begins.
    s.HasPrimaryThisFrame = s.HasPrimary;
    s.PrimaryIdThisFrame = s.PrimaryId;

    for (State::RegisteredSet& r : s.Sets) r.Set->StartFrame();

    // The wheel pinch: a spread held back from the frame it began in, or the end after idling.
    if (s.Pinch.Active && !s.Pinch.ByRightButton) {
        s.Pinch.BeganThisFrame = false;
        s.Pinch.WheelThisFrame = false;
        if (s.Pinch.PendingSpread != 0.f) {
            const float spread = s.Pinch.PendingSpread;
            s.Pinch.PendingSpread = 0.f;
            // Applying the held-back spread counts as wheel activity, so this frame does not add
            // to IdleFrames.
            s.Pinch.WheelThisFrame = true;
            s.SetPinchDistance(s.Pinch.Distance + spread);
        } else if (s.Pinch.IdleFrames >= WheelPinchIdleFrames) {
            // After the last wheel step, six frames raise IdleFrames to 6, and the start of the
            // seventh lifts the fingers.
            s.EndPinch();
        }
    } else {
        s.Pinch.BeganThisFrame = false;
    }
    // Shows the sets the pinch's change as a step of its own, before the queued events alter
    // anything.
    EvaluateSets(false);

    // Each event is seen by the action sets on its own, so a press and a release in one frame
    // both count.
    s.PointerPresses = 0;
    s.PointerReleases = 0;
    for (const InputEvent& e : s.Queue) {
        s.Apply(e);
        // Needs the state Apply has just changed, and must see each event singly to count each
        // press and release.
        s.TrackPointer();
        EvaluateSets(false);
    }
    // Emptied before the callbacks run, so events they push stay queued for the next BeginFrame.
    s.Queue.clear();

    for (State::Finger& f : s.Fingers) {
        // A finger that began in this frame keeps phase Began and a zero delta. An older one that
        // went from x 100 to 130 gets 30 and Moved; one that came back to its start stays
        // Stationary. A lifted finger gets its delta but stays Ended.
        if (f.Current.Phase == TouchPhase::Began) continue;
        f.Current.DeltaPosition = f.Current.Position - f.FrameStart;
        if (f.Current.Phase == TouchPhase::Stationary && f.Current.DeltaPosition != Vector2(0.f))
            f.Current.Phase = TouchPhase::Moved;
    }
    s.MouseDelta = s.MousePosition - s.MouseFrameStart;
    if (s.HasPrimaryThisFrame) {
        for (const State::Finger& f : s.Fingers)
            if (f.Current.FingerId == s.PrimaryIdThisFrame) s.PrimaryDelta = f.Current.DeltaPosition;
    }
    // Tested after the events, so a wheel step in this frame prevents the count.
    if (s.Pinch.Active && !s.Pinch.ByRightButton && !s.Pinch.WheelThisFrame) ++s.Pinch.IdleFrames;
    // Deltas and phases are complete just now, so this pass differs from the ones per event by its
    // flag.
    EvaluateSets(true);

    FirePerformed();
    // Cleared after the callbacks, so that the assert above catches one that calls BeginFrame.
    s.InBeginFrame = false;
}

void Input::EvaluateSets(bool endOfFrame) {
    for (State::RegisteredSet& r : _state->Sets) r.Set->Evaluate(endOfFrame);
}

void Input::FirePerformed() {
    State& s = *_state;
    // Callbacks may create or destroy sets and add or remove listeners; the pending list is only
    // appended to while the sets are evaluated, never from here.
    for (std::size_t i = 0; i < s.Pending.size(); ++i) {
        const State::PendingPerformed p = s.Pending[i];
        // Registration is checked again before each listener, since the previous one may have
        // destroyed the set, and p.Action must not be touched after that. CallPerformed returning
        // false ends the loop.
        for (std::size_t j = 0; s.IsRegistered(p.SetId); ++j)
            if (!p.Action->CallPerformed(j)) break;
    }
    s.Pending.clear();
}

// ---- queries ----

Vector2 Input::GetPointerPosition() const {
    return _state->Pointer;
}
// Includes fingers that lifted in this frame.
int Input::TouchCount() const {
    return static_cast<int>(_state->Fingers.size());
}

Touch Input::GetTouch(int index) const {
    assert(index >= 0 && index < TouchCount() && "Input::GetTouch: index out of range, check TouchCount()");
    // With asserts off, a bad index gives a default Touch: finger 0 at the origin, phase Began.
    if (index < 0 || index >= TouchCount()) return Touch{};
    return _state->Fingers[static_cast<std::size_t>(index)].Current;
}

Vector2 Input::GetMousePosition() const {
    return _state->MousePosition;
}
Vector2 Input::GetMouseDelta() const {
    return _state->MouseDelta;
}
bool Input::IsMouseButtonHeld(MouseButton button) const {
    return _state->MouseButtons[static_cast<int>(button)];
}
bool Input::IsKeyHeld(Key key) const {
    return _state->Keys[static_cast<int>(key)];
}
// Also true for a pinch made from the wheel or right button when its finger is primary, unlike
// IsPointerDown.
bool Input::IsPrimaryTouchPressed() const {
    return _state->HasPrimary;
}
bool Input::IsPrimaryTouchDesktopPinch() const { return _state->PrimaryIsDesktopPinch; }
bool Input::IsPointerDown() const { return _state->PointerDown; }
int Input::GetPointerPressCount() const { return _state->PointerPresses; }
int Input::GetPointerReleaseCount() const { return _state->PointerReleases; }
Vector2 Input::GetLastPressPosition() const { return _state->LastPress; }
Vector2 Input::GetLastReleasePosition() const { return _state->LastRelease; }
Vector2 Input::GetPrimaryTouchPosition() const {
    return _state->PrimaryPosition;
}
Vector2 Input::GetPrimaryTouchDelta() const {
    return _state->PrimaryDelta;
}
void Input::SetDesktopConvenience(bool on) {
    // Touches already made are not dropped when this is turned off: releasing the mouse button or
    // idling the wheel still lifts them.
    _state->DesktopConvenience = on;
}
bool Input::IsDesktopConvenience() const {
    return _state->DesktopConvenience;
}

// ---- action sets ----

std::uint64_t Input::Register(InputActionSet* set) {
    const std::uint64_t id = _state->NextSetId++;
    _state->Sets.push_back({id, set});
    return id;
}

void Input::Unregister(std::uint64_t id) {
    // Actions this set has already queued stay in Pending; FirePerformed skips them because the id
    // is no longer found.
    std::erase_if(_state->Sets, [id](const State::RegisteredSet& r) { return r.Id == id; });
}

void Input::QueuePerformed(std::uint64_t setId, InputAction* action) {
    _state->Pending.push_back({setId, action});
}

std::uint64_t Input::LastUse(Device device) const {
    // The larger number belongs to the device used later.
    return _state->LastUse[static_cast<int>(device)];
}

}  // namespace engine
