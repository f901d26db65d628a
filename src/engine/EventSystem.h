#pragma once
// The UI event system: hit tests of the pointer against the UI, and clicks on buttons.
//
// The game scene holds one EventSystem (a component on any object). Once per frame, in its
// Update, it reads the engine's input: the pointer position (the mouse, or the primary touch on a
// touch screen) and whether the primary touch or the left mouse button is down. A click is a
// press and a release on the same button: the press goes to the button found up the hierarchy
// from the topmost raycast-target graphic under the pointer; the release clicks it when that
// same button is found under the pointer again and it is interactable. Listeners run inside
// that Update. A press and its release are told apart by frames, so they must fall in separate
// frames (a real touch and the scripted device always do).
//
// Hit tests cover every raycast-target graphic (active, enabled, with a UiRect) of every active
// canvas. A world-space canvas is hit by the ray from its camera (the main camera unless it has
// one) through the pointer, against each element's own plane; both faces count. Order as in Ui.h.

#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Button;
class Canvas;
class Graphic;

struct UiHit {
    Graphic* Target = nullptr;
    Canvas* OnCanvas = nullptr;
    // Along the camera ray on a world-space canvas; 0 on a screen-space one.
    float Distance = 0.f;
};

class EventSystem : public Component {
public:
    ~EventSystem() override;

    // The event system of the current engine's scene (the one enabled last there), or none.
    static EventSystem* GetCurrent();

    // Whether the pointer is over a raycast-target element now (tested when asked, so the
    // answer does not depend on update order).
    bool IsPointerOverUI() const;
    bool IsPointerOverUI(Vector2 screenPoint) const;
    // Every raycast-target graphic under a screen point, topmost first.
    void RaycastAll(Vector2 screenPoint, std::vector<UiHit>& hits) const;
    // The same for any scene, without an event system.
    static void RaycastAll(const Scene& scene, Vector2 screenPoint, std::vector<UiHit>& hits);
    // The topmost raycast-target graphic under a screen point, or none.
    Graphic* RaycastTopmost(Vector2 screenPoint) const;
    // The button the pointer went down on and is still held over, or none.
    Button* GetPressedButton() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Button* ButtonUnder(Vector2 screenPoint) const;
    void Press(Vector2 at);
    void Release(Vector2 at);
    bool IsPointerDown() const;

    int _pressedButtonId = 0;
    bool _wasDown = false;
};

}  // namespace engine
