/*
 * Each LateUpdate projects the label's home point and its four corners to the screen, works out
 * the shift that brings the resulting rectangle inside, and tests the shifted rectangle against
 * the active controls. The test decides the fade, and the shift decides the world position. Every
 * pass starts again from the home point, so an earlier shift has no effect on the next one.
 */
#include "content/PriceLabelPlacement.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"

namespace content {

using engine::RectArea;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kMargin = 8.f;  // pixels kept between a label and the screen's edge or a control

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool Overlaps(const RectArea& a, const RectArea& b) {
    return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

// Into [lo, hi] along one axis; a label larger than the room is centred in it.
float ClampSpan(float min, float max, float lo, float hi) {
    // Returns a shift, not a position. With a room of 8 to 1072, a span of 1000 to 1100 gives -28
    // and one of -5 to 95 gives 13.
    if (max - min > hi - lo) return (lo + hi) * 0.5f - (min + max) * 0.5f;
    if (min < lo) return lo - min;
    if (max > hi) return hi - max;
    return 0.f;
}

}  // namespace

Vector2 KeepInside(const RectArea& label, const RectArea& screen, float margin) {
    const RectArea room{screen.Min + Vector2(margin), screen.Max - Vector2(margin)};
    return Vector2(ClampSpan(label.Min.x, label.Max.x, room.Min.x, room.Max.x),
                   ClampSpan(label.Min.y, label.Max.y, room.Min.y, room.Max.y));
}

bool CoversAny(const RectArea& label, const std::vector<RectArea>& controls) {
    for (const RectArea& c : controls)
        if (Overlaps(label, c)) return true;
    return false;
}

// Places the label at once rather than leaving it at its old position until the next LateUpdate.
void PriceLabelPlacement::OnEnable() {
    _blocking.reserve(4);
    LateUpdate();
}

void PriceLabelPlacement::SetFaded(bool faded) {
    // Without an earlier fade `_alpha` holds no saved opacities, so there is nothing to give back.
    if (!faded && !_faded) return;
    for (size_t i = 0; i < _graphics.size(); ++i) {
        engine::Graphic* g = _graphics[i];
        if (!g) continue;
        engine::Color c = g->GetColor();
        if (faded) {
            // Saves an opacity on the first faded pass, or when the owner has changed it since;
            // saving on every pass would store 0.15 as the graphic's own. A lock at 0.5 is saved
            // once, shown at 0.15 and later returned to 0.5.
            if (!_faded || c.a != FadedAlpha) _alpha[i] = c.a;
            c.a = FadedAlpha;
        } else if (_faded) {
            c.a = c.a == FadedAlpha ? _alpha[i] : c.a;
        }
        g->SetColor(c);
    }
    _faded = faded;
}

void PriceLabelPlacement::LateUpdate() {
    engine::Engine& engine = engine::Engine::Current();
    const engine::Camera* camera = engine.GetMainCamera();
    engine::Transform& t = GetTransform();
    const engine::Transform* tile = t.GetParent();
    if (!camera || !tile) return;
    const Vector3 home = tile->TransformPoint(_home);
    const Vector3 centre = camera->WorldToScreenPoint(home);
    // A point at or behind the camera has no usable projection, so position and fade stay as they
    // were.
    if (centre.z <= 0.f) return;
    // The full-size label's screen rectangle at home, whatever its scale while it grows in.
    const Vector3 halfRight = t.Right() * (_size.x * 0.5f);
    const Vector3 halfUp = t.Up() * (_size.y * 0.5f);
    RectArea label{Vector2(centre), Vector2(centre)};
    for (const Vector3& corner : {home - halfRight - halfUp, home - halfRight + halfUp,
                                  home + halfRight + halfUp, home + halfRight - halfUp}) {
        const Vector2 p(camera->WorldToScreenPoint(corner));
        label.Min = glm::min(label.Min, p);
        label.Max = glm::max(label.Max, p);
    }
    _blocking.clear();
    if (_keepOut)
        for (const engine::UiRect* rect : _keepOut->Rects)
            if (rect && rect->GetGameObject().IsActiveInHierarchy())
                _blocking.push_back(rect->GetScreenRect());
    const RectArea screen{Vector2(0.f), Vector2(static_cast<float>(engine.App().GetScreenWidth()),
                                                static_cast<float>(engine.App().GetScreenHeight()))};
    const Vector2 offset = KeepInside(label, screen, kMargin);
    SetFaded(CoversAny(RectArea{label.Min + offset, label.Max + offset}, _blocking));
    // ClampSpan returns exactly 0 for a label that fits, which then skips the rounding of a trip
    // through screen space.
    if (offset == Vector2(0.f))
        t.SetPosition(home);
    else
        t.SetPosition(
            camera->ScreenToWorldPoint(Vector3(centre.x + offset.x, centre.y + offset.y, centre.z)));
}

}  // namespace content
