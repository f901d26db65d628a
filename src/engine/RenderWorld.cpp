/*
 * Runs the particle layers and turns a scene's components into the draw list for one frame. A
 * layer's Update feeds Simulate, which ages particles, emits new ones and reports the stop.
 * RenderWorld scans the scene once, then follows its component listener, so its tracked lists stay
 * current without another walk. Collect refills batches that live between frames and lists
 * pointers to those with something to draw, so its result holds until the next Collect.
 */
#include "engine/RenderWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"

namespace engine {

// ---- LineRenderer ----

void LineRenderer::SetPositionCount(int count) {
    assert(count >= 0 && "a line cannot have a negative number of points");
    // Points below the new count keep their positions. With asserts compiled out, a negative count
    // empties the line instead of becoming a huge size.
    _positions.resize(static_cast<size_t>(std::max(0, count)), Vector3(0.f));
}

Vector3 LineRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < GetPositionCount() && "line point index out of range");
    return _positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    assert(index >= 0 && index < GetPositionCount() && "line point index out of range");
    _positions[static_cast<size_t>(index)] = position;
}

// ---- ParticleLayer ----

void ParticleLayer::Play() {
    _particles.clear();
    _emitting = true;
    _emitTime = 0.f;
    _emitBudget = 0.f;
    // Zero means not seeded yet. A later Play keeps the state, so a replay continues the sequence
    // instead of repeating it.
    if (_random == 0) _random = static_cast<uint32_t>(GetInstanceID()) * 2654435761u + 1u;
    for (int i = 0; i < _settings.Burst; ++i) Emit();
    // Set even when the burst made nothing, so a layer stopped before its first birth still
    // reports its stop on the next Simulate.
    _wasAlive = true;
}

void ParticleLayer::Stop() { _emitting = false; }

float ParticleLayer::NextRandom() {
    // xorshift32: the layer's own sequence, so drawing never moves the game's random numbers.
    if (_random == 0) _random = 0x9e3779b9u;
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(_random >> 8) / static_cast<float>(1u << 24);
}

void ParticleLayer::Emit() {
    // A birth refused here is lost, not postponed: Simulate has already taken it from the budget.
    if (static_cast<int>(_particles.size()) >= _settings.MaxParticles) return;
    const Transform& t = GetTransform();
    Particle p;
    const float angle = NextRandom() * 6.2831853f;
    const Vector3 local(std::sin(angle) * _settings.Radius, 0.f, std::cos(angle) * _settings.Radius);
    // The position becomes a world one at birth, so moving the object later does not drag live
    // particles along.
    p.Position = t.TransformPoint(local);
    Vector3 dir = _settings.Direction;
    if (_settings.Spread > 0.f) {
        // Each axis gets an offset from -1 up to 1. With Direction (0, 1, 0) and Spread 1, y lands
        // between 0 and 2, so no particle heads downward in the object's space.
        const Vector3 jitter(NextRandom() * 2.f - 1.f, NextRandom() * 2.f - 1.f, NextRandom() * 2.f - 1.f);
        dir = dir + jitter * _settings.Spread;
    }
    const float len = glm::length(dir);
    // Direction and jitter can cancel out; a zero vector stays zero rather than being divided by
    // its length.
    if (len > 0.f) dir /= len;
    p.Velocity = t.TransformDirection(dir) * _settings.Speed;
    _particles.push_back(p);
}

// Old particles move and expire before new ones are born, which frees room under MaxParticles and
// lets newborns start at age 0.
void ParticleLayer::Simulate(float seconds) {
    if (seconds < 0.f) seconds = 0.f;
    for (Particle& p : _particles) {
        p.Age += seconds;
        p.Position += p.Velocity * seconds;
    }
    const float lifetime = _settings.Lifetime;
    std::erase_if(_particles, [lifetime](const Particle& p) { return p.Age >= lifetime; });
    if (_emitting) {
        float span = seconds;
        // The last tick earns only the time left. With Duration 1, 0.95 s already run and a 0.1 s
        // tick, the span is 0.05 s, which is one particle at Rate 20.
        if (_settings.Duration > 0.f) span = std::min(seconds, std::max(0.f, _settings.Duration - _emitTime));
        _emitTime += seconds;
        // The fraction carries over between ticks: Rate 8 at 60 ticks a second adds about 0.133
        // each, so a particle is born roughly every 7.5 ticks.
        _emitBudget += span * _settings.Rate;
        while (_emitBudget >= 1.f) {
            // Paid before Emit, so the loop ends even when the layer is full.
            _emitBudget -= 1.f;
            Emit();
        }
        if (_settings.Duration > 0.f && _emitTime >= _settings.Duration) _emitting = false;
    }
    if (_wasAlive && !IsAlive()) {
        // Cleared before the call, so a listener that calls Play again sets the flag anew and gets
        // its next stop reported.
        _wasAlive = false;
        _stopped.Invoke();
    }
}

float ParticleLayer::GetSize(const Particle& p) const {
    // A lifetime of zero counts as fully aged, which avoids the division. With the default sizes,
    // half a life gives 0.45.
    const float t = _settings.Lifetime > 0.f ? Clamp01(p.Age / _settings.Lifetime) : 1.f;
    return Lerp(_settings.StartSize, _settings.EndSize, t);
}

float ParticleLayer::GetAlpha(const Particle& p) const {
    const float t = _settings.Lifetime > 0.f ? Clamp01(p.Age / _settings.Lifetime) : 1.f;
    return Lerp(_settings.StartAlpha, _settings.EndAlpha, t);
}

void ParticleLayer::OnEnable() {
    if (_settings.PlayOnEnable) Play();
}

// Clearing _wasAlive means that disabling a layer drops its particles without running the stopped
// listener.
void ParticleLayer::OnDisable() {
    _particles.clear();
    _emitting = false;
    _wasAlive = false;
}

void ParticleLayer::Update() {
    if (!Engine::HasCurrent()) return;
    Simulate(Engine::Current().GetTime().DeltaTime);
}

// ---- RenderWorld ----

template <class T>
void RenderWorld::Tracked<T>::Add(T* item) {
    // A second Add is ignored, so each item has one slot and Index matches Items.
    if (Index.contains(item)) return;
    Index.emplace(item, Items.size());
    Items.push_back(item);
}

template <class T>
void RenderWorld::Tracked<T>::Remove(T* item) {
    auto it = Index.find(item);
    if (it == Index.end()) return;
    const size_t slot = it->second;
    Index.erase(it);
    // The last item fills the hole, so nothing else shifts: removing A from [A, B, C] leaves [C,
    // B] with C re-indexed to 0. The order of Items is therefore not stable.
    if (slot + 1 != Items.size()) {
        Items[slot] = Items.back();
        Index[Items[slot]] = slot;
    }
    Items.pop_back();
}

namespace {

void CollectExisting(Transform& t, std::vector<Component*>& out) {
    for (const auto& c : t.GetGameObject().GetComponents()) out.push_back(c.get());
    for (int i = 0; i < t.GetChildCount(); ++i) CollectExisting(*t.GetChild(i), out);
}

struct Frustum {
    std::array<Vector4, 6> Planes;
    explicit Frustum(const Matrix4& m) {
        // GLM stores columns first, so a row takes one element from each column.
        auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        // A point is inside when -w <= x <= w, and likewise for y and z. Each bound gives one
        // plane, such as w + x >= 0 for the left side.
        Planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (Vector4& p : Planes) {
            // Unit normals make the plane test a true distance, which SphereVisible needs to
            // compare with a radius.
            const float len = glm::length(Vector3(p));
            if (len > 0.f) p /= len;
        }
    }
    bool SphereVisible(const Vector3& c, float r) const {
        // Rejects a sphere only when it lies wholly behind one plane; near the corners some unseen
        // spheres still pass.
        for (const Vector4& p : Planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    }
};

}  // namespace

RenderWorld::RenderWorld(Scene& scene) : _scene(&scene) {
    std::vector<Component*> existing;
    for (GameObject* root : scene.GetRootObjects()) CollectExisting(root->GetTransform(), existing);
    for (Component* c : existing) Track(*c, true);
    scene.AddComponentListener(&RenderWorld::OnComponent, this);
}

// The listener holds this object as its context, so it must go first. The scene has to outlive the
// RenderWorld.
RenderWorld::~RenderWorld() { _scene->RemoveComponentListener(this); }

void RenderWorld::OnComponent(void* context, Component& component, bool added) {
    static_cast<RenderWorld*>(context)->Track(component, added);
}

void RenderWorld::Track(Component& component, bool added) {
    // The casts need the component's full type, so a removal must be reported before its derived
    // part is destroyed.
    if (auto* m = dynamic_cast<MeshRenderer*>(&component))
        added ? _meshRenderers.Add(m) : _meshRenderers.Remove(m);
    else if (auto* l = dynamic_cast<LineRenderer*>(&component))
        added ? _lines.Add(l) : _lines.Remove(l);
    else if (auto* p = dynamic_cast<ParticleLayer*>(&component))
        added ? _particles.Add(p) : _particles.Remove(p);
    else if (auto* d = dynamic_cast<DirectionalLight*>(&component))
        added ? _lights.Add(d) : _lights.Remove(d);
}

MeshBatch& RenderWorld::BatchFor(const std::shared_ptr<const Mesh>& mesh, bool transparent, bool mirrored) {
    const BatchKey key{mesh.get(), transparent, mirrored};
    auto it = _batchIndex.find(key);
    if (it != _batchIndex.end()) return *it->second;
    auto batch = std::make_unique<MeshBatch>();
    // Holding the mesh keeps its address from being reused while that address serves as the
    // batch's key.
    batch->Shape = mesh;
    batch->Transparent = transparent;
    batch->Mirrored = mirrored;
    // A bounding sphere around the box of the positions: loose but cheap, computed once.
    if (!mesh->Positions.empty()) {
        Vector3 lo = mesh->Positions[0], hi = mesh->Positions[0];
        for (const Vector3& p : mesh->Positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        batch->BoundsCenter = (lo + hi) * 0.5f;
        for (const Vector3& p : mesh->Positions)
            batch->BoundsRadius = std::max(batch->BoundsRadius, glm::length(p - batch->BoundsCenter));
    }
    // The pointer stays good when _batches grows, because the vector moves the owning handles and
    // not the batches.
    MeshBatch* raw = batch.get();
    _batches.push_back(std::move(batch));
    _batchIndex.emplace(key, raw);
    return *raw;
}

void RenderWorld::CollectMeshes(const Camera& camera) {
    for (auto& b : _batches) b->Instances.clear();
    // Projection times view yields planes in world space, where the instance spheres are tested.
    const Frustum frustum(camera.GetProjectionMatrix() * camera.GetViewMatrix());
    int culled = 0;
    for (MeshRenderer* r : _meshRenderers.Items) {
        if (!r->IsActiveAndEnabled()) continue;
        const std::shared_ptr<const Mesh>& mesh = r->GetSharedMesh();
        if (!mesh || mesh->Indices.empty()) continue;
        const Color tint = r->GetMaterial().GetColor();
        if (tint.a <= 0.f) continue;
        const Matrix4& model = r->GetTransform().GetLocalToWorldMatrix();
        // A negative determinant marks a mirrored transform, such as scale (-1, 1, 1), which flips
        // the triangles' winding.
        MeshBatch& batch = BatchFor(mesh, tint.a < 0.999f, glm::determinant(glm::mat3(model)) < 0.f);
        const Vector3 centre = Vector3(model * Vector4(batch.BoundsCenter, 1.f));
        // The longest axis keeps the sphere large enough under uneven scale: scale (1, 3, 1) turns
        // radius 0.5 into 1.5.
        const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                      glm::length(Vector3(model[2]))});
        if (!frustum.SphereVisible(centre, batch.BoundsRadius * scale)) {
            ++culled;
            continue;
        }
        batch.Instances.push_back(MeshInstance{model, tint});
    }
    _list.CulledInstances = culled;
    // Forget batches that stayed empty for a while (their mesh may be gone for good).
    std::erase_if(_batches, [this](std::unique_ptr<MeshBatch>& b) {
        b->IdleFrames = b->Instances.empty() ? b->IdleFrames + 1 : 0;
        if (b->IdleFrames < 120) return false;
        // The index entry goes while the batch still exists, or BatchFor could return a dangling
        // pointer.
        _batchIndex.erase(BatchKey{b->Shape.get(), b->Transparent, b->Mirrored});
        return true;
    });
    _list.Meshes.clear();
    // Two passes put the opaque batches ahead of the transparent ones.
    for (const auto& b : _batches)
        if (!b->Transparent && !b->Instances.empty()) _list.Meshes.push_back(b.get());
    for (const auto& b : _batches)
        if (b->Transparent && !b->Instances.empty()) _list.Meshes.push_back(b.get());
}

void RenderWorld::CollectLines(const Camera& camera) {
    for (auto& b : _lineBatches) b->Vertices.clear();
    const Vector3 eye = camera.GetTransform().GetPosition();
    for (LineRenderer* line : _lines.Items) {
        if (!line->IsActiveAndEnabled() || line->GetPositionCount() < 2) continue;
        const Material& material = line->GetMaterial();
        if (material.GetColor().a <= 0.f) continue;
        LineBatch* batch = nullptr;
        for (auto& b : _lineBatches)
            if (b->Texture == material.GetTexture()) batch = b.get();
        if (!batch) {
            _lineBatches.push_back(std::make_unique<LineBatch>());
            batch = _lineBatches.back().get();
            batch->Texture = material.GetTexture();
        }
        _linePoints.clear();
        for (const Vector3& p : line->GetPositions())
            _linePoints.push_back(line->IsWorldSpace() ? p : line->GetTransform().TransformPoint(p));
        const float half = line->GetWidth() * 0.5f;
        const float repeat = line->GetTextureRepeatLength() > 0.f ? line->GetTextureRepeatLength() : 1.f;
        const Vector2 offset = material.GetTextureOffset("_BaseMap");
        const Color tint = material.GetColor();
        // Distance runs on across segments, so the pattern does not restart at a corner: with
        // repeat 2, lengths 3 and 1 give u from 0 to 1.5, then 1.5 to 2.
        float along = 0.f;
        for (size_t i = 0; i + 1 < _linePoints.size(); ++i) {
            const Vector3 a = _linePoints[i], b = _linePoints[i + 1];
            const float length = glm::length(b - a);
            if (length <= 1e-6f) continue;
            const Vector3 dir = (b - a) / length;
            // The ribbon lies across the segment, facing the eye as far as it can.
            Vector3 side = glm::cross(dir, (a + b) * 0.5f - eye);
            // The cross product vanishes when the eye looks straight along the segment. World up
            // stands in, and the x axis does when the segment is vertical too.
            if (glm::length(side) < 1e-6f) side = glm::cross(dir, Vector3(0, 1, 0));
            if (glm::length(side) < 1e-6f) side = Vector3(1, 0, 0);
            side = glm::normalize(side) * half;
            const float u0 = along / repeat + offset.x, u1 = (along + length) / repeat + offset.x;
            const LineVertex v0{a - side, {u0, offset.y}, tint}, v1{a + side, {u0, 1.f + offset.y}, tint};
            const LineVertex v2{b + side, {u1, 1.f + offset.y}, tint}, v3{b - side, {u1, offset.y}, tint};
            // Two triangles per segment, with offset and tint already in the vertices, so lines
            // sharing a texture share a batch.
            batch->Vertices.insert(batch->Vertices.end(), {v0, v1, v2, v0, v2, v3});
            along += length;
        }
    }
    _list.Lines.clear();
    for (const auto& b : _lineBatches)
        if (!b->Vertices.empty()) _list.Lines.push_back(b.get());
}

void RenderWorld::CollectParticles() {
    for (auto& b : _spriteBatches) b->Instances.clear();
    for (ParticleLayer* layer : _particles.Items) {
        if (!layer->IsActiveAndEnabled() || layer->GetParticles().empty()) continue;
        const Material& material = layer->GetMaterial();
        SpriteBatch* batch = nullptr;
        for (auto& b : _spriteBatches)
            if (b->Texture == material.GetTexture()) batch = b.get();
        if (!batch) {
            _spriteBatches.push_back(std::make_unique<SpriteBatch>());
            batch = _spriteBatches.back().get();
            batch->Texture = material.GetTexture();
        }
        const Color c = material.GetColor();
        for (const Particle& p : layer->GetParticles()) {
            Color tint = c;
            // The layer's fade scales the material's alpha, so a tween on the material dims every
            // particle of the layer.
            tint.a *= layer->GetAlpha(p);
            if (tint.a <= 0.f) continue;
            batch->Instances.push_back(SpriteInstance{p.Position, layer->GetSize(p), tint});
        }
    }
    _list.Sprites.clear();
    for (const auto& b : _spriteBatches)
        if (!b->Instances.empty()) _list.Sprites.push_back(b.get());
}

void RenderWorld::CollectUi() {
    _list.WorldUi.clear();
    _list.ScreenUi.clear();
    _canvases.clear();
    Canvas::GetActiveCanvases(*_scene, _canvases);
    for (const Canvas* canvas : _canvases)
        canvas->CollectDrawItems(canvas->GetRenderMode() == CanvasRenderMode::WorldSpace ? _list.WorldUi
                                                                                          : _list.ScreenUi);
}

const DrawList& RenderWorld::Collect(const Camera* camera, int width, int height) {
    // Reset each time, so a light that was switched off or removed leaves nothing behind.
    _list.Light = Lighting{};
    if (!camera) {
        _list.View = _list.Projection = Matrix4(1.f);
        _list.CameraPosition = Vector3(0.f);
        _list.Background = Color{0.f, 0.f, 0.f, 1.f};
        _list.PixelWidth = width;
        _list.PixelHeight = height;
        _list.Meshes.clear();
        _list.Lines.clear();
        _list.Sprites.clear();
        _list.CulledInstances = 0;
        CollectUi();
        // CollectUi fills both lists, but world-space canvases cannot be placed without a camera;
        // screen canvases are still drawn.
        _list.WorldUi.clear();
        return _list;
    }
    _list.View = camera->GetViewMatrix();
    _list.Projection = camera->GetProjectionMatrix();
    _list.CameraPosition = camera->GetTransform().GetPosition();
    _list.Background = camera->GetBackgroundColor();
    _list.PixelWidth = camera->GetPixelWidth();
    _list.PixelHeight = camera->GetPixelHeight();
    for (const DirectionalLight* light : _lights.Items) {
        if (!light->IsActiveAndEnabled()) continue;
        const Color c = light->GetColor();
        const float k = light->GetIntensity();
        _list.Light.Direction = glm::normalize(light->GetTransform().Forward());
        _list.Light.Light = Color{c.r * k, c.g * k, c.b * k, 1.f};
        _list.Light.Ambient = light->GetAmbient();
        // Only the first active light in tracked order counts. Its intensity scales the light
        // colour but not the ambient.
        break;
    }
    CollectMeshes(*camera);
    CollectLines(*camera);
    CollectParticles();
    CollectUi();
    return _list;
}

}  // namespace engine
