#include "flowers/AimFX.h"

#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/Tween.h"

namespace Flowers {

void AimFX::Awake() {
    if (_particleSystem) _defaultColor = _particleSystem->GetMaterial().GetColor();
}

void AimFX::SetColor(TypeLineView typeLineView) {
    engine::Color color;
    switch (typeLineView) {
        case TypeLineView::Default: color = _defaultColor; break;
        case TypeLineView::Error: color = _error; break;
        case TypeLineView::Connect: color = _connect; break;
        default: return;
    }
    _state = typeLineView;
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    if (_particleSystem) _tweens.Add(tweens.ColorTo(&_particleSystem->GetMaterial(), color, _speedTime));
    if (_particleSystemSecond) _tweens.Add(tweens.ColorTo(&_particleSystemSecond->GetMaterial(), color, _speedTime));
}

void AimFX::OnDestroy() { _tweens.KillAll(); }

}  // namespace Flowers
