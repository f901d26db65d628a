#pragma once
// Keeps a waiting tile's world-space price label readable: where the label would run off the
// screen it slides back inside (on the screen's plane, at the depth of its home point above the
// tile), and where it would then lie under the wallet or an upgrade card it fades to a ghost, so
// the control over it reads cleanly. Pushing it past the control instead would lay it over other
// tiles and labels. The label still belongs to (and buys) the same tile. It runs only while the
// label is shown.

#include <array>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace content {

// The screen-space controls that price labels keep clear of; filled when the interface is built.
struct LabelKeepOut {
    std::vector<const engine::UiRect*> Rects;
};

// The offset to add to a label's screen position so that its rectangle `label` lies inside
// `screen` less a margin; a label larger than the room is centred in it.
engine::Vector2 KeepInside(const engine::RectArea& label, const engine::RectArea& screen, float margin);
// Whether `label` overlaps any of `controls`.
bool CoversAny(const engine::RectArea& label, const std::vector<engine::RectArea>& controls);

class PriceLabelPlacement : public engine::Component {
public:
    // Optional: a tile made without the screen's fixed controls keeps its label clear of none.
    const LabelKeepOut* _keepOut = nullptr;
    engine::Vector3 _home{0.f};  // the label's local position above its tile
    engine::Vector2 _size{1.f};  // the label's size in its canvas units (world units)
    // The label's graphics, faded together.
    std::array<engine::Graphic*, 5> _graphics{};

    void OnEnable() override;
    void OnDisable() override { SetFaded(false); }
    void LateUpdate() override;

    bool IsFaded() const { return _faded; }

    // Opacity of a faded label's graphics.
    static constexpr float FadedAlpha = 0.15f;

private:
    // Fading keeps each graphic's own opacity (the lock's full or half) to give back; one that
    // its owner set anew while faded is taken as the new one.
    void SetFaded(bool faded);

    std::vector<engine::RectArea> _blocking;  // reused each frame
    std::array<float, 5> _alpha{};
    bool _faded = false;
};

}  // namespace content
