#include "frame/LevelsData.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "frame/LevelData.h"

void LevelsData::CreateLevel() {
    if (_isTestMode) {
        InitLevel(_testLevel);
        return;
    }
    int index;
    const int count = static_cast<int>(_allLevels.size());
    if (count == 1) {
        index = 0;
    } else {
        index = LevelData::GetNumberLevel() - 1;
        // A hand-edited negative counter would index before the list: it plays the first level.
        if (index < 0) index = 0;
        if (index >= count) index = engine::Engine::Current().GetRandom().Range(0, count);
    }
    InitLevel(_allLevels[static_cast<size_t>(index)]);
}

void LevelsData::GetLevel() {
    if (_isTestMode) {
        InitLevel(_testLevel);
        return;
    }
    _built = false;
    GetTutorLvl();
    if (!_built) GetNormalLvlWall();
}

void LevelsData::GetTutorLvl() {
    // A hand-edited negative counter counts as a fresh install rather than indexing before the list.
    const int n = std::max(1, LevelData::GetNumberLevel());
    if (n - 1 < static_cast<int>(_allTutorLevels.size())) {
        LevelData::SetLevelLoop(1);
        InitLevel(_allTutorLevels[static_cast<size_t>(n - 1)]);
    }
}

void LevelsData::GetNormalLvlWall() {
    const int count = static_cast<int>(_allLevels.size());
    if (count == 1) {
        InitLevel(_allLevels[0]);
        return;
    }
    int index = std::max(1, LevelData::GetNumberLevel()) - 1 - static_cast<int>(_allTutorLevels.size());
    if (index < count) {
        InitLevel(_allLevels[static_cast<size_t>(index)]);
        return;
    }
    // The number of whole list lengths to subtract until nothing is left over: index / count
    // rounded up.
    int loops = 0;
    for (int rest = index; rest > 0; rest -= count) ++loops;
    LevelData::SetLevelLoop(loops);
    InitLevel(_allLevels[static_cast<size_t>(index % count)]);
}

void LevelsData::InitLevel(const engine::Template* level) {
    _builtLevel = engine::Engine::Current().GetScene().Instantiate(*level, engine::Vector3(0, 0, 0),
                                                                   engine::Quaternion(1, 0, 0, 0), nullptr);
    _built = true;
}
