#pragma once
// A second cue, besides the tint, for the drag's state on the connection line and on the aim
// marker, so that a player who cannot tell red from green still reads it: a valid target shows
// the forward chevrons (line) and the ring (marker), a refused one a row of crosses and a cross.
// The tints stay as tuned; only the pattern changes.

#include "engine/Scene.h"
#include "flowers/TypeLineView.h"

namespace engine {
class Material;
}
namespace Flowers {
class AimFX;
}
class DrawingLine;

namespace content {

// The line's pattern per state: chevrons, or crosses for a refused target.
const char* LinePatternFor(TypeLineView typeLineView);
// The marker's ring sprite per state: a ring, or a cross for a refused target.
const char* AimSpriteFor(TypeLineView typeLineView);

// Beside the line's DrawingLine, after it in the update order.
class LineStateCue : public engine::Component {
  public:
    DrawingLine* _line = nullptr;
    void ListRequired(engine::RequiredRefs& refs) const override;
    void LateUpdate() override;
};

// Beside the marker's AimFX; `_ring` is the material of its second particle layer.
class AimStateCue : public engine::Component {
  public:
    Flowers::AimFX* _aim = nullptr;
    engine::Material* _ring = nullptr;
    void ListRequired(engine::RequiredRefs& refs) const override;
    void LateUpdate() override;
};

}  // namespace content
