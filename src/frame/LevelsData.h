#pragma once
// The level list asset: which level template start-up builds.

#include <string>
#include <vector>

#include "engine/Scene.h"

class LevelsData {
public:
    std::string _gameSceneName;
    std::vector<const engine::Template*> _allTutorLevels;
    std::vector<const engine::Template*> _allLevels;
    bool _isTestMode = false;
    const engine::Template* _testLevel = nullptr;

    // The level built at start-up.
    void CreateLevel();
    // Tutorial-then-normal progression (no caller in this game).
    void GetLevel();
    std::string GetNameGameScene() const { return _gameSceneName; }

    // The root of the level built last, for the content layer and tests.
    engine::GameObject* GetBuiltLevel() const { return _builtLevel; }

private:
    void GetTutorLvl();
    void GetNormalLvlWall();
    void InitLevel(const engine::Template* level);

    engine::GameObject* _builtLevel = nullptr;
    bool _built = false;
};
