#pragma once
// The renderer's view of a scene, kept without any GPU: it tracks every mesh renderer, line
// renderer, particle layer and light as they come and go, and once a frame gathers what a
// camera sees into batches, one per draw call: mesh renderers that show the same mesh with the
// same blending share one instanced batch (their colours differ per instance), lines share one
// batch per texture, particles one per sprite, and the UI comes laid out by its canvases.
// Headless runs can use it too (tests count batches without a window).

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace engine {

class Camera;

// The scene's sun: light travels along its transform's forward axis. Without one the renderer
// uses a warm light from above, shining away from the camera's usual place.
class DirectionalLight : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    float GetIntensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    // The light every surface gets whichever way it faces.
    Color GetAmbient() const { return _ambient; }
    void SetAmbient(const Color& c) { _ambient = c; }

private:
    Color _color{1.f, 0.97f, 0.9f, 1.f};
    float _intensity = 0.62f;
    Color _ambient{0.45f, 0.46f, 0.5f, 1.f};
};

struct Lighting {
    Vector3 Direction{0.298f, -0.844f, 0.447f};  // where the light travels, unit length
    Color Light{0.62f, 0.6f, 0.56f, 1.f};         // colour times intensity
    Color Ambient{0.45f, 0.46f, 0.5f, 1.f};
};

struct MeshInstance {
    Matrix4 Model{1.f};
    Color Tint;
};

// Every visible renderer of one mesh with one blending: one instanced draw.
struct MeshBatch {
    std::shared_ptr<const engine::Mesh> Shape;
    bool Transparent = false;
    // Instances whose transform mirrors (negative determinant) turn their faces inside out, so
    // they are drawn apart with the other winding.
    bool Mirrored = false;
    std::vector<MeshInstance> Instances;
    // The mesh's bounding sphere in its own space.
    Vector3 BoundsCenter{0.f};
    float BoundsRadius = 0.f;
    int IdleFrames = 0;
};

struct LineVertex {
    Vector3 Position{0.f};
    Vector2 Uv{0.f};
    Color Tint;
};

// Ribbons of every visible line with one texture, as triangles (three vertices each).
struct LineBatch {
    std::string Texture;
    std::vector<LineVertex> Vertices;
};

struct SpriteInstance {
    Vector3 Position{0.f};
    float Size = 0.f;
    Color Tint;
};

struct SpriteBatch {
    std::string Texture;
    std::vector<SpriteInstance> Instances;
};

// One frame's worth of drawing for one camera. Pointers and views stay valid until the next
// Collect or until the scene changes.
struct DrawList {
    Matrix4 View{1.f};
    Matrix4 Projection{1.f};
    Vector3 CameraPosition{0.f};
    Color Background;
    int PixelWidth = 0;
    int PixelHeight = 0;
    Lighting Light;
    // Opaque batches first, then transparent ones; empty batches are left out.
    std::vector<const MeshBatch*> Meshes;
    std::vector<const LineBatch*> Lines;
    std::vector<const SpriteBatch*> Sprites;
    // Bottom first. World-space items are in world units, screen-space ones in pixels.
    std::vector<UiDrawItem> WorldUi;
    std::vector<UiDrawItem> ScreenUi;
    // Mesh renderers and instances left out because they were outside the camera's view.
    int CulledInstances = 0;
};

class RenderWorld {
public:
    // Takes in the renderers already in the scene and listens for new ones. Must be destroyed
    // before the scene.
    explicit RenderWorld(Scene& scene);
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // Gathers what `camera` sees this frame (its pixel size must be set). Without a camera only
    // the screen-space interface is gathered, for a screen of `width` x `height` pixels.
    const DrawList& Collect(const Camera* camera, int width = 0, int height = 0);
    const DrawList& GetDrawList() const { return _list; }

    int GetMeshRendererCount() const { return static_cast<int>(_meshRenderers.Items.size()); }
    int GetLineRendererCount() const { return static_cast<int>(_lines.Items.size()); }
    int GetParticleLayerCount() const { return static_cast<int>(_particles.Items.size()); }

private:
    template <class T>
    struct Tracked {
        std::vector<T*> Items;
        std::unordered_map<T*, size_t> Index;
        void Add(T* item);
        void Remove(T* item);
    };
    static void OnComponent(void* context, Component& component, bool added);
    void Track(Component& component, bool added);
    void CollectMeshes(const Camera& camera);
    void CollectLines(const Camera& camera);
    void CollectParticles();
    void CollectUi();
    MeshBatch& BatchFor(const std::shared_ptr<const Mesh>& mesh, bool transparent, bool mirrored);

    Scene* _scene;
    Tracked<MeshRenderer> _meshRenderers;
    Tracked<LineRenderer> _lines;
    Tracked<ParticleLayer> _particles;
    Tracked<DirectionalLight> _lights;
    std::vector<std::unique_ptr<MeshBatch>> _batches;
    struct BatchKey {
        const Mesh* MeshPtr;
        bool Transparent;
        bool Mirrored;
        friend bool operator==(const BatchKey&, const BatchKey&) = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const {
            return std::hash<const void*>()(k.MeshPtr) ^ (k.Transparent ? 0x9e3779b9u : 0u) ^ (k.Mirrored ? 0x7f4a7c15u : 0u);
        }
    };
    std::unordered_map<BatchKey, MeshBatch*, BatchKeyHash> _batchIndex;
    std::vector<std::unique_ptr<LineBatch>> _lineBatches;
    std::vector<std::unique_ptr<SpriteBatch>> _spriteBatches;
    std::vector<Canvas*> _canvases;
    std::vector<Vector3> _linePoints;
    DrawList _list;
};

}  // namespace engine
