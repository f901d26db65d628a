#pragma once
// The game's models, built in code from the engine's basic shapes: a flower and a hive per level,
// and the bee's body and wing. Vertex colours carry their look; a material colour multiplies it.

#include "engine/Render.h"

namespace content::models {

using engine::Mesh;

// All stand on y = 0 (their base at the tile's top face) and fit within a tile of radius 1.

// A flower that grows with its level: more petals, a taller stem, and a colour that warms from
// white through pink and purple to gold. Levels below 1 draw as level 1; above 10 as 10.
Mesh FlowerModel(int level);
// The hive: a stack of yellow rings that gains a ring (and grows) with each level, with a dark
// entrance on its -z side. Levels below 1 draw as level 1; above 10 as 10.
Mesh HiveModel(int level);
// The bee's body, about 0.3 long along +z (its flying direction): yellow with two black stripes,
// black head at the front, stinger at the back. Wings are separate so they can flap.
Mesh BeeBody();
// One wing, hinged at the origin and reaching out along +x (mirror it with a negative x scale for
// the other side); pale, half-transparent colour left to the material.
Mesh BeeWing();

}  // namespace content::models
