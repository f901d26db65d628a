#pragma once
// A level as its file describes it (content/levels/*.json, format in the README): the tiles in
// axial coordinates, the camera's start and opening flight, the pan bounds, the zoom limits and
// the tutorial. Loading checks every value; an error names the file and the problem.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "hexmap/HexType.h"

namespace content {

// Axial coordinates of the pointy-top tile grid: one step of q is one tile along +x, one step of
// r one row along +z, shifted half a tile along +x (AxialToWorld in HexTemplates.h places them).
struct AxialCoord {
    int Q = 0;
    int R = 0;
    friend bool operator==(const AxialCoord&, const AxialCoord&) = default;
};

struct LevelTile {
    AxialCoord Coord;
    Hex::HexType Type = Hex::HexType::Null;
    // Opened on a fresh map.
    bool Opened = false;
};

struct LevelFile {
    std::string Name;
    std::vector<LevelTile> Tiles;

    // Where the main camera stands when the level starts (Euler degrees for the rotation).
    engine::Vector3 CameraPosition{0.f, 0.f, 0.f};
    engine::Vector3 CameraRotation{0.f, 0.f, 0.f};
    // The opening flight: its end point, the displacement of the curve's control point, and the
    // curve parameter per second.
    engine::Vector3 FlightTarget{0.f, 0.f, 0.f};
    engine::Vector3 FlightOffset{0.f, 0.f, 0.f};
    float FlightSpeed = 0.f;

    // The camera's own x and z stay within these.
    float MinX = 0.f, MaxX = 0.f, MinZ = 0.f, MaxZ = 0.f;
    // Lowest and highest camera height.
    float ZoomOutMin = 0.f, ZoomOutMax = 0.f;

    bool IsTutor = false;
    // The first and the second flower of the lesson (tiles of this level).
    std::array<AxialCoord, 2> TutorFlowers{};

    // The tile at these coordinates, or none.
    const LevelTile* FindTile(AxialCoord coord) const;
};

// False with `error` set ("content/levels/x.json: tiles[3].type: expected one of "Null",
// "Flower", "Hive", found "Tree"") when the file cannot be read or a value is missing, of the
// wrong type or out of place; `level` is then left as it was.
bool LoadLevelFile(const std::filesystem::path& file, LevelFile& level, std::string* error);
// The same from text; `fileName` names the source in errors.
bool ParseLevelFile(const std::string& text, const std::string& fileName, LevelFile& level, std::string* error);

// The six axial neighbours, in order around the tile.
std::array<AxialCoord, 6> AxialNeighbours(AxialCoord coord);

}  // namespace content
