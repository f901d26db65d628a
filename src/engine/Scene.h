#pragma once
// Scene objects, transforms, components and templates: the game's world.
//
// Lifecycle rules (what every component can rely on):
// - `Awake` runs once, when the object is first active in the hierarchy; an object created
//   inactive waits. `OnEnable`/`OnDisable` run when the component becomes / stops being enabled
//   and active in the hierarchy. `Start` runs once, at the frame's start step, before the first
//   `Update` the component would get.
// - Instantiating a template runs `Awake` then `OnEnable` of every new component, in hierarchy
//   order, before `Instantiate` returns, so the builder's wiring is in place when they run.
// - Deactivating an object stops the timed routines of its components; disabling one does not.
// - A hook may add, enable, disable, deactivate or destroy objects: the passes never skip or
//   crash; destruction is deferred to the end of the frame.
// - Before a component's `Awake` the scene checks the references it lists as required
//   (`Component::ListRequired`); a missing one stops the program with a line naming the
//   template, the component and the field.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Collider;
class Component;
class GameObject;
class Scene;
class Template;
class Transform;

// A transform's children in the order they were added: the first two in place, more in a block
// of its own, kept (and doubled when full) as children come and go. Most objects have one or two,
// so a walk down a hierarchy reads the transforms and nothing beside them.
class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() { delete[] _block; }

    Transform** begin() { return Data(); }
    Transform** end() { return Data() + _size; }
    Transform* const* begin() const { return Data(); }
    Transform* const* end() const { return Data() + _size; }
    std::reverse_iterator<Transform**> rbegin() { return std::reverse_iterator<Transform**>(end()); }
    std::reverse_iterator<Transform**> rend() { return std::reverse_iterator<Transform**>(begin()); }
    size_t size() const { return _size; }
    Transform* operator[](size_t i) const { return Data()[i]; }

    void push_back(Transform* t) {
        if (_size == Capacity()) Grow();
        Data()[_size++] = t;
    }
    void erase(Transform** at) {
        std::move(at + 1, end(), at);
        --_size;
    }
    template <class Pred>
    void EraseIf(Pred pred) {
        _size = static_cast<uint32_t>(std::remove_if(begin(), end(), pred) - begin());
    }

private:
    static constexpr uint32_t kInPlace = 2;
    Transform** Data() { return _block ? _block : _inPlace; }
    Transform* const* Data() const { return _block ? _block : _inPlace; }
    uint32_t Capacity() const { return _block ? _capacity : kInPlace; }
    void Grow();

    Transform* _inPlace[kInPlace] = {};
    Transform** _block = nullptr;
    uint32_t _size = 0;
    uint32_t _capacity = 0;
};

class Transform {
public:
    GameObject& GetGameObject() const { return *_gameObject; }

    Vector3 GetLocalPosition() const { return _localPosition; }
    Quaternion GetLocalRotation() const { return _localRotation; }
    Vector3 GetLocalScale() const { return _localScale; }
    Vector3 GetLocalEulerAngles() const { return ToEuler(_localRotation); }
    // The local setters are inline: a tween pass calls them for thousands of transforms a frame.
    void SetLocalPosition(const Vector3& p) {
        _localPosition = p;
        MarkDirty();
    }
    // Stored normalised. A quaternion whose squared length is exactly one normalises to itself bit
    // for bit (a length of one, a factor of one), so the root and the divide are skipped for it.
    void SetLocalRotation(const Quaternion& q) {
        _localRotation = UnitQuaternion(q);
        MarkDirty();
    }
    // For a rotation of unit length to rounding (one made by weights that keep it so): kept as it is.
    void SetUnitLocalRotation(const Quaternion& q) {
        _localRotation = q;
        MarkDirty();
    }
    void SetLocalScale(const Vector3& s) {
        _localScale = s;
        MarkDirty();
    }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Euler(degrees)); }

    Vector3 GetPosition() const;
    Quaternion GetRotation() const;
    // The world scale as a vector (exact for unrotated chains, an approximation under rotation).
    Vector3 GetLossyScale() const;
    Vector3 GetEulerAngles() const { return ToEuler(GetRotation()); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return GetRotation() * Vector3(0, 0, 1); }
    Vector3 Up() const { return GetRotation() * Vector3(0, 1, 0); }
    Vector3 Right() const { return GetRotation() * Vector3(1, 0, 0); }
    // Turns +z toward the target.
    void LookAt(const Vector3& target, const Vector3& up = Vector3(0, 1, 0));

    const Matrix4& GetLocalToWorldMatrix() const;
    Matrix4 GetWorldToLocalMatrix() const { return glm::inverse(GetLocalToWorldMatrix()); }
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return GetRotation() * d; }

    Transform* GetParent() const { return _parent; }
    // None means the scene root. With `worldPositionStays` the world placement is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int i) const { return _children[static_cast<size_t>(i)]; }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    // The first descendant (depth first) with this name, or none.
    Transform* Find(const std::string& name) const;

    // For the collision world: a tracked transform (tracker not zero) is listed in its scene
    // when it or an ancestor changes, once until the scene's list is taken (`Scene::TakeMoved`).
    // The value is the tracker's own.
    void SetTracker(uint32_t tracker);
    uint32_t GetTracker() const { return _tracker; }

private:
    friend class GameObject;
    friend class Scene;
    // World matrices are made lazily. A dirty transform's descendants are dirty too (a matrix is
    // only made after its parent's), so the walk stops at the first dirty one: a moving subtree
    // is walked once per read of its matrices, not once per setter. The common case, a transform
    // already dirty and listed, stays inline and walks nothing.
    void MarkDirty() {
        if (_tracker != 0 && !_listedMoved) ListMoved();
        if (!_dirty) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty();
    void ListMoved();

    // What a setter touches sits together, ahead of the cached matrix: a tween of many
    // transforms a frame reads and writes one cache line of each.
    GameObject* _gameObject = nullptr;
    uint32_t _tracker = 0;
    mutable bool _dirty = true;
    bool _listedMoved = false;
    // Its scene's slot among the live scenes: listing a move reads nothing but this line and the
    // scene's list, not the object's line.
    uint16_t _sceneSlot = 0;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    ChildList _children;
    mutable Matrix4 _world{1.f};
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Objects come from a slab of their own, so the objects of one tree, made one after another,
    // sit side by side: a frame pass over many such trees (a tween of every child, the roots'
    // moves) walks memory in order instead of jumping between heap blocks.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    const std::string& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int GetInstanceID() const { return _instanceId; }
    int GetLayer() const { return _layer; }
    void SetLayer(int layer) {
        assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
        _layer = layer;
    }
    bool IsActiveSelf() const { return _activeSelf; }
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return _destroyed; }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }
    // The template this object is the root of, or none (built in place, or inside a template).
    // Templates outlive what they make; the wiring check names it.
    const Template* GetTemplate() const { return _template; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& GetComponents() const { return _components; }

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name, int id);
    void AttachComponent(std::unique_ptr<Component> component, unsigned hooks);
    void RefreshActiveInHierarchy(bool parentActive);

    Scene* _scene;
    std::string _name;
    int _instanceId;
    size_t _slot = 0;  // index in the scene's object list
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyed = false;
    // On a cache line of its own start, so that a setter touches one line (see Transform).
    alignas(64) Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    const Template* _template = nullptr;
};

// Which per-frame hooks a component type overrides; only those go on the frame's lists.
enum ComponentHook : unsigned {
    HookUpdate = 1u,
    HookLateUpdate = 2u,
    HookFixedUpdate = 4u,
};

// The references a component cannot work without, as its `ListRequired` names them.
class RequiredRefs {
public:
    // `field` is the reference's name in its class; a null `ref` is a wiring mistake.
    void Need(const char* field, const void* ref) {
        if (!ref && !_missing) _missing = field;
    }
    // The first field named with a null reference, or none.
    const char* GetMissing() const { return _missing; }

private:
    const char* _missing = nullptr;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Components come from slabs by size, so the components of one type made one after another
    // sit side by side and a frame pass over them walks memory in order.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const { return _gameObject->GetTransform(); }
    int GetInstanceID() const { return _instanceId; }
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return _running; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnDestroy() {}

    // Names the editor references this component cannot do without (`refs.Need("_model", _model)`).
    // The scene checks them before the first `Awake`; references left empty on purpose are not named.
    virtual void ListRequired(RequiredRefs&) const {}

    // Number of timed routines this component owns that are still alive.
    int GetRoutineCount() const { return _routineCount; }

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;

    // Kept small, flags in one byte: the frame passes read a component's flags and vtable from
    // the same cache line.
    GameObject* _gameObject = nullptr;
    int _instanceId = 0;
    int _routineCount = 0;
    bool _enabled : 1 = true;
    bool _awoken : 1 = false;
    bool _started : 1 = false;
    bool _running : 1 = false;  // enabled and active in the hierarchy, OnEnable delivered
    bool _destroyed : 1 = false;
    bool _startQueued : 1 = false;  // on the scene's list for Start
};

// The first required reference left empty in the tree under `root` (its own included), told as
// the scene's check tells it: the template, the component, its object and the field. Empty when
// every one is wired.
std::string FindUnwired(const GameObject& root);

// A named builder that makes a fresh object tree and wires its references. Pools key their
// stacks by its instance id.
class Template {
public:
    using Builder = std::function<GameObject*(Scene&)>;
    Template(std::string name, Builder builder);
    const std::string& GetName() const { return _name; }
    int GetInstanceID() const { return _instanceId; }
    // The builder runs with the scene's lifecycle held back; `Scene::Instantiate` wakes the tree.
    GameObject* Build(Scene& scene) const { return _builder(scene); }

private:
    std::string _name;
    int _instanceId;
    Builder _builder;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new empty object at the root (or under `parent`). Outside a template build its components
    // wake as they are added.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Builds the template's tree, places it, then runs Awake + OnEnable of every new component.
    GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // Deferred to the end of the frame: OnDisable, OnDestroy, then the objects are freed.
    void Destroy(GameObject* object);
    // Destroys every object now (scene reload). Not from inside a hook.
    void Clear();

    // The first active root-or-child object with this name, or none.
    GameObject* Find(const std::string& name) const;
    const std::vector<GameObject*>& GetRootObjects() const { return _roots; }
    int GetObjectCount() const { return static_cast<int>(_objects.size()); }

    // Frame passes, driven by the engine's frame loop.
    void RunStarts();
    void RunUpdate();
    void RunLateUpdate();
    void RunFixedUpdate();
    void SendApplicationQuit();
    void SendApplicationFocus(bool focused);
    void FlushDestroyed();

    // Called by the engine when a component is about to lose its object's activity (routines).
    using StopRoutinesHook = void (*)(void* context, Component& component);
    void SetStopRoutinesHook(StopRoutinesHook hook, void* context) {
        _stopRoutines = hook;
        _stopRoutinesContext = context;
    }
    using ComponentHookFn = void (*)(void* context, Component& component, bool added);
    // Told about every component attached and removed (the collision world and the renderer
    // listen). Components that exist already are not replayed.
    void AddComponentListener(ComponentHookFn fn, void* context) { _componentListeners.push_back({fn, context}); }
    void RemoveComponentListener(void* context);

    static int NextInstanceId();

    // Hands every tracked transform that moved since the last call to `fn` (which should read
    // its world matrix), then empties the list.
    template <class Fn>
    void TakeMoved(Fn&& fn) {
        for (size_t i = 0; i < _moved.size(); ++i) {
            Transform* t = _moved[i];
            t->_listedMoved = false;
            if (t->_tracker != 0) fn(*t);
        }
        _moved.clear();
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct HookList {
        std::vector<Component*> items;
    };

    void Wake(GameObject& root);
    void WakeComponent(Component& c);
    void SetRunning(Component& c, bool running);
    void RemoveDestroyedFromLists();
    void CollectHierarchy(GameObject& root, std::vector<GameObject*>& out) const;
    template <class Fn>
    void RunPass(HookList& list, Fn&& call);

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    HookList _update, _lateUpdate, _fixedUpdate;
    // Components that can start, in the order they became able to: attached, or running again
    // after they waited (disabled, or on an inactive object) at the start step. A waiting one is
    // not kept here; it comes back when it starts running.
    std::vector<Component*> _pendingStart;
    std::vector<Component*> _startBatch;  // the list being started, kept for its storage
    std::vector<Transform*> _moved;       // tracked transforms that changed
    uint16_t _slot = 0;                   // among the live scenes, for the transforms' moves
    std::vector<Component*> _all;  // every live component, in creation order
    std::vector<GameObject*> _toDestroy;
    int _buildDepth = 0;
    int _passDepth = 0;
    StopRoutinesHook _stopRoutines = nullptr;
    void* _stopRoutinesContext = nullptr;
    struct Listener {
        ComponentHookFn fn;
        void* context;
    };
    std::vector<Listener> _componentListeners;
    void NotifyListeners(Component& c, bool added) {
        for (size_t i = 0; i < _componentListeners.size(); ++i)
            _componentListeners[i].fn(_componentListeners[i].context, c, added);
    }
};

// ---- templates of GameObject ----

namespace detail {
template <class T>
constexpr unsigned HooksOf() {
    unsigned h = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= HookFixedUpdate;
    return h;
}
}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    AttachComponent(std::move(owned), detail::HooksOf<T>());
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (!c->_destroyed)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform._children)
        if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &_transform; t; t = t->GetParent())
        if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (const auto& c : _components)
        if (!c->_destroyed)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : _transform._children)
        child->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
