#include "frame/ExitUI.h"

#include "engine/Application.h"
#include "engine/Engine.h"

void ExitUI::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_main", _main); }

void ExitUI::Awake() {
    _input = std::make_unique<PlayerInput>();
    _input->Enable();
    _main->SetActive(false);
    _backHandle = _input->Player.Back().AddPerformed([this] { ButtonBack(); });
}

void ExitUI::OnDestroy() {
    if (_input) _input->Player.Back().RemovePerformed(_backHandle);
}

// Opens the prompt on every back press, also when it is open already.
void ExitUI::ButtonBack() { _main->SetActive(true); }

void ExitUI::Continue() { _main->SetActive(false); }

void ExitUI::Exit() { engine::Engine::Current().App().Quit(); }
