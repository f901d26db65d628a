/*
 * Binds the five actions of the Player map to pointers when an instance is built. The default
 * constructor reads the asset through GetAsset, so UseAsset must have run before it.
 */
#include "input/PlayerInput.h"

#include <cassert>

#include "engine/Engine.h"

namespace {

std::shared_ptr<const engine::InputActionAsset>& SharedAsset() {
    // A local static is built on first use, so it does not depend on the initialisation order of
    // other source files.
    static std::shared_ptr<const engine::InputActionAsset> asset;
    return asset;
}

}  // namespace

PlayerInput::PlayerInput() : PlayerInput(GetAsset(), engine::Engine::Current().GetInput()) {}

PlayerInput::PlayerInput(const engine::InputActionAsset& asset, engine::Input& input) : _set(asset, input) {
    // The accessors of Player dereference these pointers without a test, so each lookup has to
    // succeed.
    auto find = [this](const char* name) {
        engine::InputAction* action = _set.FindAction(name);
        assert(action && "PlayerInput: the action asset lacks an action of the Player map");
        return action;
    };
    Player._touchPosition = find("Player/TouchPosition");
    Player._touchDelta = find("Player/TouchDelta");
    Player._touch = find("Player/Touch");
    Player._move = find("Player/Move");
    Player._back = find("Player/Back");
}

void PlayerInput::UseAsset(std::shared_ptr<const engine::InputActionAsset> asset) {
    SharedAsset() = std::move(asset);
}

const engine::InputActionAsset& PlayerInput::GetAsset() {
    assert(SharedAsset() && "PlayerInput: the content layer has not handed over the action asset");
    return *SharedAsset();
}
