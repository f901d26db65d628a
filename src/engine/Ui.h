#pragma once
// User-interface elements: canvases, rectangles laid out inside their parents, graphics (text
// labels, images, procedural images) and buttons. Nothing here draws: the renderer asks each
// active canvas for its draw items, already laid out, in back-to-front order.
//
// Placement:
// - Every element's object carries a `UiRect`. Its rectangle lies in the object's local x-y plane
//   around the pivot, and the object's transform places it like any scene object: a scale tween
//   on a UI object grows and shrinks it around its pivot.
// - The anchored position is kept in the transform's local position: moving the transform moves
//   the element, and the anchored position follows. When the parent's rectangle changes (a new
//   window size), children keep their anchored positions. An element takes its layout when it
//   wakes; position elements in a template builder with SetAnchoredPosition.
// - A screen-space canvas keeps its object at the world origin, unrotated, scaled by its scale
//   factor, so world positions under it are screen pixels (origin bottom-left, y up; z is
//   ignored). Setting an element's world position to a screen point puts its pivot there. Keep
//   screen-space canvases at the root of the scene.
// - A world-space canvas is placed by its object's transform and its rectangle (size, pivot) lies
//   in its local plane, in its local units. It is seen looking along its +z: x right, y up.
//
// Order (drawing and hit tests): children above their parent, later siblings above earlier ones;
// screen-space canvases above world-space ones; then the higher sort order; at equal sort order
// the canvas enabled later. Between world-space canvases of equal sort order, hit tests take the
// one nearer to the camera.
//
// Only elements that are active and enabled take part, on canvases that are active and enabled;
// a canvas nested inside another is a canvas of its own and its elements belong to it alone.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Button;
class Camera;
class Canvas;
class Graphic;
class UiRect;

// An axis-aligned rectangle; Contains takes the lower edges in and leaves the upper edges out.
struct RectArea {
    Vector2 Min{0.f};
    Vector2 Max{0.f};

    Vector2 Size() const { return Max - Min; }
    Vector2 Center() const { return (Min + Max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= Min.x && p.x < Max.x && p.y >= Min.y && p.y < Max.y; }
    friend bool operator==(const RectArea&, const RectArea&) = default;
};

// Shapes the renderer draws in code for an image without a sprite it knows: the four below, and
// from FirstIcon on the icons a game registers (engine/Icons.h).
enum class ImageShape : std::uint8_t {
    Rectangle,
    RoundedRectangle,  // corner radius from Image::GetRadius
    Circle,            // the ellipse inside the rectangle
    Hexagon,
    FirstIcon = 16,
};

// Which part of an image its fill amount keeps.
enum class ImageFill : std::uint8_t {
    LeftToRight,
    RightToLeft,
    BottomToTop,
    TopToBottom,
    Radial,  // clockwise from the top
};

enum class TextAlignment : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

enum class UiDrawKind : std::uint8_t { Image, Text };

// One graphic as the renderer needs it, laid out. Views into the graphic's strings stay valid
// until the graphic changes them.
struct UiDrawItem {
    const Graphic* Source = nullptr;
    UiDrawKind Kind = UiDrawKind::Image;
    // Bottom-left, top-left, top-right, bottom-right. Screen pixels on a screen-space canvas
    // (z ignored), world units on a world-space canvas.
    std::array<Vector3, 4> Corners{};
    // The rectangle's size in the element's own units (before the transforms' scale): sizes
    // below (radius, font size) are in these units too.
    Vector2 Size{0.f};
    Color DrawColor;  // the graphic's colour times its button's state colour; alpha may exceed 1
    // Images
    ImageShape Shape = ImageShape::Rectangle;
    std::string_view Sprite;  // empty: draw Shape
    float Radius = 0.f;
    float FillAmount = 1.f;
    ImageFill Fill = ImageFill::LeftToRight;
    // Text
    std::string_view Text;
    float FontSize = 0.f;
    TextAlignment Alignment = TextAlignment::Center;
    bool Bold = false;
};

// The rectangle of a UI element. Size = parent size x (AnchorMax - AnchorMin) + SizeDelta; the
// anchored position is where the pivot sits from the anchors' reference point in the parent
// (the anchors' point when they meet, the pivot's share between them when they are apart).
// The parent is the object above carrying a UiRect or a Canvas; under any other object the
// parent rectangle is an empty one at that object's origin. A UiRect on a canvas's own object
// is ignored: the canvas gives that rectangle.
class UiRect : public Component {
public:
    Vector2 GetAnchorMin() const { return _anchorMin; }
    Vector2 GetAnchorMax() const { return _anchorMax; }
    Vector2 GetPivot() const { return _pivot; }
    Vector2 GetSizeDelta() const { return _sizeDelta; }
    // These keep the anchored position.
    void SetAnchors(Vector2 anchorMin, Vector2 anchorMax);
    void SetAnchorMin(Vector2 anchorMin) { SetAnchors(anchorMin, _anchorMax); }
    void SetAnchorMax(Vector2 anchorMax) { SetAnchors(_anchorMin, anchorMax); }
    void SetPivot(Vector2 pivot);
    void SetSizeDelta(Vector2 sizeDelta) { _sizeDelta = sizeDelta; }
    // Anchors, pivot, size delta and anchored position in one call, for template builders.
    void SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta,
                   Vector2 anchoredPosition);

    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // The final size in the element's own units, from the parent's current size.
    Vector2 GetSize() const;
    // Sets the size delta that gives this size in the parent's current size.
    void SetSize(Vector2 size);
    // The rectangle in the object's local plane, around the pivot.
    RectArea GetLocalRect() const;
    // Bottom-left, top-left, top-right, bottom-right, in world space (pixels under a screen-space
    // canvas). Brings the layout of the element and its parents up to date first.
    std::array<Vector3, 4> GetWorldCorners() const;
    // The screen pixels the rectangle covers: its corners' bounds, projected through the
    // canvas's camera on a world-space canvas (empty without a camera).
    RectArea GetScreenRect() const;

    // The canvas the element belongs to: the nearest one up the hierarchy, or none.
    Canvas* GetCanvas() const;

    void Awake() override;

private:
    friend class Canvas;
    RectArea GetParentRect() const;
    Vector2 ComputeAnchorRef() const;
    void Pin() const;
    void Refresh() const;
    void RefreshChain() const;
    bool IsOnCanvasObject() const;

    Vector2 _anchorMin{0.5f};
    Vector2 _anchorMax{0.5f};
    Vector2 _pivot{0.5f};
    Vector2 _sizeDelta{100.f, 100.f};
    Vector2 _anchoredPosition{0.f};  // until the element is laid out; then the transform holds it
    mutable Vector2 _anchorRef{0.f};
    mutable bool _pinned = false;
};

enum class CanvasRenderMode : std::uint8_t { ScreenSpace, WorldSpace };

enum class CanvasScaleMode : std::uint8_t {
    ConstantPixelSize,    // the scale factor as set
    ScaleWithScreenSize,  // from the reference resolution, matching width, height or between
};

// The root of a UI tree.
class Canvas : public Component {
public:
    // The mode is given here so that a canvas added to a placed object never moves it: a
    // screen-space canvas takes over its object's transform as soon as it wakes.
    explicit Canvas(CanvasRenderMode mode = CanvasRenderMode::ScreenSpace) : _renderMode(mode) {}
    ~Canvas() override;

    CanvasRenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(CanvasRenderMode mode);
    int GetSortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    // Screen space. The screen size comes from the application unless one is set here.
    CanvasScaleMode GetScaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode);
    Vector2 GetReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vector2 resolution);
    // 0 matches the width, 1 the height, between them a blend in log scale.
    float GetMatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match);
    // Used as is with ConstantPixelSize.
    void SetScaleFactor(float factor);
    // The scale in use: screen pixels per canvas unit.
    float GetScaleFactor() const;
    // A zero size (the default) means the application's screen size.
    void SetScreenSize(Vector2 pixels);
    Vector2 GetScreenSize() const;

    // World space: the canvas rectangle in its local units.
    Vector2 GetSize() const { return _size; }
    void SetSize(Vector2 size) { _size = size; }
    Vector2 GetPivot() const { return _pivot; }
    void SetPivot(Vector2 pivot) { _pivot = pivot; }
    // The camera hit tests and projections onto this canvas use; none means the main camera.
    void SetWorldCamera(Camera* camera) { _camera = camera; }
    Camera* GetCamera() const;

    // The canvas rectangle in its local units (pixels / scale factor on a screen-space canvas,
    // with its bottom-left corner at the origin).
    RectArea GetLocalRect() const;

    // The active, enabled graphics of this canvas that have a UiRect, bottom first.
    void CollectGraphics(std::vector<Graphic*>& out) const;
    // The same as draw items, appended to `out`.
    void CollectDrawItems(std::vector<UiDrawItem>& out) const;
    // Active, enabled canvases of a scene, bottom first: world-space ones, then screen-space ones.
    static void GetActiveCanvases(const Scene& scene, std::vector<Canvas*>& out);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiRect;
    // Keeps a screen-space canvas's object at the origin with the current scale factor.
    void SyncTransform() const;

    CanvasRenderMode _renderMode;
    int _sortOrder = 0;
    CanvasScaleMode _scaleMode = CanvasScaleMode::ConstantPixelSize;
    Vector2 _referenceResolution{720.f, 1280.f};
    float _match = 0.f;
    float _scaleFactor = 1.f;
    Vector2 _screenSize{0.f};
    Vector2 _size{100.f, 100.f};
    Vector2 _pivot{0.5f};
    Camera* _camera = nullptr;
};

// The coloured base of every drawn element. A button tints its target graphic by its state;
// GetColor and SetColor are the graphic's own colour (what colour tweens change).
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // The colour drawn: own colour times the button tint (white without a button).
    Color GetDrawColor() const;
    // The UiRect on the same object; a graphic without one is neither drawn nor hit.
    UiRect* GetRect() const;
    Canvas* GetCanvas() const;

    // Fills the kind-specific fields of a draw item (the layout fields are the canvas's job).
    virtual void Describe(UiDrawItem& item) const;

private:
    friend class Button;
    Color _color;
    Color _tint;
    bool _raycastTarget = true;
    mutable UiRect* _rect = nullptr;
};

class Text : public Graphic {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // In the element's own units (pixels on an unscaled screen-space canvas).
    float GetFontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment GetAlignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    bool IsBold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }

    void Describe(UiDrawItem& item) const override;

private:
    std::string _text;
    float _fontSize = 36.f;
    TextAlignment _alignment = TextAlignment::Center;
    bool _bold = false;
};

class Image : public Graphic {
public:
    // A sprite name the renderer knows; empty draws the shape.
    const std::string& GetSprite() const { return _sprite; }
    void SetSprite(std::string name) { _sprite = std::move(name); }
    ImageShape GetShape() const { return _shape; }
    void SetShape(ImageShape shape) { _shape = shape; }
    // Corner radius of a rounded rectangle, in the element's own units.
    float GetRadius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }
    // 0 to 1, clamped; 1 shows the whole image.
    float GetFillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = Clamp01(amount); }
    ImageFill GetFill() const { return _fill; }
    void SetFill(ImageFill fill) { _fill = fill; }

    void Describe(UiDrawItem& item) const override;

private:
    std::string _sprite;
    ImageShape _shape = ImageShape::Rectangle;
    float _radius = 0.f;
    float _fillAmount = 1.f;
    ImageFill _fill = ImageFill::LeftToRight;
};

// A rounded rectangle drawn in code (radius 0: a plain rectangle).
class ProceduralImage : public Graphic {
public:
    float GetRadius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }

    void Describe(UiDrawItem& item) const override;

private:
    float _radius = 0.f;
};

// The colours a button multiplies into its target graphic's colour, by state.
struct ColorBlock {
    Color NormalColor{1.f, 1.f, 1.f, 1.f};
    Color PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// A button's click listeners. Content listeners (persistent) are wired when the interface is
// built and stay; run-time listeners come and go. A click runs the content listeners, then the
// run-time ones, each in the order added; listeners added or removed during a click take effect
// from the next click.
class ButtonClickedEvent {
public:
    void AddPersistentListener(const Callback& listener);
    // For content bindings that carry an argument (an address for a link button).
    void AddPersistentListener(std::function<void()> listener);
    void AddListener(const Callback& listener);
    // Removes every run-time listener equal to `listener`.
    void RemoveListener(const Callback& listener);
    // Removes the run-time listeners only; the content listeners stay.
    void RemoveAllListeners() { _runtime.clear(); }
    int GetPersistentListenerCount() const { return static_cast<int>(_persistent.size()); }
    int GetListenerCount() const { return static_cast<int>(_runtime.size()); }
    // Calls the content listeners, then the run-time ones, as they stood when the click began:
    // a listener may rewire this button (or hide it) without disturbing this click.
    void Invoke() const;

private:
    // Shared, so a click holds its listeners while one of them rewires the button, and a click
    // copies no listener (it reuses the lists below once they are large enough).
    std::vector<std::shared_ptr<const std::function<void()>>> _persistent;
    std::vector<std::shared_ptr<const Callback>> _runtime;
    mutable std::vector<std::shared_ptr<const std::function<void()>>> _firingPersistent;
    mutable std::vector<std::shared_ptr<const Callback>> _firingRuntime;
    mutable int _firing = 0;
};

// A clickable element: the event system clicks it on a press and a release over it (see
// EventSystem.h). Its target graphic (by default the graphic on its own object) shows the
// normal, pressed or disabled colour; the disabled one while it is not interactable.
class Button : public Component {
public:
    ~Button() override;

    ButtonClickedEvent& OnClick() { return _onClick; }
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);
    const ColorBlock& GetColors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    Graphic* GetTargetGraphic() const;
    // The target must live as long as the button (in the same object tree).
    void SetTargetGraphic(Graphic* graphic);
    // Whether the button shows its pressed colour (pressed and the pointer still over it).
    bool IsPressed() const { return _pressed; }

    // Runs the click listeners if the button is active, enabled and interactable.
    void Click();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend class EventSystem;
    // The running (active and enabled) button of a scene with this instance id, or none.
    static Button* FindRunning(const Scene& scene, int instanceId);
    void SetPressed(bool pressed);
    void ApplyTint() const;

    ButtonClickedEvent _onClick;
    bool _interactable = true;
    bool _pressed = false;
    ColorBlock _colors;
    Graphic* _targetGraphic = nullptr;
};

}  // namespace engine
