// Meshes made in code: shapes where they are said to be, faces wound for back-face culling.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/Models.h"
#include "engine/Meshes.h"

using namespace engine;
namespace models = content::models;

namespace {

// Every triangle must be counter-clockwise on screen when seen from outside; in the engine's
// left-handed world that means cross(b - a, c - a) points inward, against the vertex normals.
int WronglyWound(const Mesh& m) {
    int wrong = 0;
    for (size_t i = 0; i + 2 < m.Indices.size(); i += 3) {
        // With a = (0,0,0), b = (0,0,1), c = (1,0,0) the cross product is (0,1,0). Against normals
        // pointing up the dot product is 3, so the triangle counts as wrong; swapping b and c
        // gives -3, which is right.
        const uint32_t a = m.Indices[i], b = m.Indices[i + 1], c = m.Indices[i + 2];
        const Vector3 e = glm::cross(m.Positions[b] - m.Positions[a], m.Positions[c] - m.Positions[a]);
        const Vector3 n = m.Normals[a] + m.Normals[b] + m.Normals[c];
        // A triangle without area faces nowhere. Its dot product would be about 0 and the test
        // below would count it as wrong.
        if (glm::length(e) < 1e-9f) continue;
        if (glm::dot(e, n) >= 0.f) ++wrong;
    }
    return wrong;
}

// Checks that there is one normal per vertex, that the indices form whole triangles and stay
// within the positions, and that normals have unit length to within 0.001. Colours are not looked
// at.
bool WellFormed(const Mesh& m) {
    if (m.Normals.size() != m.Positions.size() || m.Indices.empty() || m.Indices.size() % 3 != 0) return false;
    for (uint32_t i : m.Indices)
        if (i >= m.Positions.size()) return false;
    for (const Vector3& n : m.Normals)
        if (std::abs(glm::length(n) - 1.f) > 1e-3f) return false;
    return true;
}

struct Shape {
    std::string Name;
    std::function<Mesh()> Make;
};

TEST(MeshesTest, EveryShapeIsWellFormedAndWoundForCulling) {
    const std::vector<Shape> shapes = {
        {"hex", [] { return meshes::HexPrism(); }},
        {"sphere", [] { return meshes::Sphere(); }},
        {"cylinder", [] { return meshes::Cylinder(); }},
        {"cone", [] { return meshes::Cone(); }},
        {"box", [] { return meshes::Box(); }},
        {"quad", [] { return meshes::Quad(); }},
        {"disc", [] { return meshes::Disc(); }},
        {"mirrored box",
         [] {
             // One negative scale factor turns every triangle over, and unequal factors change the
             // length and slant of normals. This shape passes only if Transformed puts both the
             // winding and the unit normals right.
             return meshes::Transformed(meshes::Box(),
                                        meshes::Trs(Vector3(1.f), Vector3(10.f, 20.f, 30.f), Vector3(-1.f, 2.f, 0.5f)));
         }},
        {"flower 1", [] { return models::FlowerModel(1); }},
        {"flower 10", [] { return models::FlowerModel(10); }},
        {"hive 1", [] { return models::HiveModel(1); }},
        {"hive 10", [] { return models::HiveModel(10); }},
        {"bee", [] { return models::BeeBody(); }},
        {"wing", [] { return models::BeeWing(); }},
    };
    for (const Shape& s : shapes) {
        const Mesh m = s.Make();
        EXPECT_TRUE(WellFormed(m)) << s.Name;
        EXPECT_EQ(WronglyWound(m), 0) << s.Name;
    }
}

TEST(MeshesTest, HexPrismIsPointyTopWithUnitCircumradiusAndHeight) {
    const Mesh m = meshes::HexPrism();
    // The Y limits start beyond the expected -0.5 and 0.5 on the wrong side, so the first vertices
    // replace them.
    float maxX = 0.f, maxZ = 0.f, minY = 1.f, maxY = -1.f;
    for (const Vector3& p : m.Positions) {
        maxX = std::max(maxX, std::abs(p.x));
        maxZ = std::max(maxZ, std::abs(p.z));
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        EXPECT_NEAR(glm::length(Vector2(p.x, p.z)), 1.f, 1e-5f);  // every vertex is a corner
    }
    EXPECT_NEAR(maxZ, 1.f, 1e-5f);                    // corners at +z and -z
    EXPECT_NEAR(maxX, std::sqrt(3.f) * 0.5f, 1e-5f);  // flat sides facing +x and -x
    EXPECT_FLOAT_EQ(minY, -0.5f);
    EXPECT_FLOAT_EQ(maxY, 0.5f);
    // A hexagon without a centre vertex splits into 4 triangles, once for the top and once for the
    // bottom; six sides of two triangles add 12, making 20.
    EXPECT_EQ(meshes::TriangleCount(m), 4 + 4 + 12);
    EXPECT_NEAR(meshes::HexCorner(0).z, 1.f, 1e-6f);
    // Corner 1 is 60 degrees round from corner 0 towards +x, and sin 60 is 0.866.
    EXPECT_NEAR(meshes::HexCorner(1).x, std::sqrt(3.f) * 0.5f, 1e-6f);
}

TEST(MeshesTest, AppendMovesTintsAndOffsetsTheIndices) {
    Mesh into = meshes::Colored(meshes::Quad(), Color{0.5f, 0.5f, 0.5f, 1.f});
    const Mesh box = meshes::Colored(meshes::Box(), Color{1.f, 0.5f, 1.f, 1.f});
    // The box is doubled, then lifted by 3: a vertex at y = 0.5 would end at 3 + 0.5 * 2 = 4.
    meshes::Append(into, box, meshes::Trs(Vector3(0.f, 3.f, 0.f), Vector3(0.f), Vector3(2.f)), Color{0.5f, 1.f, 0.f, 1.f});
    ASSERT_EQ(into.Positions.size(), 4u + box.Positions.size());
    EXPECT_EQ(into.Indices.size(), 6u + box.Indices.size());
    for (size_t i = 4; i < into.Positions.size(); ++i) {
        EXPECT_NEAR(into.Positions[i].y, 3.f + box.Positions[i - 4].y * 2.f, 1e-5f);
        // The tint multiplies the colour channel by channel: (1, 0.5, 1) by (0.5, 1, 0) gives
        // (0.5, 0.5, 0). These values are exact in binary, so plain equality works.
        EXPECT_EQ(into.Colors[i], (Color{0.5f, 0.5f, 0.f, 1.f}));
    }
    EXPECT_EQ(into.Colors[0], (Color{0.5f, 0.5f, 0.5f, 1.f}));
    // The quad already holds 4 vertices and 6 indices, so the box's index 0 has to become 4;
    // without the shift its triangles would use the quad's corners.
    for (size_t i = 6; i < into.Indices.size(); ++i) EXPECT_EQ(into.Indices[i], box.Indices[i - 6] + 4u);
    const Mesh merged = meshes::Merge({meshes::Quad(), meshes::Quad()});
    EXPECT_EQ(meshes::TriangleCount(merged), 4);
    // One colour per vertex is needed, since code walks Colors with the index of Positions.
    EXPECT_EQ(merged.Colors.size(), merged.Positions.size());
}

TEST(MeshesTest, ModelsGrowWithTheirLevelAndClampOutsideOneToTen) {
    for (auto make : {&models::FlowerModel, &models::HiveModel}) {
        int previous = 0;
        for (int level = 1; level <= 10; ++level) {
            const Mesh m = make(level);
            // Equality is allowed, so a level may add no triangles; the check after the loop
            // demands growth from level 1 to level 10.
            EXPECT_GE(meshes::TriangleCount(m), previous) << level;
            previous = meshes::TriangleCount(m);
            // Standing on the tile's top and within the tile.
            for (const Vector3& p : m.Positions) {
                EXPECT_GT(p.y, -0.05f);
                // The flat side of a tile of radius 1 lies 0.866 from its centre, so a model
                // inside this circle stays on its tile whichever way it is turned.
                EXPECT_LT(glm::length(Vector2(p.x, p.z)), 0.87f);
            }
        }
        EXPECT_GT(meshes::TriangleCount(make(10)), meshes::TriangleCount(make(1)));
        EXPECT_EQ(make(0).Positions, make(1).Positions);
        EXPECT_EQ(make(11).Positions, make(10).Positions);
    }
    // The flower's colour changes from level to level.
    EXPECT_FALSE(models::FlowerModel(1).Colors == models::FlowerModel(2).Colors);
}

TEST(MeshesTest, BeeFacesPlusZAndHasItsStripes) {
    const Mesh bee = models::BeeBody();
    float minZ = 1.f, maxZ = -1.f;
    int dark = 0, yellow = 0;
    for (size_t i = 0; i < bee.Positions.size(); ++i) {
        minZ = std::min(minZ, bee.Positions[i].z);
        maxZ = std::max(maxZ, bee.Positions[i].z);
        const Color c = bee.Colors[i];
        // A true comparison adds 1, so these count vertices. The blue limit keeps white, which
        // also has high red, out of the yellow count.
        dark += c.r < 0.2f;
        yellow += c.r > 0.9f && c.b < 0.2f;
    }
    EXPECT_GT(maxZ - minZ, 0.25f);
    EXPECT_LT(maxZ - minZ, 0.45f);
    EXPECT_GT(dark, 0);
    EXPECT_GT(yellow, 0);
    // The wing hinges at the origin and reaches out along +x.
    for (const Vector3& p : models::BeeWing().Positions) EXPECT_GE(p.x, -1e-4f);
}

}  // namespace
