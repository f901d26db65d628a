#include "frame/PlayUI.h"

#include "frame/StatusGame.h"

void PlayUI::Awake() {
    _stopGame = _stopGame.Combine(engine::Callback::Of<&PlayUI::StopGame>(this));
    _statusGame->AddActionWin(_stopGame);
    _statusGame->AddActionLose(_stopGame);
}
