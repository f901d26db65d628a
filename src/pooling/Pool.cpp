/*
 * Hands out copies of templates and takes them back for reuse, with one stack of idle copies for
 * each template, keyed by the template's instance id. A spawn takes from the stack or creates a
 * copy; a return switches the copy off and puts it on the stack it belongs to. Every copy's id is
 * recorded with its template key and an idle flag, and these records must agree with the stacks: a
 * copy is flagged idle when it is stacked and not idle when it is handed out. Stacks can also be
 * filled ahead of use, a few copies per timer tick.
 */
#include "pooling/Pool.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Scheduler.h"
#include "pooling/IPoolable.h"

namespace {

void ReportMisuse([[maybe_unused]] const char* what, [[maybe_unused]] const engine::GameObject* obj) {
#ifndef NDEBUG
    if (obj)
        std::fprintf(stderr, "Pool: %s \"%s\" (id %d); ignored\n", what, obj->GetName().c_str(), obj->GetInstanceID());
    else
        std::fprintf(stderr, "Pool: %s; ignored\n", what);
#endif
}

}  // namespace

// Shared with the frame timer that drives it, which outlives the pool: the timer is never stopped,
// so the pool cuts the link (Owner) when it is disposed or destroyed and later firings do nothing.
struct Pool::PreFill {
    Pool* Owner = nullptr;
    const engine::Template* Template = nullptr;
    int Key = 0;
    int Remaining = 0;
    int AmountPerTick = 0;
};

Pool::Pool() = default;

// Waiting timers still hold their pre-fill records, so the link back to this pool must be cut
// before it goes.
Pool::~Pool() { StopPreFills(); }

Pool& Pool::PopulateWith(const engine::Template& tmpl, int amount, int amountPerTick, int tickSize) {
    const int key = tmpl.GetInstanceID();
    if (cachedObjects.count(key)) ReportMisuse("pre-fill of a template that already has a stack; adding to it", nullptr);
    // Creates the stack at once, before the first tick has made a copy. A negative amount is taken
    // as 0, since cast to size_t it would ask for a huge reserve.
    cachedObjects[key].reserve(static_cast<size_t>(amount > 0 ? amount : 0));

    auto fill = std::make_shared<PreFill>();
    fill->Owner = this;
    // Only the address is kept, so the template must outlive the pre-fill.
    fill->Template = &tmpl;
    fill->Key = key;
    fill->Remaining = amount;
    fill->AmountPerTick = amountPerTick;
    _preFills.push_back(fill);
    engine::Engine::Current().Timers().Every(tickSize, [fill] {
        if (fill->Owner) fill->Owner->FillTick(*fill);
    });
    return *this;
}

void Pool::FillTick(PreFill& fill) {
    // With an amount of 10 and 4 per tick, three ticks make 4, 4 and 2 copies; later ticks find
    // Remaining at 0 and make none.
    for (int i = 0; i < fill.AmountPerTick && fill.Remaining > 0; ++i) {
        engine::GameObject* copy = Populate(*fill.Template, engine::Vector3(0, 0, 0), engine::Quaternion(1, 0, 0, 0), parentPool);
        copy->SetActive(false);
        const int id = copy->GetInstanceID();
        cachedIds[id] = fill.Key;
        cachedObjects[fill.Key].push_back(copy);
        _idle[id] = true;
        _copies.push_back(copy);
        --fill.Remaining;
    }
}

void Pool::StopPreFills() {
    for (auto& fill : _preFills) fill->Owner = nullptr;
    _preFills.clear();
}

void Pool::SetParent(engine::Transform* parent) { parentPool = parent; }

engine::GameObject* Pool::Spawn(const engine::Template& tmpl, const engine::Vector3& position,
                                const engine::Quaternion& rotation, engine::Transform* parent) {
    const int key = tmpl.GetInstanceID();
    auto found = cachedObjects.find(key);
    if (found != cachedObjects.end() && !found->second.empty()) {
        // The copy returned last is reused first. Its flag is cleared before it is activated, so
        // it already counts as in use when its own callbacks run.
        engine::GameObject* copy = found->second.back();
        found->second.pop_back();
        _idle[copy->GetInstanceID()] = false;
        engine::Transform& t = copy->GetTransform();
        t.SetParent(parent, true);
        t.SetRotation(rotation);
        // Activation comes before the new position: the copy's OnEnable sees where it last was.
        copy->SetActive(true);
        if (parent)
            t.SetPosition(position);
        else
            t.SetLocalPosition(position);
        if (auto* poolable = copy->GetComponent<IPoolable>()) poolable->OnSpawn();
        return copy;
    }
    // Registers an empty stack, so the template counts as known to the pool before any of its
    // copies has come back.
    if (found == cachedObjects.end()) cachedObjects.emplace(key, std::vector<engine::GameObject*>{});
    engine::GameObject* copy = Populate(tmpl, position, rotation, parent);
    cachedIds[copy->GetInstanceID()] = key;
    _idle[copy->GetInstanceID()] = false;
    _copies.push_back(copy);
    return copy;
}

engine::GameObject* Pool::Populate(const engine::Template& tmpl, const engine::Vector3& position,
                                   const engine::Quaternion& rotation, engine::Transform* parent) {
    engine::GameObject* copy = engine::Engine::Current().GetScene().Instantiate(tmpl, position, rotation, parent);
    if (parent)
        copy->GetTransform().SetLocalPosition(position);
    else
        copy->GetTransform().SetPosition(position);
    return copy;
}

void Pool::Despawn(engine::GameObject* obj) {
    if (!obj) {
        ReportMisuse("return of no object", nullptr);
        return;
    }
    const int id = obj->GetInstanceID();
    // The recorded key, not the caller, decides which stack the copy goes back to. An object
    // without a record is refused, so nothing foreign can be handed out later.
    auto known = cachedIds.find(id);
    if (known == cachedIds.end()) {
        ReportMisuse("return of an object this pool did not create", obj);
        return;
    }
    bool& idle = _idle[id];
    if (idle) {
        ReportMisuse("second return of an idle copy", obj);
        return;
    }
    // Marked idle first, so that a return made again from the copy's own OnDisable is caught.
    idle = true;
    obj->SetActive(false);
    // Stacked only after it is switched off, so a spawn made from the copy's OnDisable cannot
    // receive this same copy.
    cachedObjects[known->second].push_back(obj);
    if (auto* poolable = obj->GetComponent<IPoolable>()) poolable->OnDespawn();
    if (parentPool) obj->GetTransform().SetParent(parentPool, true);
}

bool Pool::Forget(const engine::GameObject& obj) {
    auto known = cachedIds.find(obj.GetInstanceID());
    if (known == cachedIds.end()) return false;
    auto idle = _idle.find(obj.GetInstanceID());
    if (idle != _idle.end()) {
        // An idle copy must also leave its stack, or a later spawn would hand out an object the
        // pool has dropped. A copy in use is on no stack, so dropping its records is enough.
        if (idle->second) std::erase(cachedObjects[known->second], &obj);
        _idle.erase(idle);
    }
    cachedIds.erase(known);
    std::erase(_copies, &obj);
    return true;
}

// Drops the pool's records without destroying the copies. A copy still in use is unknown
// afterwards, and its return is ignored.
void Pool::Dispose() {
    parentPool = nullptr;
    cachedObjects.clear();
    cachedIds.clear();
    _idle.clear();
    _copies.clear();
    // Without this a pre-fill still running would go on adding copies to the emptied pool.
    StopPreFills();
}

int Pool::GetIdleCount(const engine::Template& tmpl) const {
    auto found = cachedObjects.find(tmpl.GetInstanceID());
    return found == cachedObjects.end() ? 0 : static_cast<int>(found->second.size());
}

// True also for a stack that is empty at the moment, unlike an idle count above 0.
bool Pool::HasStack(const engine::Template& tmpl) const { return cachedObjects.count(tmpl.GetInstanceID()) != 0; }

bool Pool::IsKnown(const engine::GameObject& obj) const { return cachedIds.count(obj.GetInstanceID()) != 0; }

// False both for a copy in use and for an object the pool does not know; IsKnown tells the two
// apart.
bool Pool::IsIdle(const engine::GameObject& obj) const {
    auto found = _idle.find(obj.GetInstanceID());
    return found != _idle.end() && found->second;
}
