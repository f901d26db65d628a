#pragma once
// User-interface elements. `Graphic` is the coloured base of every drawn element.

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

private:
    Color _color;
    bool _raycastTarget = true;
};

}  // namespace engine
