#include "engine/Meshes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::meshes {

namespace {

constexpr float Pi = 3.14159265358979f;

uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Color& c = Color{}) {
    m.Positions.push_back(p);
    m.Normals.push_back(n);
    m.Colors.push_back(c);
    return static_cast<uint32_t>(m.Positions.size() - 1);
}

// The world is left-handed, so a face that is counter-clockwise on screen from outside has
// cross(b - a, c - a) pointing inward; flip the triangle when it points along `outward`.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    const Vector3 e = glm::cross(m.Positions[b] - m.Positions[a], m.Positions[c] - m.Positions[a]);
    if (glm::dot(e, outward) > 0.f) std::swap(b, c);
    m.Indices.insert(m.Indices.end(), {a, b, c});
}

// A flat polygon face (convex, corners in order) with one normal.
void AddFlatFace(Mesh& m, const std::vector<Vector3>& corners, const Vector3& normal) {
    const uint32_t first = static_cast<uint32_t>(m.Positions.size());
    for (const Vector3& p : corners) AddVertex(m, p, normal);
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) AddTriangle(m, first, first + i, first + i + 1, normal);
}

void EnsureColors(Mesh& m) {
    if (m.Colors.size() != m.Positions.size()) m.Colors.resize(m.Positions.size(), Color{});
}

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

int ClampLevel(int level) { return std::clamp(level, 1, 10); }

}  // namespace

Vector3 HexCorner(int i, float radius) {
    const float a = static_cast<float>(i) * Pi / 3.f;
    return {radius * std::sin(a), 0.f, radius * std::cos(a)};
}

Mesh HexPrism(float radius, float height) {
    Mesh m;
    m.Name = "HexPrism";
    const float h = height * 0.5f;
    std::vector<Vector3> top, bottom;
    for (int i = 0; i < 6; ++i) {
        const Vector3 c = HexCorner(i, radius);
        top.push_back(c + Vector3(0, h, 0));
        bottom.push_back(c - Vector3(0, h, 0));
    }
    AddFlatFace(m, top, Vector3(0, 1, 0));
    AddFlatFace(m, bottom, Vector3(0, -1, 0));
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        const Vector3 mid = (HexCorner(i, radius) + HexCorner(j, radius)) * 0.5f;
        AddFlatFace(m, {top[i], top[j], bottom[j], bottom[i]}, glm::normalize(mid));
    }
    return m;
}

Mesh Sphere(int segments, int rings) {
    assert(segments >= 3 && rings >= 2 && "a sphere needs at least 3 segments and 2 rings");
    Mesh m;
    m.Name = "Sphere";
    for (int r = 0; r <= rings; ++r) {
        const float theta = Pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.f * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
            AddVertex(m, n * 0.5f, n);
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            const uint32_t b = a + 1, c = a + row, d = a + row + 1;
            const Vector3 out = m.Normals[a] + m.Normals[b] + m.Normals[c] + m.Normals[d];
            if (r != 0) AddTriangle(m, a, b, d, out);
            if (r != rings - 1) AddTriangle(m, a, d, c, out);
        }
    return m;
}

Mesh Cylinder(int segments) {
    assert(segments >= 3 && "a cylinder needs at least 3 segments");
    Mesh m;
    m.Name = "Cylinder";
    std::vector<Vector3> top, bottom;
    for (int s = 0; s <= segments; ++s) {
        const float phi = 2.f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 n(std::sin(phi), 0.f, std::cos(phi));
        AddVertex(m, n * 0.5f + Vector3(0, 0.5f, 0), n);
        AddVertex(m, n * 0.5f - Vector3(0, 0.5f, 0), n);
        if (s < segments) {
            top.push_back(n * 0.5f + Vector3(0, 0.5f, 0));
            bottom.push_back(n * 0.5f - Vector3(0, 0.5f, 0));
        }
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = static_cast<uint32_t>(2 * s);
        const Vector3 out = m.Normals[a] + m.Normals[a + 2];
        AddTriangle(m, a, a + 1, a + 3, out);
        AddTriangle(m, a, a + 3, a + 2, out);
    }
    AddFlatFace(m, top, Vector3(0, 1, 0));
    AddFlatFace(m, bottom, Vector3(0, -1, 0));
    return m;
}

Mesh Cone(int segments) {
    assert(segments >= 3 && "a cone needs at least 3 segments");
    Mesh m;
    m.Name = "Cone";
    const Vector3 apex(0, 0.5f, 0);
    std::vector<Vector3> base;
    // The side normal leans up by the slope: radius 0.5 over height 1.
    for (int s = 0; s < segments; ++s) {
        const float p0 = 2.f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        const float p1 = 2.f * Pi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const float pm = (p0 + p1) * 0.5f;
        const Vector3 d0(std::sin(p0), 0, std::cos(p0)), d1(std::sin(p1), 0, std::cos(p1));
        const Vector3 dm(std::sin(pm), 0, std::cos(pm));
        const Vector3 n0 = glm::normalize(d0 + Vector3(0, 0.5f, 0));
        const Vector3 n1 = glm::normalize(d1 + Vector3(0, 0.5f, 0));
        const Vector3 nm = glm::normalize(dm + Vector3(0, 0.5f, 0));
        const uint32_t a = AddVertex(m, d0 * 0.5f - Vector3(0, 0.5f, 0), n0);
        const uint32_t b = AddVertex(m, d1 * 0.5f - Vector3(0, 0.5f, 0), n1);
        const uint32_t c = AddVertex(m, apex, nm);
        AddTriangle(m, a, b, c, nm);
        base.push_back(d0 * 0.5f - Vector3(0, 0.5f, 0));
    }
    AddFlatFace(m, base, Vector3(0, -1, 0));
    return m;
}

Mesh Box() {
    Mesh m;
    m.Name = "Box";
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.f, 1.f}) {
            Vector3 n(0.f);
            n[axis] = sign;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::vector<Vector3> corners;
            for (auto [du, dv] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
                Vector3 p = n * h;
                p[u] = du * h;
                p[v] = dv * h;
                corners.push_back(p);
            }
            AddFlatFace(m, corners, n);
        }
    return m;
}

Mesh Quad() {
    Mesh m;
    m.Name = "Quad";
    AddFlatFace(m, {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, Vector3(0, 1, 0));
    return m;
}

Mesh Disc(int segments) {
    assert(segments >= 3 && "a disc needs at least 3 segments");
    Mesh m;
    m.Name = "Disc";
    std::vector<Vector3> ring;
    for (int s = 0; s < segments; ++s) {
        const float phi = 2.f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        ring.push_back(Vector3(std::sin(phi), 0, std::cos(phi)) * 0.5f);
    }
    AddFlatFace(m, ring, Vector3(0, 1, 0));
    return m;
}

Matrix4 Trs(const Vector3& position, const Vector3& eulerDegrees, const Vector3& scale) {
    return glm::translate(Matrix4(1.f), position) * glm::mat4_cast(Euler(eulerDegrees)) *
           glm::scale(Matrix4(1.f), scale);
}

Mesh Transformed(Mesh mesh, const Matrix4& transform) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (Vector3& p : mesh.Positions) p = Vector3(transform * Vector4(p, 1.f));
    for (Vector3& n : mesh.Normals) {
        const Vector3 t = normalMatrix * n;
        const float len = glm::length(t);
        n = len > 0.f ? t / len : n;
    }
    if (glm::determinant(glm::mat3(transform)) < 0.f)
        for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) std::swap(mesh.Indices[i + 1], mesh.Indices[i + 2]);
    return mesh;
}

Mesh Colored(Mesh mesh, const Color& color) {
    mesh.Colors.assign(mesh.Positions.size(), color);
    return mesh;
}

void Append(Mesh& into, const Mesh& part, const Matrix4& transform, const Color& tint) {
    EnsureColors(into);
    Mesh moved = Transformed(part, transform);
    EnsureColors(moved);
    const uint32_t base = static_cast<uint32_t>(into.Positions.size());
    into.Positions.insert(into.Positions.end(), moved.Positions.begin(), moved.Positions.end());
    if (moved.Normals.size() != moved.Positions.size()) moved.Normals.resize(moved.Positions.size(), Vector3(0, 1, 0));
    into.Normals.insert(into.Normals.end(), moved.Normals.begin(), moved.Normals.end());
    for (const Color& c : moved.Colors) into.Colors.push_back(Mul(c, tint));
    for (uint32_t i : moved.Indices) into.Indices.push_back(base + i);
}

Mesh Merge(const std::vector<Mesh>& parts) {
    Mesh m;
    m.Name = "Merged";
    for (const Mesh& p : parts) Append(m, p);
    return m;
}

std::shared_ptr<const Mesh> Share(Mesh mesh, std::string name) {
    if (!name.empty()) mesh.Name = std::move(name);
    return std::make_shared<const Mesh>(std::move(mesh));
}

int TriangleCount(const Mesh& mesh) { return static_cast<int>(mesh.Indices.size() / 3); }

// ---- models ----

namespace {

const Color StemGreen{0.25f, 0.62f, 0.2f, 1.f};
const Color LeafGreen{0.35f, 0.75f, 0.25f, 1.f};

Color PetalColor(int level) {
    static const Color palette[10] = {
        {1.00f, 1.00f, 0.97f, 1.f},  // white
        {1.00f, 0.80f, 0.88f, 1.f},  // blush
        {1.00f, 0.58f, 0.75f, 1.f},  // pink
        {0.98f, 0.38f, 0.55f, 1.f},  // rose
        {0.92f, 0.45f, 0.90f, 1.f},  // orchid
        {0.72f, 0.42f, 0.95f, 1.f},  // violet
        {0.52f, 0.38f, 0.95f, 1.f},  // purple-blue
        {1.00f, 0.55f, 0.20f, 1.f},  // orange
        {1.00f, 0.72f, 0.10f, 1.f},  // amber
        {1.00f, 0.84f, 0.00f, 1.f},  // gold
    };
    return palette[ClampLevel(level) - 1];
}

void AddPetalRing(Mesh& m, int count, float centreY, float distance, float length, float width, float tilt,
                  float twist, const Color& color) {
    const Mesh petal = Sphere(8, 5);
    for (int i = 0; i < count; ++i) {
        const float yaw = 360.f * static_cast<float>(i) / static_cast<float>(count) + twist;
        // Petal along +z, lifted by `tilt` degrees, then turned around the stem.
        const Matrix4 t = Trs(Vector3(0, centreY, 0), Vector3(0, yaw, 0)) *
                          Trs(Vector3(0, 0, distance), Vector3(-tilt, 0, 0), Vector3(width, 0.05f, length));
        Append(m, petal, t, color);
    }
}

}  // namespace

Mesh FlowerModel(int level) {
    level = ClampLevel(level);
    const float lv = static_cast<float>(level);
    Mesh m;
    m.Name = "Flower";
    const float stemHeight = 0.25f + 0.04f * lv;
    const float headScale = 0.75f + 0.05f * lv;
    Append(m, Cylinder(8), Trs(Vector3(0, stemHeight * 0.5f, 0), Vector3(0), Vector3(0.06f, stemHeight, 0.06f)),
           StemGreen);
    // Leaves on the stem, one more from level 4.
    const int leaves = level >= 4 ? 3 : 2;
    for (int i = 0; i < leaves; ++i) {
        const float yaw = 360.f * static_cast<float>(i) / static_cast<float>(leaves) + 30.f;
        const Matrix4 t = Trs(Vector3(0, stemHeight * 0.35f, 0), Vector3(0, yaw, 0)) *
                          Trs(Vector3(0, 0, 0.12f), Vector3(-25.f, 0, 0), Vector3(0.1f, 0.03f, 0.24f));
        Append(m, Sphere(8, 5), t, LeafGreen);
    }
    const Color petal = PetalColor(level);
    const float y = stemHeight;
    AddPetalRing(m, 4 + (level + 1) / 2, y, 0.16f * headScale, 0.26f * headScale, 0.13f * headScale, 20.f, 0.f,
                 petal);
    if (level >= 4) {
        const Color inner = Color::Lerp(petal, Color{1, 1, 1, 1}, 0.35f);
        AddPetalRing(m, 5 + level / 3, y + 0.03f, 0.1f * headScale, 0.18f * headScale, 0.1f * headScale, 38.f,
                     18.f, inner);
    }
    if (level >= 7) {
        const Color innermost = Color::Lerp(petal, Color{1, 0.95f, 0.6f, 1}, 0.5f);
        AddPetalRing(m, 6, y + 0.06f, 0.05f * headScale, 0.12f * headScale, 0.08f * headScale, 60.f, 9.f,
                     innermost);
    }
    const Color centre = level >= 10 ? Color{0.95f, 0.45f, 0.05f, 1} : Color{0.98f, 0.78f, 0.12f, 1};
    Append(m, Sphere(10, 6), Trs(Vector3(0, y + 0.04f, 0), Vector3(0), Vector3(0.16f, 0.1f, 0.16f) * headScale),
           centre);
    return m;
}

Mesh HiveModel(int level) {
    level = ClampLevel(level);
    Mesh m;
    m.Name = "Hive";
    const int rings = 2 + level;
    const float height = 0.55f + 0.05f * static_cast<float>(level);
    const float baseRadius = 0.42f + 0.02f * static_cast<float>(level);
    const float ringHeight = height / static_cast<float>(rings);
    const Color light{1.0f, 0.86f, 0.22f, 1.f};
    const Color dark{0.93f, 0.70f, 0.10f, 1.f};
    const Mesh cylinder = Cylinder(20);
    for (int i = 0; i < rings; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(rings);
        // A straw-skep profile: wide at the base, rounding toward the top.
        const float r = baseRadius * std::sqrt(std::max(0.05f, 1.f - std::pow(t * 0.92f, 2.f)));
        const float yc = (static_cast<float>(i) + 0.5f) * ringHeight;
        Append(m, cylinder, Trs(Vector3(0, yc, 0), Vector3(0), Vector3(2 * r, ringHeight * 0.96f, 2 * r)),
               i % 2 == 0 ? light : dark);
        // A bulging band in the middle of each ring.
        Append(m, cylinder, Trs(Vector3(0, yc, 0), Vector3(0), Vector3(2 * r * 1.06f, ringHeight * 0.5f, 2 * r * 1.06f)),
               i % 2 == 0 ? dark : light);
    }
    Append(m, Sphere(16, 8), Trs(Vector3(0, height, 0), Vector3(0), Vector3(0.3f, 0.18f, 0.3f) * baseRadius * 2.f),
           light);
    // The entrance: a dark oval on the front (-z) near the base.
    const float entranceRadius = baseRadius * std::sqrt(1.f - std::pow(0.5f / static_cast<float>(rings) * 0.92f, 2.f));
    Append(m, Sphere(12, 6),
           Trs(Vector3(0, ringHeight * 0.55f, -entranceRadius * 1.02f), Vector3(0), Vector3(0.22f, 0.13f, 0.06f)),
           Color{0.25f, 0.13f, 0.03f, 1.f});
    return m;
}

Mesh BeeBody() {
    Mesh m;
    m.Name = "BeeBody";
    // The abdomen: a sphere turned so its rings run around z, coloured in bands along z.
    Mesh abdomen = Transformed(Sphere(10, 8), Trs(Vector3(0), Vector3(90.f, 0, 0)));
    const Color yellow{1.0f, 0.82f, 0.1f, 1.f};
    const Color black{0.1f, 0.08f, 0.05f, 1.f};
    abdomen.Colors.resize(abdomen.Positions.size());
    for (size_t i = 0; i < abdomen.Positions.size(); ++i) {
        const float z = abdomen.Positions[i].z;  // -0.5 .. 0.5
        const bool stripe = (z > -0.28f && z < -0.12f) || (z > 0.04f && z < 0.18f);
        abdomen.Colors[i] = stripe ? black : yellow;
    }
    Append(m, abdomen, Trs(Vector3(0, 0, -0.03f), Vector3(0), Vector3(0.17f, 0.16f, 0.26f)));
    Append(m, Sphere(8, 5), Trs(Vector3(0, 0.01f, 0.12f), Vector3(0), Vector3(0.12f)), black);
    Append(m, Cone(8), Trs(Vector3(0, 0, -0.17f), Vector3(-90.f, 0, 0), Vector3(0.04f, 0.07f, 0.04f)), black);
    return m;
}

Mesh BeeWing() {
    Mesh m = Transformed(Sphere(8, 4), Trs(Vector3(0.11f, 0, 0), Vector3(0), Vector3(0.22f, 0.012f, 0.11f)));
    m.Name = "BeeWing";
    m.Colors.assign(m.Positions.size(), Color{0.92f, 0.97f, 1.f, 1.f});
    return m;
}

}  // namespace engine::meshes
