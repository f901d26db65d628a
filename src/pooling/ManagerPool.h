#pragma once
// The registry of pools, one per PoolType. Spawning or returning through a type that has no pool
// is ignored (nothing spawned, a line on stderr in debug builds).

#include <map>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "pooling/Pool.h"
#include "pooling/PoolType.h"

class ManagerPool {
public:
    ManagerPool() = default;
    ManagerPool(const ManagerPool&) = delete;
    ManagerPool& operator=(const ManagerPool&) = delete;

    // Returns the existing pool for `id` untouched; a new one with `reparent` gets a holder
    // "Pool:<type>" under the scene's "[POOLS]" object, made if the scene has none.
    Pool& AddPool(PoolType id, bool reparent);
    engine::GameObject* Spawn(PoolType id, const engine::Template& tmpl, const engine::Vector3& position,
                              const engine::Quaternion& rotation, engine::Transform* parent);
    template <class T>
    T* Spawn(PoolType id, const engine::Template& tmpl, const engine::Vector3& position,
             const engine::Quaternion& rotation, engine::Transform* parent) {
        engine::GameObject* obj = Spawn(id, tmpl, position, rotation, parent);
        return obj ? obj->GetComponent<T>() : nullptr;
    }
    void Despawn(PoolType id, engine::GameObject* obj);
    // Disposes every pool and forgets them.
    void Dispose();

    // None when no pool is registered under `id`.
    Pool* GetPool(PoolType id);
    int GetPoolCount() const { return static_cast<int>(pools.size()); }

private:
    std::map<int, Pool> pools;
};
