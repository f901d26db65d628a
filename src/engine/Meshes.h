#pragma once
// Meshes made in code: the basic shapes and helpers to move, tint and merge them. A game builds
// its own models from these and hands them to mesh renderers (`Share`).
//
// Every shape has per-vertex normals and white vertex colours unless it says otherwise; a
// renderer's material colour multiplies the vertex colour. Faces are wound so that they are
// counter-clockwise on screen when seen from outside, which is what the renderer's back-face
// culling expects.

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"

namespace engine::meshes {

// Pointy-top hexagonal prism: corners at +z and -z, flat sides facing +x and -x
// (so the width across the flats, along x, is sqrt(3) * radius). Circumradius 1, height 1 from
// y = -0.5 to y = +0.5, centred on the origin. Flat-shaded: every face has its own normals.
Mesh HexPrism(float radius = 1.f, float height = 1.f);

// A hexagon corner of the prism above: corner i at angle 60 * i degrees from +z toward +x.
Vector3 HexCorner(int i, float radius = 1.f);

// Radius 0.5 (diameter 1), smooth normals.
Mesh Sphere(int segments = 16, int rings = 10);
// Radius 0.5, height 1 along y, centred; smooth sides, flat caps.
Mesh Cylinder(int segments = 16);
// Base radius 0.5 at y = -0.5, apex at y = +0.5.
Mesh Cone(int segments = 16);
// A 1 x 1 x 1 cube, centred, flat faces.
Mesh Box();
// A 1 x 1 square lying in the x-z plane, centred, facing up (+y).
Mesh Quad();

// A flat disc in the x-z plane, radius 0.5, facing up; `segments` around.
Mesh Disc(int segments = 16);

// Position, Euler rotation (degrees, the engine's order) and scale as one matrix.
Matrix4 Trs(const Vector3& position, const Vector3& eulerDegrees = Vector3(0.f),
            const Vector3& scale = Vector3(1.f));

// Moves every vertex by the matrix; normals follow (inverse transpose), faces stay wound right
// even under a mirroring scale.
Mesh Transformed(Mesh mesh, const Matrix4& transform);
// Every vertex colour set to `color`.
Mesh Colored(Mesh mesh, const Color& color);
// Appends `part`, moved by `transform`, with its vertex colours multiplied by `tint`.
void Append(Mesh& into, const Mesh& part, const Matrix4& transform = Matrix4(1.f),
            const Color& tint = Color{});
// All parts in one mesh (one draw call for all of them).
Mesh Merge(const std::vector<Mesh>& parts);
// Freezes a finished mesh so renderers can share it.
std::shared_ptr<const Mesh> Share(Mesh mesh, std::string name = {});

int TriangleCount(const Mesh& mesh);

}  // namespace engine::meshes
