#pragma once
// The exit prompt: the back action (escape, or the phone's back key) opens it; Continue closes
// it and Exit quits the game the way closing the window does.

#include <memory>

#include "engine/Scene.h"
#include "input/PlayerInput.h"

class ExitUI : public engine::Component {
public:
    // Set in the editor.
    engine::GameObject* _main = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void OnDestroy() override;

    void Continue();
    void Exit();

private:
    void ButtonBack();

    std::unique_ptr<PlayerInput> _input;
    engine::InputAction::PerformedHandle _backHandle = 0;
};
