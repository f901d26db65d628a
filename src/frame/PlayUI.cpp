/*
 * Adds one callback to both end-of-game lists on waking.
 */
#include "frame/PlayUI.h"

#include "frame/StatusGame.h"

void PlayUI::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_statusGame", _statusGame); }

void PlayUI::Awake() {
    _stopGame = _stopGame.Combine(engine::Callback::Of<&PlayUI::StopGame>(this));
    // Must come after StatusGame::ResetAllData, which empties both lists.
    _statusGame->AddActionWin(_stopGame);
    _statusGame->AddActionLose(_stopGame);
}
