#pragma once
// The menu screen: its start button switches to the play screen and runs the start list.

#include "engine/Scene.h"

class StatusGame;

class MenuUI : public engine::Component {
public:
    StatusGame* _statusGame = nullptr;
    engine::GameObject* _playUI = nullptr;

    void StartGame();

    void ListRequired(engine::RequiredRefs& refs) const override;
};
