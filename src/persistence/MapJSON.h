#pragma once
// The owner of the save file "SaveFile.es3" and its two lists, "hexes" and "flowers". When the
// level is created it rebuilds the saved map (tiles, then nodes with their levels, then 0.25 s
// later their connections) or, with nothing saved, lets the level template's map stand. After
// that it saves what the two collectors hand it: the tile list at once, the flower list after a
// 0.25 s wait that collapses quick requests into one and a further second. The save store's
// writer thread does the disk work of both.
//
// A file that cannot be used (unreadable, a list missing or of the wrong shape, a number that is
// not finite, a level outside its node's range) is kept aside by the save store with a one-line
// message, and the fresh map is used. Keys other than the two lists are not kept.
//
// Quitting hands over the record of every node, also of one made less than a second ago, and
// writes the flower list at once. A restore grows a level-1 node on every opened flower or hive
// tile that no record stands on (a file written by a run that was killed early), so a map never
// comes back with a bought tile and no node.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "persistence/FlowerJSON.h"
#include "persistence/HexJSON.h"

class PoolObject;

namespace Flowers {
class Flower;
}

namespace Map {

class FlowerSave;
class HexSave;
class SaveData;

class MapJSON : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    SaveData* _saveData = nullptr;
    // The level's map root, the parent of all tiles.
    engine::GameObject* _map = nullptr;
    HexSave* _hexSave = nullptr;
    FlowerSave* _flowerSave = nullptr;
    // How long a flower list waits, after its 0.25 s, before it goes to the file writer; counted
    // on the unscaled clock, so a stepped headless run does not wait for it in real time.
    int _writeDelayMilliseconds = 1000;
    // The highest level a saved flower or hive may have (the templates' maximum levels).
    int _maxFlowerLvl = 100;
    int _maxHiveLvl = 100;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Fills the locator, hides the map and restores it from the save file.
    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Saves the tile list now; the writer thread writes it.
    void Save(const std::vector<HexJSON>& allHexes);
    // Asks for a delayed background write of the flower list; a request within 0.25 s of the last
    // one replaces it. The list belongs to the write from here on.
    void Save(std::vector<FlowerJSON> allFlowers);
    // A delayed flower write is waiting or has been started less than a second ago.
    bool IsSaving() const { return _isSaving; }
    // A node that is being destroyed before the restore re-linked it is left out of the re-link.
    void Forget(const Flowers::Flower* flower);

private:
    struct DelayedWrite {
        engine::TweenHandle Call;
        std::shared_ptr<const std::vector<FlowerJSON>> List;
    };

    void Save();
    engine::Routine WaitSaving(std::vector<FlowerJSON> allFlowers);
    void Test(std::shared_ptr<const std::vector<FlowerJSON>> allFlowers);
    void Load();
    // Both lists of the file as records; false with the reason when either cannot be used.
    bool ReadFile(std::string* why);
    void InitHexes();
    void InitFlowers();
    void ConnectRestored();
    // Nodes for opened flower and hive tiles that no restored record stands on.
    void GrowMissingNodes();
    void FlushFlowers();

    std::string _nameHex = "hexes";
    std::string _nameFile = "SaveFile.es3";
    std::string _nameFlowers = "flowers";
    static inline const std::string _nameHexStatic = "hexes";
    static inline const std::string _nameFlowersStatic = "flowers";
    std::vector<HexJSON> _allHexDatas;
    std::vector<FlowerJSON> _allFlowersDatas;
    bool _isSaving = false;

    // The file's flower list as read at load, until the restore takes it.
    std::vector<FlowerJSON> _loadedFlowers;
    // Restored nodes with the index of the record each was made from.
    std::vector<std::pair<Flowers::Flower*, size_t>> _restored;
    // Restored tiles that carry a node; a restored opened flower or hive tile without one grows one.
    std::vector<engine::GameObject*> _restoredTiles;
    engine::TweenHandle _connectCall;
    // The list in its 0.25 s wait, not yet handed to a write.
    std::shared_ptr<const std::vector<FlowerJSON>> _pendingFlowers;
    // Lists handed on after their 0.25 s, still in their one-second wait, oldest first.
    std::vector<DelayedWrite> _delayedWrites;
};

}  // namespace Map
