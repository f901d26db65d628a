#pragma once
// The play screen: registers for the end of the game, and takes no action then.

#include "engine/Callback.h"
#include "engine/Scene.h"

class StatusGame;

class PlayUI : public engine::Component {
public:
    StatusGame* _statusGame = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;

private:
    void StopGame() {}
    engine::Callback _stopGame;
};
