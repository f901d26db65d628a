/*
 * Every LateUpdate reads the current drag state, turns it into a texture name and applies that to
 * a material. Only the Error state is singled out; any other state gets the arrow or the ring.
 */
#include "content/StateCues.h"

#include "engine/Render.h"
#include "flowers/AimFX.h"
#include "input/DrawingLine.h"

namespace content {

namespace {

// Sets the texture only when it changes: a short name, so no allocation either way.
void UseTexture(engine::Material* material, const char* name) {
    // A null material is skipped, so the line may have no current material, whereas `_line` itself
    // must be set.
    if (material && material->GetTexture() != name) material->SetTexture(name);
}

}  // namespace

const char* LinePatternFor(TypeLineView typeLineView) {
    return typeLineView == TypeLineView::Error ? "Cross" : "Arrow";
}

const char* AimSpriteFor(TypeLineView typeLineView) {
    return typeLineView == TypeLineView::Error ? "Cross" : "Ring";
}

void LineStateCue::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_line", _line); }

void LineStateCue::LateUpdate() { UseTexture(_line->GetCurrentMaterial(), LinePatternFor(_line->GetState())); }

void AimStateCue::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_aim", _aim);
    refs.Need("_ring", _ring);
}

void AimStateCue::LateUpdate() { UseTexture(_ring, AimSpriteFor(_aim->GetState())); }

}  // namespace content
