#pragma once
// The five phase-event lists of a game (cut-scene, start, win, lose, turn-controller). Each
// registration is good for one run of its list.

#include <vector>

#include "engine/Callback.h"

class StatusGame {
public:
    void ResetAllData();
    void AddActionCutscene(const engine::Callback& action) { _actionsForCutscene.push_back(action); }
    void AddActionStart(const engine::Callback& action) { _actionsForStart.push_back(action); }
    void AddActionWin(const engine::Callback& action) { _actionsForWin.push_back(action); }
    void AddActionLose(const engine::Callback& action) { _actionsForLose.push_back(action); }
    void AddActionTurnController(const engine::Callback& action) { _actionsForTurnController.push_back(action); }
    // Removes the first equal entry only.
    void RemoveActionLose(const engine::Callback& action);
    void ExecuteCutscene() { Execute(_actionsForCutscene); }
    void ExecuteStart() { Execute(_actionsForStart); }
    void ExecuteTurnController() { Execute(_actionsForTurnController); }
    void ExecuteWin();
    void ExecuteLose();
    bool IsStopGame() const { return _isStopGame; }

    // For tests and the developer overlay.
    size_t GetLoseCount() const { return _actionsForLose.size(); }

private:
    static void Execute(std::vector<engine::Callback>& list);

    std::vector<engine::Callback> _actionsForCutscene;
    std::vector<engine::Callback> _actionsForStart;
    std::vector<engine::Callback> _actionsForWin;
    std::vector<engine::Callback> _actionsForLose;
    std::vector<engine::Callback> _actionsForTurnController;
    bool _isStopGame = false;
};
