#include "pooling/PoolWatcher.h"

#include "pooling/PoolObject.h"

void PoolWatcher::Watch(PoolObject* factory) {
    if (!_factory) GetGameObject().GetScene().AddComponentListener(&PoolWatcher::OnComponent, this);
    _factory = factory;
}

// Only the scene is touched here: the factory may already be gone when the scene is torn down.
void PoolWatcher::OnDestroy() {
    if (_factory) GetGameObject().GetScene().RemoveComponentListener(this);
    _factory = nullptr;
}

// Every component of a destroyed object is reported; the first report lets go of the object and
// the rest find nothing to do.
void PoolWatcher::OnComponent(void* context, engine::Component& component, bool added) {
    auto* self = static_cast<PoolWatcher*>(context);
    if (!added && self->_factory) self->_factory->Forget(component.GetGameObject());
}
