// The interface components behind Ui.h. In this file, in order:
// - the running canvases and buttons, and the graphics under a canvas
// - UiRect: anchors, pivot, size and the rectangles they give, local, world and on screen
// - Canvas: render and scale modes, screen size and scale factor, the draw items of its graphics
// - graphics: the draw item of each kind (text, image, procedural image)
// - buttons: the click event's listeners, tint, press and click

#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"

namespace engine {

namespace {

// Canvases and buttons register while they run (active and enabled), in the order they were
// enabled; they leave on disable and on destruction, so the lists never hold a freed component.
std::vector<Canvas*>& RunningCanvases() {
    // A function-local static is built on the first call, so canvases can register without
    // depending on the initialization order of globals in other source files.
    static std::vector<Canvas*> canvases;
    return canvases;
}

std::vector<Button*>& RunningButtons() {
    static std::vector<Button*> buttons;
    return buttons;
}

// Does nothing when the item is not in the list, so a destructor can call it again after OnDisable
// has already taken the component out.
template <class T>
void Unregister(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

// The last fallback of Canvas::GetScreenSize. It equals the default reference resolution, so a
// canvas scaled from that resolution gets a factor of 1 when no real screen size is known.
constexpr Vector2 DefaultScreenSize{720.f, 1280.f};

// Walks the tree depth first, adding an object's own graphics before those of its children, and
// children by index. That gives the back-to-front order, so later entries are drawn on top. An
// inactive or destroyed object cuts off its whole subtree.
void CollectGraphicsUnder(const GameObject& object, const GameObject& canvasObject, std::vector<Graphic*>& out) {
    if (!object.IsActiveInHierarchy() || object.IsDestroyed()) return;
    // A nested canvas draws its own tree.
    if (&object != &canvasObject && object.GetComponent<Canvas>() != nullptr) return;
    for (const auto& component : object.GetComponents()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        // Graphics without a UiRect are dropped here, which is why CollectDrawItems can use
        // GetRect() without a null check.
        if (graphic != nullptr && graphic->IsActiveAndEnabled() && graphic->GetRect() != nullptr)
            out.push_back(graphic);
    }
    const Transform& t = object.GetTransform();
    for (int i = 0; i < t.GetChildCount(); ++i) CollectGraphicsUnder(t.GetChild(i)->GetGameObject(), canvasObject, out);
}

}  // namespace

// ---- UiRect ----

bool UiRect::IsOnCanvasObject() const { return GetGameObject().GetComponent<Canvas>() != nullptr; }

// Looks at the direct parent only. With no parent, or one carrying neither component, the
// rectangle is empty: every anchor then falls on the parent's origin and the element's size is its
// size delta alone. The canvas is asked first because it overrides a UiRect on the same object.
RectArea UiRect::GetParentRect() const {
    const Transform* parent = GetTransform().GetParent();
    if (parent == nullptr) return {};
    const GameObject& object = parent->GetGameObject();
    if (const Canvas* canvas = object.GetComponent<Canvas>()) return canvas->GetLocalRect();
    if (const UiRect* rect = object.GetComponent<UiRect>()) return rect->GetLocalRect();
    return {};
}

// For a parent spanning (0, 0) to (720, 1280), anchors (0, 0) and (1, 1) with pivot (0.5, 0.5)
// give (360, 640). When both anchors are (1, 1) the difference is zero, so the result is (720,
// 1280) whatever the pivot.
Vector2 UiRect::ComputeAnchorRef() const {
    const RectArea parent = GetParentRect();
    return parent.Min + parent.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

// The one-time handover from the stored anchored position to the transform. It overwrites the
// local x and y the transform had and keeps z. From then on _anchoredPosition is no longer read,
// and _anchorRef records the reference point the transform's position was computed from.
void UiRect::Pin() const {
    if (_pinned || IsOnCanvasObject()) return;
    _pinned = true;
    _anchorRef = ComputeAnchorRef();
    Transform& t = GetTransform();
    Vector3 p = t.GetLocalPosition();
    p.x = _anchorRef.x + _anchoredPosition.x;
    p.y = _anchorRef.y + _anchoredPosition.y;
    t.SetLocalPosition(p);
}

// Shifts the transform by how far the reference point moved instead of placing it anew, because a
// tween or other code may have moved the transform since. If a parent grows from 720 to 1080 wide,
// a centred anchor goes from 360 to 540, and an element at x 400 goes to 580: still 40 from its
// anchor.
void UiRect::Refresh() const {
    if (IsOnCanvasObject()) return;
    if (!_pinned) {
        Pin();
        return;
    }
    // The parent's rectangle moved the anchors: carry the element along so its anchored
    // position stays what it was.
    const Vector2 ref = ComputeAnchorRef();
    if (ref == _anchorRef) return;
    Transform& t = GetTransform();
    Vector3 p = t.GetLocalPosition();
    p.x += ref.x - _anchorRef.x;
    p.y += ref.y - _anchorRef.y;
    _anchorRef = ref;
    t.SetLocalPosition(p);
}

// Brings every position that feeds this element's world matrix up to date, from the nearest canvas
// downwards. The loop skips plain objects until it meets a canvas or a UiRect; a UiRect continues
// the climb by recursion, and a canvas ends it. The element itself comes last.
void UiRect::RefreshChain() const {
    for (const Transform* p = GetTransform().GetParent(); p != nullptr; p = p->GetParent()) {
        const GameObject& object = p->GetGameObject();
        if (const Canvas* canvas = object.GetComponent<Canvas>()) {
            canvas->SyncTransform();
            break;
        }
        if (const UiRect* rect = object.GetComponent<UiRect>()) {
            rect->RefreshChain();
            break;
        }
    }
    // Refresh ignores an element on a canvas's own object, so there the canvas places the
    // transform instead.
    if (const Canvas* own = GetGameObject().GetComponent<Canvas>())
        own->SyncTransform();
    else
        Refresh();
}

void UiRect::Awake() { Pin(); }

void UiRect::SetAnchors(Vector2 anchorMin, Vector2 anchorMax) {
    if (!_pinned) {
        _anchorMin = anchorMin;
        _anchorMax = anchorMax;
        return;
    }
    // Must be read before the anchors change, since it is measured from the old reference point.
    // Moving both anchors from the centre to the top right of a 720 by 1280 parent with anchored x
    // 10 takes the local x from 370 to 730.
    const Vector2 anchored = GetAnchoredPosition();
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _anchorRef = ComputeAnchorRef();
    SetAnchoredPosition(anchored);
}

// With anchors that meet, the reference point does not depend on the pivot, so the transform stays
// and the rectangle slides around it: a 100-wide element going from pivot x 0.5 to 0 spans 0 to
// 100 instead of -50 to 50. With anchors apart, the reference point moves too.
void UiRect::SetPivot(Vector2 pivot) {
    if (!_pinned) {
        _pivot = pivot;
        return;
    }
    const Vector2 anchored = GetAnchoredPosition();
    _pivot = pivot;
    _anchorRef = ComputeAnchorRef();
    SetAnchoredPosition(anchored);
}

// Unlike SetAnchors and SetPivot, this does not carry the old anchored position over; the given
// one replaces it. It works both before and after the element is pinned.
void UiRect::SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta,
                       Vector2 anchoredPosition) {
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _pivot = pivot;
    _sizeDelta = sizeDelta;
    if (!_pinned) {
        _anchoredPosition = anchoredPosition;
        return;
    }
    _anchorRef = ComputeAnchorRef();
    SetAnchoredPosition(anchoredPosition);
}

Vector2 UiRect::GetAnchoredPosition() const {
    if (IsOnCanvasObject()) return Vector2(0.f);
    if (!_pinned) return _anchoredPosition;
    // Without this, a parent resized since the last layout would leave _anchorRef out of date, and
    // the transform would not yet have followed the parent.
    Refresh();
    const Vector3 p = GetTransform().GetLocalPosition();
    return Vector2(p.x, p.y) - _anchorRef;
}

void UiRect::SetAnchoredPosition(Vector2 position) {
    if (IsOnCanvasObject()) return;
    if (!_pinned) {
        _anchoredPosition = position;
        return;
    }
    Refresh();
    Transform& t = GetTransform();
    Vector3 p = t.GetLocalPosition();
    p.x = _anchorRef.x + position.x;
    p.y = _anchorRef.y + position.y;
    t.SetLocalPosition(p);
}

Vector2 UiRect::GetSize() const { return GetLocalRect().Size(); }

// Solves the size formula for the size delta. In a parent 720 wide with anchors at 0 and 1, a
// width of 700 stores -20. The delta is what is kept, so the size still follows the parent when it
// is resized later.
void UiRect::SetSize(Vector2 size) { _sizeDelta = size - GetParentRect().Size() * (_anchorMax - _anchorMin); }

// Nothing is cached: the size is worked out from the parent's rectangle, and so on up to a canvas
// or a parent without a rectangle. A size of (200, 100) with pivot (0, 0.5) gives Min (0, -50) and
// Max (200, 50).
RectArea UiRect::GetLocalRect() const {
    if (const Canvas* canvas = GetGameObject().GetComponent<Canvas>()) return canvas->GetLocalRect();
    const Vector2 size = GetParentRect().Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    RectArea r;
    r.Min = -_pivot * size;
    r.Max = r.Min + size;
    return r;
}

std::array<Vector3, 4> UiRect::GetWorldCorners() const {
    // Has to run before the matrix is read, or the corners would reflect the previous window size
    // or scale factor.
    RefreshChain();
    const RectArea r = GetLocalRect();
    const Matrix4& m = GetTransform().GetLocalToWorldMatrix();
    auto corner = [&m](float x, float y) { return Vector3(m * Vector4(x, y, 0.f, 1.f)); };
    return {corner(r.Min.x, r.Min.y), corner(r.Min.x, r.Max.y), corner(r.Max.x, r.Max.y), corner(r.Max.x, r.Min.y)};
}

RectArea UiRect::GetScreenRect() const {
    std::array<Vector3, 4> corners = GetWorldCorners();
    const Canvas* canvas = GetCanvas();
    if (canvas != nullptr && canvas->GetRenderMode() == CanvasRenderMode::WorldSpace) {
        const Camera* camera = canvas->GetCamera();
        if (camera == nullptr) return {};
        for (Vector3& c : corners) c = camera->WorldToScreenPoint(c);
    }
    // Starts from a real corner, not from a zero rectangle, which would stretch the bounds to
    // include the screen's origin. For a rotated element the bounds cover more than the element
    // does.
    RectArea r{Vector2(corners[0]), Vector2(corners[0])};
    for (const Vector3& c : corners) {
        r.Min = glm::min(r.Min, Vector2(c));
        r.Max = glm::max(r.Max, Vector2(c));
    }
    return r;
}

Canvas* UiRect::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }

// ---- Canvas ----

Canvas::~Canvas() { Unregister(RunningCanvases(), this); }

// Switching to world space leaves the transform as it last was, because SyncTransform only acts on
// screen-space canvases.
void Canvas::SetRenderMode(CanvasRenderMode mode) {
    _renderMode = mode;
    SyncTransform();
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
    _scaleMode = mode;
    SyncTransform();
}

void Canvas::SetReferenceResolution(Vector2 resolution) {
    _referenceResolution = resolution;
    SyncTransform();
}

void Canvas::SetMatchWidthOrHeight(float match) {
    _match = Clamp01(match);
    SyncTransform();
}

void Canvas::SetScaleFactor(float factor) {
    assert(factor > 0.f && "a canvas scale factor is positive");
    // Where asserts are compiled out, a zero or negative factor becomes 1, as GetLocalRect divides
    // by it.
    _scaleFactor = factor > 0.f ? factor : 1.f;
    SyncTransform();
}

void Canvas::SetScreenSize(Vector2 pixels) {
    _screenSize = pixels;
    SyncTransform();
}

// A size set on the canvas wins, then the application's, then the default. A set size counts only
// if both sides are positive, so (800, 0) is treated as not set.
Vector2 Canvas::GetScreenSize() const {
    if (_screenSize.x > 0.f && _screenSize.y > 0.f) return _screenSize;
    if (Engine::HasCurrent()) {
        const Application& app = Engine::Current().App();
        if (app.GetScreenWidth() > 0 && app.GetScreenHeight() > 0)
            return Vector2(static_cast<float>(app.GetScreenWidth()), static_cast<float>(app.GetScreenHeight()));
    }
    return DefaultScreenSize;
}

// On a 1440 by 1280 screen with a 720 by 1280 reference, the logs are 1 and 0: match 0 gives 2,
// match 1 gives 1, and match 0.5 gives about 1.41. World-space canvases stay at 1, since their
// object's own scale sizes them.
float Canvas::GetScaleFactor() const {
    if (_renderMode == CanvasRenderMode::WorldSpace) return 1.f;
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize) return _scaleFactor;
    const Vector2 screen = GetScreenSize();
    const Vector2 reference = _referenceResolution;
    if (reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    // Blending in log space makes a window twice as wide and half as tall come out at 1.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(Lerp(logWidth, logHeight, _match));
}

Camera* Canvas::GetCamera() const {
    if (_camera != nullptr) return _camera;
    return Engine::HasCurrent() ? Engine::Current().GetMainCamera() : nullptr;
}

RectArea Canvas::GetLocalRect() const {
    RectArea r;
    if (_renderMode == CanvasRenderMode::WorldSpace) {
        r.Min = -_pivot * _size;
        r.Max = r.Min + _size;
    } else {
        // Dividing here and scaling the object in SyncTransform cancel out: 1440 by 2560 pixels at
        // factor 2 is a layout area of 720 by 1280 units, which the transform turns back into
        // pixels.
        r.Max = GetScreenSize() / GetScaleFactor();
    }
    return r;
}

// Runs on each layout read, so it writes only the values that differ and leaves an unchanged
// transform untouched.
void Canvas::SyncTransform() const {
    if (_renderMode != CanvasRenderMode::ScreenSpace) return;
    Transform& t = GetTransform();
    const Vector3 scale(GetScaleFactor());
    if (t.GetLocalPosition() != Vector3(0.f)) t.SetLocalPosition(Vector3(0.f));
    if (t.GetLocalRotation() != Quaternion(1.f, 0.f, 0.f, 0.f)) t.SetLocalRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
    if (t.GetLocalScale() != scale) t.SetLocalScale(scale);
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    CollectGraphicsUnder(GetGameObject(), GetGameObject(), out);
}

void Canvas::CollectDrawItems(std::vector<UiDrawItem>& out) const {
    std::vector<Graphic*> graphics;
    CollectGraphics(graphics);
    for (const Graphic* g : graphics) {
        const UiRect* rect = g->GetRect();
        UiDrawItem item;
        item.Source = g;
        item.Corners = rect->GetWorldCorners();
        // A screen-space canvas lies flat over the screen: the depth an element may carry (a
        // world-to-screen point's distance, say) does not push it out of view.
        if (_renderMode == CanvasRenderMode::ScreenSpace)
            for (Vector3& corner : item.Corners) corner.z = 0.f;
        item.Size = rect->GetLocalRect().Size();
        item.DrawColor = g->GetDrawColor();
        // Comes after the layout fields are filled. What a graphic does not set keeps the item's
        // defaults, such as a fill amount of 1 and an empty sprite for a procedural image.
        g->Describe(item);
        out.push_back(item);
    }
}

void Canvas::GetActiveCanvases(const Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : RunningCanvases())
        if (&c->GetGameObject().GetScene() == &scene) out.push_back(c);
    // True only when a lies strictly below b. Ties give false, so the sort never swaps equal
    // canvases and they stay in the order they were enabled.
    auto before = [](const Canvas* a, const Canvas* b) {
        const bool aScreen = a->GetRenderMode() == CanvasRenderMode::ScreenSpace;
        const bool bScreen = b->GetRenderMode() == CanvasRenderMode::ScreenSpace;
        if (aScreen != bScreen) return !aScreen;
        return a->GetSortOrder() < b->GetSortOrder();
    };
    // A stable insertion sort: a handful of canvases, and no buffer to allocate per touch.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void Canvas::Awake() { SyncTransform(); }

void Canvas::OnEnable() {
    RunningCanvases().push_back(this);
    // Refreshes the scale at once, as the screen size may have changed while the canvas was
    // disabled.
    SyncTransform();
}

void Canvas::OnDisable() { Unregister(RunningCanvases(), this); }

// ---- graphics ----

Color Graphic::GetDrawColor() const {
    // The tint is kept apart from the graphic's own colour so that a button changing state and a
    // tween changing the colour do not overwrite each other.
    return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a};
}

UiRect* Graphic::GetRect() const {
    // Only a found UiRect is remembered. While there is none, each call searches again, so one
    // added later is still picked up.
    if (_rect == nullptr) _rect = GetGameObject().GetComponent<UiRect>();
    return _rect;
}

Canvas* Graphic::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }

void Graphic::Describe(UiDrawItem& item) const {
    item.Kind = UiDrawKind::Image;
    item.Shape = ImageShape::Rectangle;
}

void Text::Describe(UiDrawItem& item) const {
    item.Kind = UiDrawKind::Text;
    // A view of the label's own string, not a copy.
    item.Text = _text;
    item.FontSize = _fontSize;
    item.Alignment = _alignment;
    item.Bold = _bold;
}

void Image::Describe(UiDrawItem& item) const {
    item.Kind = UiDrawKind::Image;
    item.Shape = _shape;
    item.Sprite = _sprite;
    item.Radius = _radius;
    item.FillAmount = _fillAmount;
    item.Fill = _fill;
}

void ProceduralImage::Describe(UiDrawItem& item) const {
    item.Kind = UiDrawKind::Image;
    item.Shape = _radius > 0.f ? ImageShape::RoundedRectangle : ImageShape::Rectangle;
    item.Radius = _radius;
}

// ---- buttons ----

void ButtonClickedEvent::AddPersistentListener(const Callback& listener) {
    // Wrapping a copy of the callback lets both kinds of content listener share one list and run
    // in the order they were added.
    _persistent.push_back(std::make_shared<const std::function<void()>>([listener] { listener.Invoke(); }));
}

void ButtonClickedEvent::AddPersistentListener(std::function<void()> listener) {
    assert(listener && "a content listener needs something to call");
    // An empty function is not stored, because calling it during a click would throw.
    if (listener) _persistent.push_back(std::make_shared<const std::function<void()>>(std::move(listener)));
}

void ButtonClickedEvent::AddListener(const Callback& listener) {
    _runtime.push_back(std::make_shared<const Callback>(listener));
}

void ButtonClickedEvent::RemoveListener(const Callback& listener) {
    // Compares the callbacks themselves, not the pointers, so an equal callback built separately
    // finds its match. A click in progress still runs the removed one from its snapshot.
    std::erase_if(_runtime, [&](const std::shared_ptr<const Callback>& c) { return *c == listener; });
}

void ButtonClickedEvent::Invoke() const {
    // The outermost click takes its snapshot in the kept lists; a click of this same button from
    // inside one of its listeners takes its own.
    std::vector<std::shared_ptr<const std::function<void()>>> ownPersistent;
    std::vector<std::shared_ptr<const Callback>> ownRuntime;
    auto& persistent = _firing == 0 ? _firingPersistent : ownPersistent;
    auto& runtime = _firing == 0 ? _firingRuntime : ownRuntime;
    // Copies shared pointers only. The snapshot keeps each listener alive even if one of them
    // removes it from the button, and the loops below are not disturbed when the button's lists
    // change.
    persistent.assign(_persistent.begin(), _persistent.end());
    runtime.assign(_runtime.begin(), _runtime.end());
    // Raised before any listener runs, so that a nested click sees a nonzero count and leaves the
    // lists being walked here alone.
    ++_firing;
    for (size_t i = 0; i < persistent.size(); ++i) (*persistent[i])();
    for (size_t i = 0; i < runtime.size(); ++i) runtime[i]->Invoke();
    --_firing;
    // The listeners this click held go back to the button's own lists only.
    if (&persistent == &_firingPersistent) {
        // Clearing lets go of the listeners but keeps the lists' capacity for the next click.
        _firingPersistent.clear();
        _firingRuntime.clear();
    }
}

Button::~Button() { Unregister(RunningButtons(), this); }

void Button::SetInteractable(bool interactable) {
    _interactable = interactable;
    ApplyTint();
}

void Button::SetColors(const ColorBlock& colors) {
    _colors = colors;
    ApplyTint();
}

// Without an explicit target the lookup happens on each call, so a graphic added to the object
// later is found.
Graphic* Button::GetTargetGraphic() const {
    return _targetGraphic != nullptr ? _targetGraphic : GetGameObject().GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic) {
    Graphic* previous = GetTargetGraphic();
    // Removes this button's tint from the graphic it stops controlling, which would otherwise keep
    // its last state colour. Passing null goes back to the graphic on the button's own object,
    // which ApplyTint then tints again.
    if (previous != nullptr && previous != graphic) previous->_tint = Color{};
    _targetGraphic = graphic;
    ApplyTint();
}

void Button::ApplyTint() const {
    Graphic* target = GetTargetGraphic();
    if (target == nullptr) return;
    // Disabled takes precedence over pressed, so a button turned off while held down shows the
    // disabled colour.
    target->_tint = !_interactable ? _colors.DisabledColor : (_pressed ? _colors.PressedColor : _colors.NormalColor);
}

void Button::SetPressed(bool pressed) {
    if (_pressed == pressed) return;
    _pressed = pressed;
    ApplyTint();
}

void Button::Click() {
    // The state is checked when the click arrives, so a button disabled between press and release
    // does not fire.
    if (!IsActiveAndEnabled() || !_interactable) return;
    _onClick.Invoke();
}

void Button::OnEnable() {
    RunningButtons().push_back(this);
    _pressed = false;
    ApplyTint();
}

void Button::OnDisable() {
    Unregister(RunningButtons(), this);
    // A press does not outlast being disabled: the button shows its unpressed colour and comes
    // back unpressed.
    _pressed = false;
    ApplyTint();
}

// A graphic added after the button, outside a template, gets its colour here.
void Button::Start() { ApplyTint(); }

// Searching by id among running buttons means a caller holding the id of a button since disabled
// or destroyed gets null, not a dangling pointer. An id of 0 stands for no button.
Button* Button::FindRunning(const Scene& scene, int instanceId) {
    if (instanceId == 0) return nullptr;
    for (Button* b : RunningButtons())
        if (b->GetInstanceID() == instanceId && &b->GetGameObject().GetScene() == &scene) return b;
    return nullptr;
}

}  // namespace engine
