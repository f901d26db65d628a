#pragma once
// The start-up component of the game scene: resets the shared data assets in a fixed order,
// shows the in-game interface, fixes the frame rate, builds the level and reports that gameplay
// started.

#include "engine/Scene.h"

class LevelsData;
class PoolObject;
class StatusGame;
namespace Coins {
class CoinData;
}
namespace Tutor {
class TutorData;
}

class LevelSetting : public engine::Component {
public:
    LevelsData* _levelsData = nullptr;
    PoolObject* _poolObject = nullptr;
    StatusGame* _statusGame = nullptr;
    Coins::CoinData* _coinData = nullptr;
    engine::GameObject* _mainCanvas = nullptr;
    Tutor::TutorData* _tutorData = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
};
