/*
 * Fades both particle layers to one of three colours by tweening their materials; Awake must run
 * before the default colour is used, since it takes that from the first layer.
 */
#include "flowers/AimFX.h"

#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/Tween.h"

namespace Flowers {

void AimFX::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_particleSystem", _particleSystem);
    refs.Need("_particleSystemSecond", _particleSystemSecond);
}

void AimFX::Awake() { _defaultColor = _particleSystem->GetMaterial().GetColor(); }

void AimFX::SetColor(TypeLineView typeLineView) {
    engine::Color color;
    switch (typeLineView) {
        case TypeLineView::Default: color = _defaultColor; break;
        case TypeLineView::Error: color = _error; break;
        case TypeLineView::Connect: color = _connect; break;
        // Any other value leaves the colour, the running fades and _state as they were.
        default: return;
    }
    _state = typeLineView;
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.ColorTo(&_particleSystem->GetMaterial(), color, _speedTime));
    _tweens.Add(tweens.ColorTo(&_particleSystemSecond->GetMaterial(), color, _speedTime));
}

// The tweens hold pointers to the layers' materials, so they are stopped before this component
// goes.
void AimFX::OnDestroy() { _tweens.KillAll(); }

}  // namespace Flowers
