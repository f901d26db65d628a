#pragma once
// What the scene tells the renderer: meshes, materials and the renderers that draw them. The GL
// back end draws these; headless runs keep them as plain data.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

// A shape made in code (hex prism, sphere, box...). Shared by every renderer that shows it.
struct Mesh {
    std::string Name;
    std::vector<Vector3> Positions;
    std::vector<Vector3> Normals;
    std::vector<Color> Colors;  // per vertex; white when empty
    std::vector<uint32_t> Indices;
};

// Colour, an optional texture name and per-property texture offsets ("_BaseMap" scrolls the
// connection line).
class Material {
public:
    Material() = default;
    explicit Material(Color color) : _color(color) {}
    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    const std::string& GetTexture() const { return _texture; }
    void SetTexture(std::string name) { _texture = std::move(name); }
    Vector2 GetTextureOffset(const std::string& property) const;
    void SetTextureOffset(const std::string& property, const Vector2& offset);

private:
    Color _color;
    std::string _texture;
    std::vector<std::pair<std::string, Vector2>> _offsets;
};

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, const Material& material)
        : _mesh(std::move(mesh)), _material(material) {}
    const Mesh* GetMesh() const { return _mesh.get(); }
    // The renderer keeps GPU copies per mesh; the shared handle tells it when a mesh is gone.
    const std::shared_ptr<const Mesh>& GetSharedMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
    // This renderer's own material instance: changing it changes no other renderer.
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }

private:
    std::shared_ptr<const Mesh> _mesh;
    Material _material;
};

// A polyline drawn as a flat ribbon of constant width that turns to face the camera. The
// material's texture (see below) repeats along the line once per `TextureRepeatLength` world
// units and slides by the "_BaseMap" texture offset (x along the line), so a changing offset
// makes the pattern scroll. Textures the renderer makes in code: "" (plain), "Dash", "Arrow",
// "Dots", "Cross" (a row of x marks); an unknown name draws plain.
class LineRenderer : public Component {
public:
    int GetPositionCount() const { return static_cast<int>(_positions.size()); }
    // New points start at the origin; a shorter count drops the last points.
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, const Vector3& position);
    void SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }
    const std::vector<Vector3>& GetPositions() const { return _positions; }

    float GetWidth() const { return _width; }
    void SetWidth(float width) { _width = width; }
    // True (the default): points are world positions. False: points are in the object's space.
    bool IsWorldSpace() const { return _worldSpace; }
    void SetWorldSpace(bool worldSpace) { _worldSpace = worldSpace; }
    float GetTextureRepeatLength() const { return _repeatLength; }
    void SetTextureRepeatLength(float worldUnits) { _repeatLength = worldUnits; }

    // This line's own material instance.
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& material) { _material = material; }

private:
    std::vector<Vector3> _positions;
    float _width = 0.1f;
    bool _worldSpace = true;
    float _repeatLength = 1.f;
    Material _material;
};

// How a particle layer emits. Sizes are world units; alphas multiply the material colour's alpha.
struct ParticleSettings {
    float Rate = 8.f;       // particles born per second while emitting
    int Burst = 0;          // particles born at once when the layer starts playing
    float Lifetime = 1.f;   // seconds
    float Duration = 0.f;   // seconds of emission after Play; 0 emits until Stop
    float StartSize = 0.3f;
    float EndSize = 0.6f;
    float StartAlpha = 1.f;
    float EndAlpha = 0.f;
    float Speed = 0.f;                // world units per second
    Vector3 Direction{0.f, 1.f, 0.f};  // in the object's space
    float Spread = 0.f;               // 0: along Direction; 1: anywhere in the half-space around it
    float Radius = 0.f;               // born on a circle of this radius in the object's x-z plane
    bool PlayOnEnable = true;
    int MaxParticles = 128;
};

struct Particle {
    Vector3 Position{0.f};  // world
    Vector3 Velocity{0.f};
    float Age = 0.f;
};

// A simple particle emitter: camera-facing sprites born around the object that drift, grow and
// fade. The material colour tints every particle (colour tweens on the material fade the layer);
// its texture names the sprite: "" or "Dot" (a soft round dot), "Ring", "Spark", "Cross". The layer ticks
// in Update with the game's frame time, so it also runs, and stops, in headless runs.
class ParticleLayer : public Component {
public:
    ParticleSettings& GetSettings() { return _settings; }
    const ParticleSettings& GetSettings() const { return _settings; }
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& material) { _material = material; }

    // Starts emitting from a clean state (any live particles are dropped).
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    bool IsEmitting() const { return _emitting; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    // Runs once each time the layer stops: emission over and the last particle gone.
    void SetStoppedListener(const Callback& listener) { _stopped = listener; }

    // Advances the layer by `seconds` (Update calls it with the frame's game delta).
    void Simulate(float seconds);
    const std::vector<Particle>& GetParticles() const { return _particles; }
    float GetSize(const Particle& p) const;
    float GetAlpha(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Emit();
    float NextRandom();

    ParticleSettings _settings;
    Material _material;
    std::vector<Particle> _particles;
    Callback _stopped;
    bool _emitting = false;
    bool _wasAlive = false;
    float _emitTime = 0.f;     // seconds since Play
    float _emitBudget = 0.f;   // particles owed by the rate
    uint32_t _random = 0;
};

}  // namespace engine
