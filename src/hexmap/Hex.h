#pragma once
// A hexagonal map tile: closed, waiting to be bought, or opened. Every tile starts lowered by
// `_offsetY` and closed-coloured; an opened one rises to where the level placed it, takes the
// opened colour and carries its flower or hive. A flower's connection makes the tile under it
// offer its closed neighbours: plain ones open free, flower and hive tiles wait with a price.

#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "hexmap/HexType.h"

class PoolObject;

namespace engine {
class Text;
}
namespace Coins {
class CoinData;
}
namespace Price {
class PriceData;
}
namespace Map {
class SaveData;
}

namespace Hex {

class HexChecker;
class MapData;

class Hex : public engine::Component {
public:
    // Set in the editor.
    Map::SaveData* _saveData = nullptr;
    PoolObject* _poolObject = nullptr;
    Price::PriceData* _priceData = nullptr;
    Coins::CoinData* _coinData = nullptr;
    MapData* _mapData = nullptr;
    engine::MeshRenderer* _meshRenderer = nullptr;
    // The editor value is the tile's state on a fresh map.
    bool _isOpened = false;
    float _speedTime = 0.4f;
    float _radius = 1.7f;
    float _timeSpeedFlowers = 0.4f;
    engine::GameObject* _canvas = nullptr;
    engine::Text* _price = nullptr;
    engine::Transform* _allFlowers = nullptr;
    int _layerHex = 6;
    HexType _hexType = HexType::Null;
    HexChecker* _hexChecker = nullptr;
    engine::Transform* _spherePos = nullptr;
    bool _isDrawSphere = false;
    // Read by the map editor only.
    bool IsManualType = false;

    void Init();
    void OpenNeighbours();
    void TurnOpen();
    // Pays, opens and grows the node only while the tile waits and is not yet opened, so a second
    // press during the label's shrink does nothing.
    void Buy();
    void CreateFlower();
    bool IsOpened() const { return _isOpened; }
    bool IsWait() const { return _waitBuy; }
    float GetPrice() const { return _priceOpen; }
    // A price of 0 keeps the price the tile had.
    void SetState(bool isOpen, bool isWait, float price);
    void SetHexType(HexType type);
    HexType GetHexType() const { return _hexType; }
    // Where an object on this tile stands once an opened tile has risen to its place: the same
    // as now, except while the tile is still rising (just after a start or a purchase).
    engine::Vector3 SettledPositionOf(const engine::Transform& onTile) const {
        return _isOpened ? onTile.GetPosition() + (_firstPosition - GetTransform().GetPosition()) : onTile.GetPosition();
    }
    void RevertMaterial();

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    // Registers the tile with the hex collector, which writes it to the save file.
    void Start() override;
    // Stops the tile's rise, colour change, label and decoration tweens and a pending opening, and
    // leaves the tile collector.
    void OnDestroy() override;

private:
    void TellSaveChanged();
    // Grows the decorative group back from nothing when an opened tile shows it again.
    void ShowFlowers();

    bool _waitBuy = false;
    float _priceOpen = 0;
    float _timeSpeedCanvas = 0.5f;
    engine::Vector3 _firstPosition{0, 0, 0};
    float _offsetY = 1.f;
    std::vector<engine::Vector3> _flowerScales;  // the decorative children's authored scales
    engine::TweenGroup _tweens;
    long _neighboursOpenedFrame = -1;            // the frame OpenNeighbours last looked
    std::vector<engine::Collider*> _neighbours;  // its query's answer, storage kept
};

}  // namespace Hex
