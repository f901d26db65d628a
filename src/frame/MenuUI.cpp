#include "frame/MenuUI.h"

#include "frame/StatusGame.h"

void MenuUI::StartGame() {
    _playUI->SetActive(true);
    GetGameObject().SetActive(false);
    _statusGame->ExecuteStart();
}
