/*
 * Builds coloured meshes by scaling, turning and placing basic shapes and appending them to one
 * mesh, which is returned by value. The flower and hive derive their sizes, counts and colours
 * from a level held in 1..10, while the bee's parts use fixed numbers. Spheres and cylinders are
 * one unit across before scaling, so a scale here is a full width or height, not a radius. No
 * state is kept between calls, so equal levels give equal meshes.
 */
#include "content/Models.h"

#include <algorithm>
#include <cmath>

#include "engine/Meshes.h"

namespace content::models {

namespace {

using engine::Color;
using engine::Matrix4;
using engine::Mesh;
using engine::Vector3;
using namespace engine::meshes;

int ClampLevel(int level) { return std::clamp(level, 1, 10); }

const Color StemGreen{0.25f, 0.62f, 0.2f, 1.f};
const Color LeafGreen{0.35f, 0.75f, 0.25f, 1.f};

// Clamps the level itself, so the index stays in 0..9 whatever the caller passes: level 1 reads
// entry 0 and level 10 entry 9.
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

void AddPetalRing(Mesh& m, int count, float centreY, float distance, float length, float width, float tilt, float twist,
                  const Color& color) {
    const Mesh petal = Sphere(8, 5);
    for (int i = 0; i < count; ++i) {
        // Spreads the petals evenly: a count of 5 with a twist of 18 puts them at 18, 90, 162, 234
        // and 306 degrees. A count of 0 skips the loop, so it never reaches this division.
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
    // Level 1 gives a stem of 0.29 and a head scale of 0.80; level 10 gives 0.65 and 1.25.
    const float stemHeight = 0.25f + 0.04f * lv;
    const float headScale = 0.75f + 0.05f * lv;
    // The cylinder is centred on its origin, so raising it by half its height puts its foot at y =
    // 0.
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
    // Integer division adds an outer petal at each odd level from 3 on: 5 petals at levels 1 and
    // 2, 6 at 3 and 4, 9 at 9 and 10.
    AddPetalRing(m, 4 + (level + 1) / 2, y, 0.16f * headScale, 0.26f * headScale, 0.13f * headScale, 20.f, 0.f, petal);
    if (level >= 4) {
        const Color inner = Color::Lerp(petal, Color{1, 1, 1, 1}, 0.35f);
        // The inner ring has 6 petals at levels 4 and 5, 7 at 6 to 8, and 8 at 9 and 10. The twist
        // keeps its first petal from lying straight above the outer ring's first.
        AddPetalRing(m, 5 + level / 3, y + 0.03f, 0.1f * headScale, 0.18f * headScale, 0.1f * headScale, 38.f, 18.f,
                     inner);
    }
    if (level >= 7) {
        const Color innermost = Color::Lerp(petal, Color{1, 0.95f, 0.6f, 1}, 0.5f);
        AddPetalRing(m, 6, y + 0.06f, 0.05f * headScale, 0.12f * headScale, 0.08f * headScale, 60.f, 9.f, innermost);
    }
    // The petals are gold themselves at level 10, so the centre turns from yellow to orange to
    // stand out.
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
        // The ring's middle as a share of the height. Level 1 has three rings at 1/6, 1/2 and 5/6,
        // and the top one gets a radius of 0.44 * sqrt(1 - 0.767^2), about 0.28.
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(rings);
        // A straw-skep profile: wide at the base, rounding toward the top.
        const float r = baseRadius * std::sqrt(std::max(0.05f, 1.f - std::pow(t * 0.92f, 2.f)));
        const float yc = (static_cast<float>(i) + 0.5f) * ringHeight;
        Append(m, cylinder, Trs(Vector3(0, yc, 0), Vector3(0), Vector3(2 * r, ringHeight * 0.96f, 2 * r)),
               i % 2 == 0 ? light : dark);
        // A bulging band in the middle of each ring.
        Append(m, cylinder,
               Trs(Vector3(0, yc, 0), Vector3(0), Vector3(2 * r * 1.06f, ringHeight * 0.5f, 2 * r * 1.06f)),
               i % 2 == 0 ? dark : light);
    }
    Append(m, Sphere(16, 8), Trs(Vector3(0, height, 0), Vector3(0), Vector3(0.3f, 0.18f, 0.3f) * baseRadius * 2.f),
           light);
    // The entrance: a dark oval on the front (-z) near the base.
    const float entranceRadius = baseRadius * std::sqrt(1.f - std::pow(0.5f / static_cast<float>(rings) * 0.92f, 2.f));
    // The oval has to reach past the bulging band, or it would be hidden: at level 10 the band
    // ends at about 0.657 from the axis and the oval at about 0.662. Check both when changing the
    // 1.06, the 1.02 or the depth of 0.06.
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
        // Measured on the unit sphere, before the scale and shift below: z = -0.28 ends up at
        // -0.28 * 0.26 - 0.03, about -0.103, on the finished body.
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
    // Moving the sphere by half its 0.22 width makes it span x = 0 to 0.22, which puts the hinge
    // at the origin.
    Mesh m = Transformed(Sphere(8, 4), Trs(Vector3(0.11f, 0, 0), Vector3(0), Vector3(0.22f, 0.012f, 0.11f)));
    m.Name = "BeeWing";
    m.Colors.assign(m.Positions.size(), Color{0.92f, 0.97f, 1.f, 1.f});
    return m;
}

}  // namespace content::models
