#include "content/ScreenLayout.h"

#include <cmath>

#include "engine/Camera.h"

namespace content {

using engine::Vector2;

namespace {

constexpr float kMargin = 24.f;

// Anchor, pivot and offset at one point of the parent.
void Place(engine::UiRect* rect, Vector2 anchor, Vector2 position) {
    rect->SetLayout(anchor, anchor, anchor, rect->GetSizeDelta(), position);
}

}  // namespace

void ScreenLayout::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_canvas", _canvas);
    refs.Need("_wallet", _wallet);
    refs.Need("_incomeCard", _incomeCard);
    refs.Need("_speedCard", _speedCard);
    refs.Need("_title", _title);
    refs.Need("_play", _play);
    refs.Need("_camera", _camera);
}

void ScreenLayout::Update() {
    if (_canvas->GetLocalRect().Size() != _laidOutFor) Apply();
}

void ScreenLayout::Apply() {
    const Vector2 size = _canvas->GetLocalRect().Size();
    _laidOutFor = size;
    // Landscape: the canvas's height in units is shorter than the reference's, so the view
    // narrows by the same share and a world unit covers as many canvas units as in portrait.
    const float reference = _canvas->GetReferenceResolution().y;
    const float share = IsLandscape(size) && reference > 0.f ? size.y / reference : 1.f;
    const float halfTurn = std::atan(std::tan(engine::Deg2Rad * _fieldOfView * 0.5f) * share);
    _camera->SetFieldOfView(2.f * halfTurn / engine::Deg2Rad);
    if (IsLandscape(size)) {
        Place(_wallet, {0.f, 1.f}, {kMargin, -kMargin});
        Place(_incomeCard, {0.f, 0.f}, {kMargin, kMargin});
        Place(_speedCard, {1.f, 0.f}, {-kMargin, kMargin});
        Place(_title, {0.5f, 1.f}, {0.f, -40.f});
        Place(_play, {0.5f, 0.f}, {0.f, 60.f});
    } else {
        Place(_wallet, {0.5f, 1.f}, {0.f, -70.f});
        Place(_incomeCard, {0.5f, 0.f}, {-165.f, 110.f});
        Place(_speedCard, {0.5f, 0.f}, {165.f, 110.f});
        Place(_title, {0.5f, 1.f}, {0.f, -200.f});
        Place(_play, {0.5f, 0.f}, {0.f, 380.f});
    }
}

}  // namespace content
