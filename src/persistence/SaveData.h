#pragma once
// The save file's data asset, here as the locator through which tiles, nodes and the two
// collectors find one another. Each one-of-a-kind component fills its own field on creation.

namespace Map {

class MapJSON;
class HexSave;
class FlowerSave;

class SaveData {
public:
    ::Map::MapJSON* MapJson = nullptr;
    ::Map::HexSave* HexSave = nullptr;
    ::Map::FlowerSave* FlowerSave = nullptr;
};

}  // namespace Map
