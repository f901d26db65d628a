/*
 * Builds simple solids and flat shapes as indexed triangle meshes, then moves, tints and joins
 * them. The shape builders add vertices and hand triangles to AddTriangle with a rough outward
 * direction, which settles the winding, so corner order within a face need not be clockwise or
 * counter-clockwise in particular. Append is the joining step: it transforms a copy of the part,
 * fills in absent attributes and shifts the indices; Merge repeats it over a list. Share comes
 * last, since the result is const.
 */
#include "engine/Meshes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::meshes {

namespace {

constexpr float Pi = 3.14159265358979f;

// Pushes to the three arrays together, so one index names the same vertex in each.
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
    // A fan from the first corner, which is why the face must be convex: six corners give the four
    // triangles 0-1-2, 0-2-3, 0-3-4 and 0-4-5.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) AddTriangle(m, first, first + i, first + i + 1, normal);
}

void EnsureColors(Mesh& m) {
    // Colours already there keep their place; vertices without one get white, which leaves a later
    // multiplication by a tint unchanged.
    if (m.Colors.size() != m.Positions.size()) m.Colors.resize(m.Positions.size(), Color{});
}

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

Vector3 HexCorner(int i, float radius) {
    // For example i = 1 with radius 1 gives 60 degrees, so about (0.866, 0, 0.5).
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
        // The corners are centred on the y axis, so the middle of an edge points straight out of
        // that side and serves as its normal once normalized.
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
        // Runs one past the last segment, so each ring ends with a second vertex at its starting
        // position and the index arithmetic below needs no wrap-around. The defaults give 11 rows
        // of 17 vertices.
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
            // On the first ring a and b meet at the pole, and on the last c and d do, so one
            // triangle of each quad there would have no area and is left out. The defaults give 2
            // * 16 * 10 - 2 * 16 = 288 triangles.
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
        // The side repeats its first pair of vertices at the end, but a cap must list each corner
        // once.
        if (s < segments) {
            top.push_back(n * 0.5f + Vector3(0, 0.5f, 0));
            bottom.push_back(n * 0.5f - Vector3(0, 0.5f, 0));
        }
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = static_cast<uint32_t>(2 * s);
        // Vertices alternate top and bottom, so a and a + 2 are neighbours on the top edge. Their
        // normals add up to a usable outward direction from three segments on; with two they would
        // cancel out.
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
        // The side runs by (-0.5, 1) in radius and height, and (1, 0.5) is perpendicular to it,
        // hence the 0.5 added along y.
        const Vector3 n0 = glm::normalize(d0 + Vector3(0, 0.5f, 0));
        const Vector3 n1 = glm::normalize(d1 + Vector3(0, 0.5f, 0));
        const Vector3 nm = glm::normalize(dm + Vector3(0, 0.5f, 0));
        const uint32_t a = AddVertex(m, d0 * 0.5f - Vector3(0, 0.5f, 0), n0);
        const uint32_t b = AddVertex(m, d1 * 0.5f - Vector3(0, 0.5f, 0), n1);
        // The apex is added anew for each side because its normal is that side's middle direction;
        // one shared vertex could hold just one normal.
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
            // The two axes that span the face: for axis 1 (y) they are z and x. The corners below
            // go around its edge, as the fan in AddFlatFace needs.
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
    // Read from right to left: scale first, then rotate, then move, so the position is not scaled
    // or turned.
    return glm::translate(Matrix4(1.f), position) * glm::mat4_cast(Euler(eulerDegrees)) *
           glm::scale(Matrix4(1.f), scale);
}

Mesh Transformed(Mesh mesh, const Matrix4& transform) {
    // Keeps normals perpendicular under uneven scale: with scale (2, 1, 1) the direction (1, 1, 0)
    // becomes (0.5, 1, 0) before normalizing. The transform's 3x3 part must be invertible, so no
    // scale axis may be zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (Vector3& p : mesh.Positions) p = Vector3(transform * Vector4(p, 1.f));
    for (Vector3& n : mesh.Normals) {
        const Vector3 t = normalMatrix * n;
        const float len = glm::length(t);
        n = len > 0.f ? t / len : n;
    }
    // A negative determinant means a mirror, such as scale (-1, 1, 1), which reverses the winding;
    // swapping two indices of each triangle turns it back.
    if (glm::determinant(glm::mat3(transform)) < 0.f)
        for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) std::swap(mesh.Indices[i + 1], mesh.Indices[i + 2]);
    return mesh;
}

Mesh Colored(Mesh mesh, const Color& color) {
    mesh.Colors.assign(mesh.Positions.size(), color);
    return mesh;
}

void Append(Mesh& into, const Mesh& part, const Matrix4& transform, const Color& tint) {
    // Must run before positions are added: a mesh without colours gets white for its old vertices,
    // so the new colours line up with the new positions.
    EnsureColors(into);
    Mesh moved = Transformed(part, transform);
    EnsureColors(moved);
    // Taken before the insert, as the part's index 0 lands here: appending to 24 vertices turns
    // its index 5 into 29.
    const uint32_t base = static_cast<uint32_t>(into.Positions.size());
    into.Positions.insert(into.Positions.end(), moved.Positions.begin(), moved.Positions.end());
    // A part lacking normals gets straight-up ones, so that normals of parts appended later don't
    // shift onto the wrong vertices.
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
    // An empty name keeps the one the mesh already has, such as "Box" or "Merged".
    if (!name.empty()) mesh.Name = std::move(name);
    return std::make_shared<const Mesh>(std::move(mesh));
}

int TriangleCount(const Mesh& mesh) { return static_cast<int>(mesh.Indices.size() / 3); }

}  // namespace engine::meshes
