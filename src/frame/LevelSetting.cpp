#include "frame/LevelSetting.h"

#include "economy/CoinData.h"
#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "frame/LevelsData.h"
#include "frame/StatusGame.h"
#include "pooling/PoolObject.h"
#include "tutorial/TutorData.h"

void LevelSetting::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_levelsData", _levelsData);
    refs.Need("_poolObject", _poolObject);
    refs.Need("_statusGame", _statusGame);
    refs.Need("_coinData", _coinData);
    refs.Need("_mainCanvas", _mainCanvas);
    refs.Need("_tutorData", _tutorData);
}

// The order matters: the interface and the level register with the shared assets while they
// wake (steps 5 and 7), after the resets, so their registrations survive.
void LevelSetting::Awake() {
    _poolObject->Init();
    _statusGame->ResetAllData();
    _coinData->Init();
    _tutorData->Init();
    _mainCanvas->SetActive(true);
    engine::Engine::Current().App().SetTargetFrameRate(60);
    _levelsData->CreateLevel();
    engine::Engine::Current().GetAnalytics().GameplayStarted();
}
