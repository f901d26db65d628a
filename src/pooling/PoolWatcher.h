#pragma once
// The factory's ear in the scene: it sits on the pools' root object and tells the factory of
// every object destroyed in play, so that neither its records nor its pools keep one that is
// gone. When the pools' root goes too (a scene reload, the end of the run) it stops listening
// first, and the rest of the teardown costs the factory nothing.

#include "engine/Scene.h"

class PoolObject;

class PoolWatcher : public engine::Component {
public:
    // Starts telling `factory`; a second call only changes whom it tells.
    void Watch(PoolObject* factory);
    void OnDestroy() override;

private:
    static void OnComponent(void* context, engine::Component& component, bool added);

    PoolObject* _factory = nullptr;
};
