#pragma once
// The game's input-action set "PlayerInput": one map, "Player", with the five actions of
// content/PlayerInput.json. Each reader makes its own instance over the engine's input; every
// instance reports the same state in a frame. The content layer hands over the loaded asset once
// per run, before the scene is built.

#include <memory>

#include "engine/InputActions.h"

class PlayerInput {
public:
    class PlayerActions {
    public:
        engine::InputAction& TouchPosition() const { return *_touchPosition; }
        engine::InputAction& TouchDelta() const { return *_touchDelta; }
        engine::InputAction& Touch() const { return *_touch; }
        engine::InputAction& Move() const { return *_move; }
        engine::InputAction& Back() const { return *_back; }

    private:
        friend class PlayerInput;
        engine::InputAction* _touchPosition = nullptr;
        engine::InputAction* _touchDelta = nullptr;
        engine::InputAction* _touch = nullptr;
        engine::InputAction* _move = nullptr;
        engine::InputAction* _back = nullptr;
    };

    // Over the current engine's input, from the asset handed over by UseAsset.
    PlayerInput();
    PlayerInput(const engine::InputActionAsset& asset, engine::Input& input);

    void Enable() { _set.Enable(); }
    bool IsEnabled() const { return _set.IsEnabled(); }

    PlayerActions Player;

    // The asset every later instance reads; asserts that it has the map and the five actions.
    static void UseAsset(std::shared_ptr<const engine::InputActionAsset> asset);
    static const engine::InputActionAsset& GetAsset();

private:
    engine::InputActionSet _set;
};
