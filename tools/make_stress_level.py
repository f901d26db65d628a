#!/usr/bin/env python3
"""Writes a stress map: a level file and a matching SaveFile.es3.

The level is a hexagonal map of the given radius, every tile opened, with a node on every tile
whose axial coordinates are both multiples of the node spacing (the hive in the middle, flowers
elsewhere; the tiles between are plain). The save file restores every tile opened and every node
at the given level, each connected to the nodes one spacing away along the six tile directions.

Positions are the world positions the game itself computes, rounded to 32-bit floats at each step
as the game does: a tile's root stands at x = 2 (q + r / 2), z = 2 * sqrt(3) / 2 * r, and a node
0.1 above its tile's root. The camera looks straight down from high enough to show the whole map
in a portrait window.

Usage:
    python3 tools/make_stress_level.py [--radius R] [--spacing S] [--node-level L] LEVEL_FILE DATA_DIR

Then: hexhive --level LEVEL_FILE --data-dir DATA_DIR. Deterministic: the same options write the
same bytes.
"""

import argparse
import json
import math
import os
import struct
import sys

# The game's tile geometry (src/content/HexTemplates.*) and node placement (src/hexmap/Hex.cpp).
SPACING = 2.0
SQRT3 = 1.7320508
NODE_HEIGHT = 0.1
# The camera's vertical field of view (src/content/GameContent.h) and the narrowest window the
# map must fit (portrait).
FIELD_OF_VIEW = 50.0
ASPECT = 720.0 / 1280.0
# The shipped tuning's next-level price for a flower of a level, on a fresh price counter.
DEFAULT_PRICE_FLOWER = 5.0
INCREASE_PERCENT_PRICE_FLOWER_LVL = 10.0
# The highest level a flower node reaches with the shipped tuning.
MAX_FLOWER_LEVEL = 8

DIRECTIONS = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, -1), (-1, 1)]


def f32(x):
    """x rounded to the nearest 32-bit float, as the game holds it."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def axial_to_world(q, r):
    """The tile root's world position, computed in 32-bit floats in the game's own order."""
    fq, fr = f32(q), f32(r)
    x = f32(f32(SPACING) * f32(fq + f32(fr * f32(0.5))))
    z = f32(f32(f32(f32(SPACING) * f32(SQRT3)) * f32(0.5)) * fr)
    return x, 0.0, z


def vec(p):
    return {"x": p[0], "y": p[1], "z": p[2]}


def node_position(q, r):
    x, y, z = axial_to_world(q, r)
    return x, f32(y + f32(NODE_HEIGHT)), z


def in_map(q, r, radius):
    return max(abs(q), abs(r), abs(q + r)) <= radius


def map_tiles(radius):
    """Every tile of a hexagonal map, by r, then q."""
    return [(q, r) for r in range(-radius, radius + 1) for q in range(-radius, radius + 1) if in_map(q, r, radius)]


def is_node(q, r, spacing):
    return q % spacing == 0 and r % spacing == 0


def next_level_price(level):
    base = DEFAULT_PRICE_FLOWER
    price = base + base * (INCREASE_PERCENT_PRICE_FLOWER_LVL + level) / 100.0
    return f32(round(price * 1.25, 2))


def build(radius, spacing, level):
    tiles = map_tiles(radius)
    level_tiles = []
    hexes = []
    flowers = []
    for q, r in tiles:
        node = is_node(q, r, spacing)
        hive = (q, r) == (0, 0)
        kind = "Hive" if hive else ("Flower" if node else "Null")
        level_tiles.append({"q": q, "r": r, "type": kind, "opened": True})
        hexes.append({"Position": vec(axial_to_world(q, r)), "IsOpen": True, "IsWait": False, "Price": 0.0})
        if not node:
            continue
        connects = [
            vec(node_position(q + dq * spacing, r + dr * spacing))
            for dq, dr in DIRECTIONS
            if in_map(q + dq * spacing, r + dr * spacing, radius)
        ]
        flowers.append(
            {
                "Position": vec(node_position(q, r)),
                "IsHive": hive,
                "Level": level,
                "PriceUpLevel": next_level_price(level),
                "AllConnects": connects,
            }
        )

    # Straight down, high enough that the map's widest extent fits the window's width.
    half_width = SPACING * radius + SPACING
    half_depth = SPACING * SQRT3 / 2.0 * radius + SPACING
    tan_half = math.tan(math.radians(FIELD_OF_VIEW / 2.0))
    height = math.ceil(max(half_width / (tan_half * ASPECT), half_depth / tan_half))
    camera = {
        "position": [0, height, 0],
        "rotation": [90, 0, 0],
        "flightTarget": [0, height, 0],
        "flightOffset": [0, 0, 0],
        "flightSpeed": 4,
    }
    level_file = {
        "name": "Stress %d" % radius,
        "tutorial": False,
        "camera": camera,
        "panBounds": {"minX": -half_width, "maxX": half_width, "minZ": -half_depth, "maxZ": half_depth},
        "zoom": {"min": 8, "max": height + 10},
        "tiles": level_tiles,
    }
    return level_file, {"hexes": hexes, "flowers": flowers}


def main(argv):
    parser = argparse.ArgumentParser(
        description="Write a stress map for hexhive: a level file with a hexagonal map of opened tiles "
        "and nodes, and a SaveFile.es3 in DATA_DIR where every node is restored at a high level and "
        "connected to its neighbouring nodes.",
        epilog="Play it with: hexhive --level LEVEL_FILE --data-dir DATA_DIR",
    )
    parser.add_argument("level_file", metavar="LEVEL_FILE", help="the level file to write")
    parser.add_argument("data_dir", metavar="DATA_DIR", help="folder for SaveFile.es3 (made if missing)")
    parser.add_argument("--radius", type=int, default=12, help="map radius in tiles (default 12: 469 tiles)")
    parser.add_argument(
        "--spacing", type=int, default=1, help="a node on every tile whose q and r are multiples of this (default 1)"
    )
    parser.add_argument(
        "--node-level",
        type=int,
        default=MAX_FLOWER_LEVEL,
        help="every node's level (default %d, a flower's highest)" % MAX_FLOWER_LEVEL,
    )
    args = parser.parse_args(argv)
    if args.radius < 1:
        parser.error("--radius must be at least 1")
    if args.spacing < 1 or args.spacing > args.radius:
        parser.error("--spacing must be from 1 to the radius")
    if args.node_level < 1 or args.node_level > MAX_FLOWER_LEVEL:
        parser.error("--node-level must be from 1 to %d" % MAX_FLOWER_LEVEL)

    level_file, save = build(args.radius, args.spacing, args.node_level)
    with open(args.level_file, "w", encoding="utf-8") as out:
        json.dump(level_file, out, indent=1)
        out.write("\n")
    os.makedirs(args.data_dir, exist_ok=True)
    with open(os.path.join(args.data_dir, "SaveFile.es3"), "w", encoding="utf-8") as out:
        json.dump(save, out, indent=1)
        out.write("\n")
    print(
        "%s: %d tiles; %s: %d nodes"
        % (args.level_file, len(level_file["tiles"]), os.path.join(args.data_dir, "SaveFile.es3"), len(save["flowers"])),
        file=sys.stderr,
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
