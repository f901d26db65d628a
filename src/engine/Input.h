#pragma once
// The input devices as the game reads them: a mouse, a touch screen and a keyboard, fed by events
// from the window back end or the scripted device and advanced once per frame. Positions are
// engine screen pixels: origin at the bottom-left corner, y up.

#include <cstdint>
#include <memory>

#include "engine/Math.h"

namespace engine {

class InputAction;
class InputActionSet;

enum class InputEventType : std::uint8_t {
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    FingerDown,
    FingerMove,
    FingerUp,
    KeyDown,
    KeyUp,
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// Back is the phone's back key; the escape control reads it as escape, as phones report it.
enum class Key : std::uint8_t { Unknown, Escape, W, A, S, D, Back };
inline constexpr int KeyCount = 7;

struct InputEvent {
    InputEventType Type = InputEventType::MouseMove;
    Vector2 Position{0.f};  // mouse and finger events
    MouseButton Button = MouseButton::Left;
    float Wheel = 0.f;  // wheel steps, positive away from the player
    int FingerId = 0;
    Key KeyCode = Key::Unknown;

    static InputEvent MouseMove(Vector2 position);
    static InputEvent MouseDown(MouseButton button, Vector2 position);
    static InputEvent MouseUp(MouseButton button, Vector2 position);
    static InputEvent MouseWheel(float steps);
    static InputEvent FingerDown(int fingerId, Vector2 position);
    static InputEvent FingerMove(int fingerId, Vector2 position);
    static InputEvent FingerUp(int fingerId, Vector2 position);
    static InputEvent KeyDown(Key key);
    static InputEvent KeyUp(Key key);
};

// Converts a point given from the top-left corner (window systems, script files) to engine pixels.
inline Vector2 FromTopLeft(float x, float y, float screenHeight) {
    return Vector2(x, screenHeight - y);
}

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int FingerId = 0;
    Vector2 Position{0.f};
    Vector2 DeltaPosition{0.f};  // movement during the current frame; zero in the frame it began
    TouchPhase Phase = TouchPhase::Began;
};

class Input {
  public:
    // Finger ids of the touches the desktop convenience makes from the mouse.
    static constexpr int MouseFingerId = -1;
    static constexpr int PinchFingerIdA = -2;
    static constexpr int PinchFingerIdB = -3;
    // The pinch the wheel or a right-drag makes: finger distance at its start and per wheel step.
    static constexpr float PinchStartDistance = 200.f;
    static constexpr float PinchPixelsPerWheelStep = 40.f;
    static constexpr float PinchMinDistance = 20.f;
    // A wheel pinch lifts its fingers after this many frames without a wheel step.
    static constexpr int WheelPinchIdleFrames = 6;

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Queues an event for the next BeginFrame; safe to call from performed callbacks.
    void PushEvent(const InputEvent& event);
    // Called once at the start of every frame before any game code reads input: applies the queued
    // events in order, works out this frame's deltas, updates every enabled action set and then
    // fires their performed callbacks.
    void BeginFrame();

    // The legacy pointer: the mouse, and on a touch screen the primary touch.
    Vector2 GetPointerPosition() const;
    // Fingers in order of first contact; one that ended shows once more with phase Ended.
    int TouchCount() const;
    Touch GetTouch(int index) const;

    Vector2 GetMousePosition() const;
    Vector2 GetMouseDelta() const;
    bool IsMouseButtonHeld(MouseButton button) const;
    bool IsKeyHeld(Key key) const;

    // The primary touch is the finger that touched an empty screen; it stays primary until it
    // lifts, and no other finger takes its place until every finger has lifted.
    bool IsPrimaryTouchPressed() const;
    // Whether the latest primary touch is a finger of the pinch the desktop convenience makes
    // from the wheel or the right button. Such a pinch never presses the pointer's button, so
    // it clicks nothing; the game lets it zoom and nothing else.
    bool IsPrimaryTouchDesktopPinch() const;

    // The pointer's button: the primary touch or the left mouse button. Besides its state now,
    // a frame keeps how often it went down and up during the frame's events, with where it last
    // did, so a tap that begins and ends within one frame is not lost.
    bool IsPointerDown() const;
    int GetPointerPressCount() const;
    int GetPointerReleaseCount() const;
    Vector2 GetLastPressPosition() const;
    Vector2 GetLastReleasePosition() const;
    Vector2 GetPrimaryTouchPosition() const;
    Vector2 GetPrimaryTouchDelta() const;

    // Left mouse button as one touch, wheel and right-drag as a two-finger pinch. On by default.
    void SetDesktopConvenience(bool on);
    bool IsDesktopConvenience() const;

  private:
    friend class InputActionSet;
    enum class Device : std::uint8_t { Mouse, Touchscreen, Keyboard };

    // Action sets register themselves; a set that is gone never gets a callback.
    std::uint64_t Register(InputActionSet* set);
    void Unregister(std::uint64_t id);
    void QueuePerformed(std::uint64_t setId, InputAction* action);
    // Event sequence number of the device's latest event, to tell which device was used last.
    std::uint64_t LastUse(Device device) const;
    void EvaluateSets(bool endOfFrame);
    void FirePerformed();

    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace engine
