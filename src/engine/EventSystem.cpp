#include "engine/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Ui.h"

namespace engine {

namespace {

std::vector<EventSystem*>& RunningSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// The pointer against an element on a screen-space canvas, seen straight on: the point goes
// back through the element's transform (only x and y matter there) into its own plane.
bool HitsScreenElement(const UiRect& rect, Vector2 point) {
    rect.GetWorldCorners();  // brings the layout up to date
    const Matrix4& m = rect.GetTransform().GetLocalToWorldMatrix();
    const glm::mat2 linear{Vector2(m[0]), Vector2(m[1])};
    const float det = glm::determinant(linear);
    if (std::abs(det) < 1e-12f) return false;  // scaled to nothing: a hidden panel
    const Vector2 local = glm::inverse(linear) * (point - Vector2(m[3]));
    return rect.GetLocalRect().Contains(local);
}

// The camera ray against an element's own plane; gives the distance along the ray on a hit.
bool HitsWorldElement(const UiRect& rect, const Ray& ray, float& distance) {
    rect.GetWorldCorners();  // brings the layout up to date
    const Matrix4& m = rect.GetTransform().GetLocalToWorldMatrix();
    if (std::abs(glm::determinant(m)) < 1e-12f) return false;
    const Matrix4 inv = glm::inverse(m);
    const Vector3 origin(inv * Vector4(ray.origin, 1.f));
    const Vector3 direction(inv * Vector4(ray.direction, 0.f));
    if (std::abs(direction.z) < 1e-12f) return false;
    // The same parameter on both sides: the ray direction is unit length in the world.
    const float t = -origin.z / direction.z;
    if (t <= 0.f) return false;
    const Vector3 local = origin + direction * t;
    if (!rect.GetLocalRect().Contains(Vector2(local))) return false;
    distance = t;
    return true;
}

struct RankedHit {
    UiHit Hit;
    bool Screen = false;
    int SortOrder = 0;
    float CanvasDistance = 0.f;  // world-space canvases: camera to canvas origin
    int CanvasRank = 0;          // enable order among canvases of equal sort order
    int Order = 0;               // draw order inside the canvas
};

}  // namespace

EventSystem::~EventSystem() { std::erase(RunningSystems(), this); }

EventSystem* EventSystem::GetCurrent() {
    std::vector<EventSystem*>& systems = RunningSystems();
    const Scene* scene = Engine::HasCurrent() ? &Engine::Current().GetScene() : nullptr;
    for (auto it = systems.rbegin(); it != systems.rend(); ++it)
        if (scene == nullptr || &(*it)->GetGameObject().GetScene() == scene) return *it;
    return nullptr;
}

void EventSystem::RaycastAll(const Scene& scene, Vector2 screenPoint, std::vector<UiHit>& hits) {
    hits.clear();
    // Scratch kept between calls: a touch's test over the interface allocates nothing once warm.
    static thread_local std::vector<Canvas*> canvases;
    static thread_local std::vector<RankedHit> ranked;
    static thread_local std::vector<Graphic*> graphics;
    canvases.clear();
    ranked.clear();
    Canvas::GetActiveCanvases(scene, canvases);
    for (size_t ci = 0; ci < canvases.size(); ++ci) {
        Canvas* canvas = canvases[ci];
        const bool screen = canvas->GetRenderMode() == CanvasRenderMode::ScreenSpace;
        Ray ray;
        float canvasDistance = 0.f;
        if (!screen) {
            const Camera* camera = canvas->GetCamera();
            if (camera == nullptr) continue;
            ray = camera->ScreenPointToRay(Vector3(screenPoint, 0.f));
            canvasDistance = glm::length(canvas->GetTransform().GetPosition() - camera->GetTransform().GetPosition());
        }
        graphics.clear();
        canvas->CollectGraphics(graphics);
        for (size_t gi = 0; gi < graphics.size(); ++gi) {
            Graphic* g = graphics[gi];
            if (!g->IsRaycastTarget()) continue;
            const UiRect& rect = *g->GetRect();
            float distance = 0.f;
            if (screen ? !HitsScreenElement(rect, screenPoint) : !HitsWorldElement(rect, ray, distance)) continue;
            ranked.push_back({UiHit{g, canvas, distance}, screen, canvas->GetSortOrder(), canvasDistance,
                              static_cast<int>(ci), static_cast<int>(gi)});
        }
    }
    // Topmost first: screen space over world space, then sort order, then the nearer world
    // canvas, then the canvas enabled later, then the later element.
    std::sort(ranked.begin(), ranked.end(), [](const RankedHit& a, const RankedHit& b) {
        if (a.Screen != b.Screen) return a.Screen;
        if (a.SortOrder != b.SortOrder) return a.SortOrder > b.SortOrder;
        if (!a.Screen && a.CanvasDistance != b.CanvasDistance) return a.CanvasDistance < b.CanvasDistance;
        if (a.CanvasRank != b.CanvasRank) return a.CanvasRank > b.CanvasRank;
        return a.Order > b.Order;
    });
    hits.reserve(ranked.size());
    for (const RankedHit& r : ranked) hits.push_back(r.Hit);
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<UiHit>& hits) const {
    RaycastAll(GetGameObject().GetScene(), screenPoint, hits);
}

Graphic* EventSystem::RaycastTopmost(Vector2 screenPoint) const {
    static thread_local std::vector<UiHit> hits;
    RaycastAll(screenPoint, hits);
    return hits.empty() ? nullptr : hits.front().Target;
}

bool EventSystem::IsPointerOverUI(Vector2 screenPoint) const { return RaycastTopmost(screenPoint) != nullptr; }

bool EventSystem::IsPointerOverUI() const {
    assert(Engine::HasCurrent() && "the event system reads the current engine's input");
    return IsPointerOverUI(Engine::Current().GetInput().GetPointerPosition());
}

Button* EventSystem::GetPressedButton() const {
    Button* b = Button::FindRunning(GetGameObject().GetScene(), _pressedButtonId);
    return b != nullptr && b->IsPressed() ? b : nullptr;
}

// The first running button from the topmost graphic up; a graphic with no button above it
// takes the press itself, so nothing beneath it is pressed.
Button* EventSystem::ButtonUnder(Vector2 screenPoint) const {
    const Graphic* top = RaycastTopmost(screenPoint);
    if (top == nullptr) return nullptr;
    for (const Transform* t = &top->GetTransform(); t != nullptr; t = t->GetParent()) {
        for (const auto& component : t->GetGameObject().GetComponents()) {
            auto* button = dynamic_cast<Button*>(component.get());
            if (button != nullptr && button->IsActiveAndEnabled()) return button;
        }
    }
    return nullptr;
}

bool EventSystem::IsPointerDown() const {
    const Input& input = Engine::Current().GetInput();
    return input.IsPrimaryTouchPressed() || input.IsMouseButtonHeld(MouseButton::Left);
}

void EventSystem::OnEnable() {
    std::erase(RunningSystems(), this);
    RunningSystems().push_back(this);
    // A touch already held when the interface appears is not a press on it.
    _wasDown = Engine::HasCurrent() && IsPointerDown();
    _pressedButtonId = 0;
}

void EventSystem::OnDisable() {
    std::erase(RunningSystems(), this);
    if (Button* pressed = Button::FindRunning(GetGameObject().GetScene(), _pressedButtonId)) pressed->SetPressed(false);
    _pressedButtonId = 0;
}

void EventSystem::Update() {
    if (GetCurrent() != this) return;
    const Input& input = Engine::Current().GetInput();
    const bool down = IsPointerDown();
    const bool wasDown = _wasDown;
    _wasDown = down;
    const Vector2 pointer = input.GetPointerPosition();
    const int presses = input.GetPointerPressCount();
    const int releases = input.GetPointerReleaseCount();

    if (!wasDown && down) {
        Press(input.GetLastPressPosition());
    } else if (wasDown && !down) {
        Release(input.GetLastReleasePosition());
    } else if (!wasDown && !down && presses > 0 && releases > 0) {
        // A tap that began and ended within this frame.
        Press(input.GetLastPressPosition());
        Release(input.GetLastReleasePosition());
    } else if (wasDown && down && releases > 0 && presses > 0) {
        // Lifted and touched again within this frame.
        Release(input.GetLastReleasePosition());
        Press(input.GetLastPressPosition());
    } else if (down) {
        Button* pressed = Button::FindRunning(GetGameObject().GetScene(), _pressedButtonId);
        if (pressed == nullptr) _pressedButtonId = 0;
        if (pressed != nullptr) pressed->SetPressed(ButtonUnder(pointer) == pressed);
    }
}

void EventSystem::Press(Vector2 at) {
    Button* pressed = ButtonUnder(at);
    _pressedButtonId = pressed != nullptr ? pressed->GetInstanceID() : 0;
    if (pressed != nullptr) pressed->SetPressed(true);
}

void EventSystem::Release(Vector2 at) {
    // A pressed button that stopped running (hidden, destroyed) is forgotten.
    Button* pressed = Button::FindRunning(GetGameObject().GetScene(), _pressedButtonId);
    _pressedButtonId = 0;
    if (pressed == nullptr) return;
    pressed->SetPressed(false);
    if (ButtonUnder(at) == pressed) pressed->Click();
}

}  // namespace engine
