#include "frame/StatusGame.h"

#include <algorithm>

void StatusGame::ResetAllData() {
    _actionsForCutscene.clear();
    _actionsForStart.clear();
    _actionsForWin.clear();
    _actionsForLose.clear();
    _actionsForTurnController.clear();
    _isStopGame = false;
}

void StatusGame::RemoveActionLose(const engine::Callback& action) {
    auto it = std::find(_actionsForLose.begin(), _actionsForLose.end(), action);
    if (it != _actionsForLose.end()) _actionsForLose.erase(it);
}

// The length is read again before every step, so a callback appended during the pass runs in
// the same pass. Entries are copied out before they run: an append may move the list.
void StatusGame::Execute(std::vector<engine::Callback>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const engine::Callback action = list[i];
        action();
    }
    list.clear();
}

void StatusGame::ExecuteWin() {
    Execute(_actionsForWin);
    _isStopGame = true;
}

void StatusGame::ExecuteLose() {
    Execute(_actionsForLose);
    _isStopGame = true;
}
