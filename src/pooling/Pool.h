#pragma once
// Idle copies of templates, kept for reuse. Per template a last-in-first-out stack of idle copies;
// for every copy it made, the template it came from. Idle copies are inactive and parked under the
// holder (`parentPool`) when there is one.
//
// Caller errors (a copy this pool did not make, or one returned twice) are ignored, with a line on
// stderr in debug builds.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"

class Pool {
public:
    Pool();
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Makes `amount` idle copies over the coming frames, at most `amountPerTick` each time a
    // frame timer fires every `tickSize` frames. Disposing the pool stops the pre-fill.
    Pool& PopulateWith(const engine::Template& tmpl, int amount, int amountPerTick, int tickSize);
    void SetParent(engine::Transform* parent);
    // With a parent, a reused copy takes `position` as a world position and a new copy as a local
    // one; without a parent both land at the world position.
    engine::GameObject* Spawn(const engine::Template& tmpl, const engine::Vector3& position,
                              const engine::Quaternion& rotation, engine::Transform* parent);
    void Despawn(engine::GameObject* obj);
    // Lets go of a copy that is being destroyed: off its stack if idle, no longer known. False
    // when this pool did not make it.
    bool Forget(const engine::GameObject& obj);
    // Every copy this pool made that still exists, idle or in use.
    const std::vector<engine::GameObject*>& GetCopies() const { return _copies; }
    // Forgets every copy and the holder; destroys and deactivates nothing.
    void Dispose();

    engine::Transform* GetParentPool() const { return parentPool; }
    int GetIdleCount(const engine::Template& tmpl) const;
    bool HasStack(const engine::Template& tmpl) const;
    // Whether this pool made the copy (idle or in use).
    bool IsKnown(const engine::GameObject& obj) const;
    bool IsIdle(const engine::GameObject& obj) const;

private:
    struct PreFill;
    engine::GameObject* Populate(const engine::Template& tmpl, const engine::Vector3& position,
                                 const engine::Quaternion& rotation, engine::Transform* parent);
    void FillTick(PreFill& fill);
    void StopPreFills();

    engine::Transform* parentPool = nullptr;
    std::unordered_map<int, std::vector<engine::GameObject*>> cachedObjects;
    std::unordered_map<int, int> cachedIds;
    // For every copy made, whether it is on a stack now, so that a second return is caught.
    // Entered once per copy and flipped after, so hand-outs and returns allocate nothing.
    std::unordered_map<int, bool> _idle;
    std::vector<engine::GameObject*> _copies;
    std::vector<std::shared_ptr<PreFill>> _preFills;
};
