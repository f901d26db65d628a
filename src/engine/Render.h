#pragma once
// What the scene tells the renderer: meshes, materials and the renderers that draw them. The GL
// back end draws these; headless runs keep them as plain data.

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
    // This renderer's own material instance: changing it changes no other renderer.
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }

private:
    std::shared_ptr<const Mesh> _mesh;
    Material _material;
};

}  // namespace engine
