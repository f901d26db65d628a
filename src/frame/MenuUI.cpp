/*
 * Swaps the two screens, then fires the start callbacks.
 */
#include "frame/MenuUI.h"

#include "frame/StatusGame.h"

void MenuUI::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_statusGame", _statusGame);
    refs.Need("_playUI", _playUI);
}

void MenuUI::StartGame() {
    _playUI->SetActive(true);
    GetGameObject().SetActive(false);
    // Runs last, so start callbacks find the play screen active.
    _statusGame->ExecuteStart();
}
