#pragma once
// Implemented beside engine::Component by a component that wants to hear when its pooled object is
// handed out again or returned. A freshly created copy gets no OnSpawn.

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawn() = 0;
    virtual void OnDespawn() = 0;
};
