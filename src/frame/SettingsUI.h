#pragma once
// The settings screen: one toggle per switch (each shown by an on icon and an off icon), a back
// button and link buttons. The public operations are what the screen's buttons are bound to.

#include <string>

#include "engine/Scene.h"

class SettingsUI : public engine::Component {
public:
    // Optional: the menu screen to return to; a screen opened on its own returns to none.
    engine::GameObject* _menuUI = nullptr;
    engine::GameObject* _soundON = nullptr;
    engine::GameObject* _soundOFF = nullptr;
    engine::GameObject* _vibroON = nullptr;
    engine::GameObject* _vibroOFF = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;

    // Only opens this screen; hiding the menu is the button's own binding.
    void ShowSettings();
    void Back();
    void OpenURL(const std::string& url);
    void TurnSound();
    void TurnVibro();

private:
    void Init();
};
