/*
 * Keeps one pool for each type number and passes spawns and returns on to it. A pool has to be
 * added before its type is used; until then a spawn gives null and a return does nothing, with a
 * message in debug builds.
 */
#include "pooling/ManagerPool.h"

#include <cstdio>
#include <string>

#include "engine/Engine.h"

namespace {

const char* const kPoolsRootName = "[POOLS]";

void ReportMissingPool([[maybe_unused]] const char* what, [[maybe_unused]] PoolType id) {
#ifndef NDEBUG
    const std::string_view name = GetPoolTypeName(id);
    // The name is a string_view, which need not end in a zero, so its length is passed along.
    std::fprintf(stderr, "ManagerPool: %s with no pool registered for %.*s; ignored\n", what,
                 static_cast<int>(name.size()), name.data());
#endif
}

}  // namespace

Pool& ManagerPool::AddPool(PoolType id, bool reparent) {
    auto [it, created] = pools.try_emplace(static_cast<int>(id));
    Pool& pool = it->second;
    // For a type that already has a pool `reparent` has no effect, so a second call makes no
    // second holder.
    if (!created || !reparent) return pool;

    engine::Scene& scene = engine::Engine::Current().GetScene();
    engine::GameObject* root = scene.Find(kPoolsRootName);
    if (!root) root = scene.CreateObject(kPoolsRootName);
    engine::GameObject* holder = scene.CreateObject("Pool:" + std::string(GetPoolTypeName(id)), &root->GetTransform());
    pool.SetParent(&holder->GetTransform());
    return pool;
}

engine::GameObject* ManagerPool::Spawn(PoolType id, const engine::Template& tmpl, const engine::Vector3& position,
                                       const engine::Quaternion& rotation, engine::Transform* parent) {
    Pool* pool = GetPool(id);
    if (!pool) {
        ReportMissingPool("spawn", id);
        return nullptr;
    }
    return pool->Spawn(tmpl, position, rotation, parent);
}

void ManagerPool::Despawn(PoolType id, engine::GameObject* obj) {
    Pool* pool = GetPool(id);
    if (!pool) {
        ReportMissingPool("return", id);
        return;
    }
    pool->Despawn(obj);
}

void ManagerPool::Dispose() {
    for (auto& [key, pool] : pools) pool.Dispose();
    pools.clear();
}

// The pointer stays good while other pools are added, since map entries do not move; Dispose ends
// it.
Pool* ManagerPool::GetPool(PoolType id) {
    auto it = pools.find(static_cast<int>(id));
    return it == pools.end() ? nullptr : &it->second;
}
