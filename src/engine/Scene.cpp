// The scene behind Scene.h. In this file, in order:
// - Transform: local and world placement, cached matrices, parenting, sibling order, search
// - GameObject: the slabs objects and components are made in, components attached, active in the
//   hierarchy
// - Component: its size classes, enabling and disabling
// - Template
// - Scene: objects created and instantiated, woken, destroyed at the frame's end, the update
//   passes and the application's quit and focus

#include "engine/Scene.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/Application.h"

namespace engine {

static int g_nextInstanceId = 1;

// Every live scene by its slot (none where one was), so that a transform names its scene in two
// bytes. Never freed, so that a scene torn down at exit still finds it.
static std::vector<Scene*>& LiveScenes() {
    static auto* scenes = new std::vector<Scene*>();
    return *scenes;
}

int Scene::NextInstanceId() { return g_nextInstanceId++; }

// ---- Transform ----

void ChildList::Grow() {
    const uint32_t capacity = std::max(2 * Capacity(), 4u);
    auto* block = new Transform*[capacity];
    std::copy(begin(), end(), block);
    delete[] _block;
    _block = block;
    _capacity = capacity;
}

void Transform::MarkSubtreeDirty() {
    _dirty = true;
    for (Transform* c : _children) c->MarkDirty();
}

void Transform::ListMoved() {
    _listedMoved = true;
    LiveScenes()[_sceneSlot]->_moved.push_back(this);
}

// An untracked transform may stay listed: the scene skips it, and drops it when it is destroyed.
void Transform::SetTracker(uint32_t tracker) {
    _tracker = tracker;
    // Listed at once: the tracker reads where it stands at its next look.
    if (tracker != 0 && !_listedMoved) ListMoved();
}

const Matrix4& Transform::GetLocalToWorldMatrix() const {
    if (_dirty) {
        Matrix4 local = glm::translate(Matrix4(1.f), _localPosition) * glm::mat4_cast(_localRotation) *
                        glm::scale(Matrix4(1.f), _localScale);
        _world = _parent ? _parent->GetLocalToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _world;
}

// At the root the world position is the local one, as the matrix would give it (adding zero
// turns a negative zero positive, as the matrix product does), without making the matrix.
Vector3 Transform::GetPosition() const {
    return _parent ? Vector3(GetLocalToWorldMatrix()[3]) : _localPosition + Vector3(0.f);
}

Quaternion Transform::GetRotation() const {
    return _parent ? _parent->GetRotation() * _localRotation : _localRotation;
}

Vector3 Transform::GetLossyScale() const {
    return _parent ? _parent->GetLossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(_parent ? glm::inverse(_parent->GetRotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetRotation(q);
    SetPosition(p);
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 dir = target - GetPosition();
    if (glm::length(dir) < 1e-7f) return;
    SetRotation(LookRotation(dir, up));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(GetLocalToWorldMatrix() * Vector4(p, 1.f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(glm::inverse(GetLocalToWorldMatrix()) * Vector4(p, 1.f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    assert(parent != this && "a transform cannot be its own parent");
    for (Transform* t = parent; t; t = t->_parent)
        assert(t != this && "a transform cannot be parented under its own child");
    if (parent == _parent) return;
    const Vector3 worldPos = GetPosition();
    const Quaternion worldRot = GetRotation();
    const Vector3 worldScale = GetLossyScale();

    Scene& scene = _gameObject->GetScene();
    // Looked for from the back: an object is usually moved right after it was made, when it is
    // the last one, so building thousands of objects this way stays linear.
    auto eraseFromBack = [](auto& list, auto* item) {
        list.erase(std::next(std::find(list.rbegin(), list.rend(), item)).base());
    };
    if (_parent)
        eraseFromBack(_parent->_children, this);
    else
        eraseFromBack(scene._roots, _gameObject);
    _parent = parent;
    if (_parent)
        _parent->_children.push_back(this);
    else
        scene._roots.push_back(_gameObject);

    if (worldPositionStays) {
        if (_parent) {
            _localRotation = glm::normalize(glm::inverse(_parent->GetRotation()) * worldRot);
            const Vector3 ps = _parent->GetLossyScale();
            _localScale = Vector3(ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
                                  ps.z != 0 ? worldScale.z / ps.z : 0.f);
            _localPosition = _parent->InverseTransformPoint(worldPos);
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    MarkDirty();
    _gameObject->RefreshActiveInHierarchy(_parent ? _parent->_gameObject->_activeInHierarchy : true);
}

int Transform::GetSiblingIndex() const {
    if (!_parent) {
        const auto& roots = _gameObject->GetScene()._roots;
        return static_cast<int>(std::find(roots.begin(), roots.end(), _gameObject) - roots.begin());
    }
    const auto& sib = _parent->_children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
    if (!_parent) return;
    auto& sib = _parent->_children;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    sib.push_back(this);
}

Transform* Transform::Find(const std::string& name) const {
    for (Transform* c : _children) {
        if (c->_gameObject->GetName() == name) return c;
        if (Transform* t = c->Find(name)) return t;
    }
    return nullptr;
}

// ---- GameObject ----

namespace {

// Scene objects and components come from slabs: blocks of one size, carved from chunks that live
// as long as the program and recycled through a free list. Memory checkers see plain heap blocks
// instead, so they can still catch misuse.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif

struct Slab {
    void* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;

    void* Take(std::size_t block, std::size_t chunk, std::align_val_t align) {
        if (free) {
            void* p = free;
            free = *static_cast<void**>(p);
            return p;
        }
        if (next == nullptr || next + block > end) {
            next = static_cast<char*>(::operator new(chunk, align));
            end = next + chunk;
        }
        void* p = next;
        next += block;
        return p;
    }
    void Give(void* p) {
        *static_cast<void**>(p) = free;
        free = p;
    }
};

// Scene objects in 256 KiB chunks.
constexpr std::size_t kObjectAlign = alignof(GameObject);
constexpr std::size_t kObjectBlock = (sizeof(GameObject) + kObjectAlign - 1) / kObjectAlign * kObjectAlign;
constexpr std::size_t kObjectChunk = 256 * 1024;
Slab g_objectSlab;

}  // namespace

// Out of line, so that the compiler pairs the two as a class's own new and delete, not the heap's
// calls inside them (it took the sanitizer builds' heap delete for a mismatched one).
[[gnu::noinline]] void* GameObject::operator new(std::size_t size) {
    assert(size == sizeof(GameObject) && "scene objects are not derived from");
    if (!kSlabs) return ::operator new(size, std::align_val_t(kObjectAlign));
    return g_objectSlab.Take(kObjectBlock, kObjectChunk, std::align_val_t(kObjectAlign));
}

[[gnu::noinline]] void GameObject::operator delete(void* p, std::size_t) {
    if (!kSlabs)
        ::operator delete(p, std::align_val_t(kObjectAlign));
    else
        g_objectSlab.Give(p);
}

GameObject::GameObject(Scene& scene, std::string name, int id)
    : _scene(&scene), _name(std::move(name)), _instanceId(id) {
    _transform._gameObject = this;
    _transform._sceneSlot = scene._slot;
}

GameObject::~GameObject() = default;

void GameObject::AttachComponent(std::unique_ptr<Component> component, unsigned hooks) {
    Component* c = component.get();
    c->_gameObject = this;
    c->_instanceId = Scene::NextInstanceId();
    _components.push_back(std::move(component));
    Scene& s = *_scene;
    s._all.push_back(c);
    if (hooks & HookUpdate) s._update.items.push_back(c);
    if (hooks & HookLateUpdate) s._lateUpdate.items.push_back(c);
    if (hooks & HookFixedUpdate) s._fixedUpdate.items.push_back(c);
    c->_startQueued = true;
    s._pendingStart.push_back(c);
    s.NotifyListeners(*c, true);
    if (s._buildDepth == 0) s.WakeComponent(*c);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Transform* parent = _transform._parent;
    RefreshActiveInHierarchy(parent ? parent->_gameObject->_activeInHierarchy : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && _activeSelf;
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    Scene& s = *_scene;
    // Index loops: a hook may add components or children while we walk.
    if (!now) {
        for (size_t i = 0; i < _components.size(); ++i) {
            Component& c = *_components[i];
            if (c._routineCount > 0 && s._stopRoutines) s._stopRoutines(s._stopRoutinesContext, c);
            if (_activeInHierarchy) break;  // a hook reactivated us; the reactivation woke the rest
            s.SetRunning(c, false);
        }
    } else if (s._buildDepth == 0) {
        for (size_t i = 0; i < _components.size() && _activeInHierarchy; ++i) s.WakeComponent(*_components[i]);
    }
    for (size_t i = 0; i < _transform._children.size(); ++i)
        _transform._children[i]->_gameObject->RefreshActiveInHierarchy(_activeInHierarchy);
}

// ---- Component ----

Component::~Component() = default;

namespace {

// Components in size classes of 16 bytes up to 1 KiB, each carved from 64 KiB chunks.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kChunk = 64 * 1024;
Slab g_slabs[kClasses];

}  // namespace

void* Component::operator new(std::size_t size) {
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    if (!kSlabs || cls >= kClasses) return ::operator new(size);
    return g_slabs[cls].Take(cls * kGrain, kChunk, std::align_val_t(__STDCPP_DEFAULT_NEW_ALIGNMENT__));
}

void Component::operator delete(void* p, std::size_t size) {
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    if (!kSlabs || cls >= kClasses)
        ::operator delete(p);
    else
        g_slabs[cls].Give(p);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Scene& s = _gameObject->GetScene();
    if (s._buildDepth > 0) return;
    if (enabled)
        s.WakeComponent(*this);
    else
        s.SetRunning(*this, false);
}

// ---- Template ----

Template::Template(std::string name, Builder builder)
    : _name(std::move(name)), _instanceId(Scene::NextInstanceId()), _builder(std::move(builder)) {}

// ---- Scene ----

Scene::Scene() {
    std::vector<Scene*>& scenes = LiveScenes();
    const auto free = std::find(scenes.begin(), scenes.end(), nullptr);
    _slot = static_cast<uint16_t>(free - scenes.begin());
    assert(static_cast<size_t>(free - scenes.begin()) <= UINT16_MAX && "at most 65536 scenes live at once");
    if (free == scenes.end())
        scenes.push_back(this);
    else
        *free = this;
}

Scene::~Scene() {
    _componentListeners.clear();
    _stopRoutines = nullptr;
    _objects.clear();
    LiveScenes()[_slot] = nullptr;
}

void Scene::RemoveComponentListener(void* context) {
    std::erase_if(_componentListeners, [context](const Listener& l) { return l.context == context; });
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), NextInstanceId()));
    GameObject* raw = obj.get();
    raw->_slot = _objects.size();
    _objects.push_back(std::move(obj));
    _roots.push_back(raw);
    if (parent) raw->_transform.SetParent(parent, false);
    return raw;
}

GameObject* Scene::Instantiate(const Template& tmpl, Transform* parent) {
    ++_buildDepth;
    GameObject* root = tmpl.Build(*this);
    assert(root && "a template builder returns its root object");
    root->_template = &tmpl;
    if (parent) root->_transform.SetParent(parent, false);
    --_buildDepth;
    if (_buildDepth == 0) Wake(*root);
    return root;
}

GameObject* Scene::Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    ++_buildDepth;
    GameObject* root = tmpl.Build(*this);
    assert(root && "a template builder returns its root object");
    root->_template = &tmpl;
    if (parent) root->_transform.SetParent(parent, false);
    root->_transform.SetPositionAndRotation(position, rotation);
    --_buildDepth;
    if (_buildDepth == 0) Wake(*root);
    return root;
}

namespace {

std::string TypeName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

// The template the object was made by (its nearest ancestor that is a template's root), its path
// from the top of the scene, the component and the field.
std::string DescribeUnwired(const Component& c, const char* field) {
    const GameObject& object = c.GetGameObject();
    std::string path = object.GetName();
    const Template* made = object.GetTemplate();
    for (const Transform* t = object.GetTransform().GetParent(); t; t = t->GetParent()) {
        path = t->GetGameObject().GetName() + "/" + path;
        if (!made) made = t->GetGameObject().GetTemplate();
    }
    std::string where = made ? "template \"" + made->GetName() + "\"" : "scene objects built in place";
    return where + ": " + TypeName(c) + " on \"" + path + "\" has no " + field + " wired";
}

// Before a component wakes: a required reference left empty is a mistake in its template.
void RequireWired(const Component& c) {
    RequiredRefs refs;
    c.ListRequired(refs);
    if (!refs.GetMissing()) return;
    std::fprintf(stderr, "%s: wiring: %s\n", ProgramName(), DescribeUnwired(c, refs.GetMissing()).c_str());
    std::abort();
}

void FindUnwiredIn(const GameObject& object, std::string& out) {
    for (const auto& c : object.GetComponents()) {
        RequiredRefs refs;
        c->ListRequired(refs);
        if (refs.GetMissing()) {
            out = DescribeUnwired(*c, refs.GetMissing());
            return;
        }
    }
    const Transform& t = object.GetTransform();
    for (int i = 0; i < t.GetChildCount() && out.empty(); ++i) FindUnwiredIn(t.GetChild(i)->GetGameObject(), out);
}

}  // namespace

std::string FindUnwired(const GameObject& root) {
    std::string out;
    FindUnwiredIn(root, out);
    return out;
}

void Scene::CollectHierarchy(GameObject& root, std::vector<GameObject*>& out) const {
    out.push_back(&root);
    for (Transform* c : root._transform._children) CollectHierarchy(c->GetGameObject(), out);
}

void Scene::Wake(GameObject& root) {
    std::vector<GameObject*> order;
    CollectHierarchy(root, order);
    for (GameObject* go : order) {
        for (size_t i = 0; i < go->_components.size(); ++i) {
            if (!go->_activeInHierarchy || go->_destroyed) break;
            WakeComponent(*go->_components[i]);
        }
    }
}

void Scene::WakeComponent(Component& c) {
    if (c._destroyed || !c._gameObject->_activeInHierarchy) return;
    if (!c._awoken) {
        c._awoken = true;
        RequireWired(c);
        c.Awake();
    }
    if (c._enabled && c._gameObject->_activeInHierarchy && !c._destroyed) SetRunning(c, true);
}

void Scene::SetRunning(Component& c, bool running) {
    if (c._running == running) return;
    c._running = running;
    if (running && !c._started && !c._startQueued) {
        c._startQueued = true;
        _pendingStart.push_back(&c);
    }
    if (running)
        c.OnEnable();
    else
        c.OnDisable();
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->_destroyed) return;
    std::vector<GameObject*> tree;
    CollectHierarchy(*object, tree);
    for (GameObject* go : tree) go->_destroyed = true;
    _toDestroy.push_back(object);
}

// Destroys in batches: every hook of the batch runs while all its objects still stand, then the
// frame lists, the root list and the parents' child lists are compacted once per batch (not once
// per component, which made a scene of many objects slow to tear down), then the objects go.
void Scene::FlushDestroyed() {
    std::vector<GameObject*> batch, tree;
    while (!_toDestroy.empty()) {
        batch.clear();
        batch.swap(_toDestroy);
        tree.clear();
        for (GameObject* root : batch) CollectHierarchy(*root, tree);
        for (GameObject* go : tree)
            for (auto& c : go->_components) {
                if (c->_routineCount > 0 && _stopRoutines) _stopRoutines(_stopRoutinesContext, *c);
                SetRunning(*c, false);
            }
        for (GameObject* go : tree)
            for (auto& c : go->_components)
                if (c->_awoken) c->OnDestroy();
        for (GameObject* go : tree)
            for (auto& c : go->_components) {
                c->_destroyed = true;
                NotifyListeners(*c, false);
            }
        RemoveDestroyedFromLists();
        std::erase_if(_moved, [](Transform* t) { return t->_gameObject->_destroyed; });
        // Detach each batch root from a parent that stays; roots of the scene leave its list.
        std::vector<Transform*> parents;
        for (GameObject* root : batch)
            if (Transform* parent = root->_transform._parent; parent && !parent->_gameObject->_destroyed)
                parents.push_back(parent);
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (Transform* parent : parents)
            parent->_children.EraseIf([](Transform* t) { return t->_gameObject->_destroyed; });
        std::erase_if(_roots, [](GameObject* go) { return go->_destroyed; });
        // Free deepest first; swap-remove keeps the object list dense.
        for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
            const size_t slot = (*it)->_slot;
            std::unique_ptr<GameObject> owned = std::move(_objects[slot]);
            if (slot + 1 != _objects.size()) {
                _objects[slot] = std::move(_objects.back());
                _objects[slot]->_slot = slot;
            }
            _objects.pop_back();
        }
    }
}

void Scene::RemoveDestroyedFromLists() {
    auto gone = [](Component* c) { return c == nullptr || c->_destroyed; };
    std::erase_if(_update.items, gone);
    std::erase_if(_lateUpdate.items, gone);
    std::erase_if(_fixedUpdate.items, gone);
    std::erase_if(_pendingStart, gone);
    std::erase_if(_startBatch, gone);
    std::erase_if(_all, gone);
}

void Scene::Clear() {
    assert(_passDepth == 0 && "the scene is cleared between frames, not from a hook");
    _toDestroy.clear();
    const std::vector<GameObject*> roots = _roots;
    for (GameObject* r : roots) {
        Destroy(r);
    }
    FlushDestroyed();
}

GameObject* Scene::Find(const std::string& name) const {
    for (const auto& o : _objects)
        if (o->_activeInHierarchy && !o->_destroyed && o->_name == name) return o.get();
    return nullptr;
}

void Scene::RunStarts() {
    if (_pendingStart.empty()) return;
    ++_passDepth;
    // Components that become able to start during this step wait for the next frame's.
    _startBatch.swap(_pendingStart);
    for (size_t i = 0; i < _startBatch.size(); ++i) {
        Component* c = _startBatch[i];
        if (c->_destroyed || c->_started) continue;
        c->_startQueued = false;
        if (c->_running) {
            c->_started = true;
            c->Start();
        }
        // Otherwise it waits off the list until it runs again (SetRunning queues it).
    }
    _startBatch.clear();
    --_passDepth;
}

template <class Fn>
void Scene::RunPass(HookList& list, Fn&& call) {
    ++_passDepth;
    // Components added during the pass sit past `n` and wait for their Start.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        if (c && c->_running && c->_started) call(c);
    }
    --_passDepth;
}

void Scene::RunUpdate() {
    RunPass(_update, [](Component* c) { c->Update(); });
}
void Scene::RunLateUpdate() {
    RunPass(_lateUpdate, [](Component* c) { c->LateUpdate(); });
}
void Scene::RunFixedUpdate() {
    RunPass(_fixedUpdate, [](Component* c) { c->FixedUpdate(); });
}

void Scene::SendApplicationQuit() {
    const size_t n = _all.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _all[i]; c && !c->_destroyed && c->_running) c->OnApplicationQuit();
}

void Scene::SendApplicationFocus(bool focused) {
    const size_t n = _all.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _all[i]; c && !c->_destroyed && c->_running) c->OnApplicationFocus(focused);
}

}  // namespace engine
