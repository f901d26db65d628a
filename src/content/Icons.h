#pragma once
// The interface's icons, painted in code (Icons.cpp). The first call registers them with the
// engine's icon registry; the program makes it before it opens a window, so the window's atlas
// holds them. Images show one with `SetShape(Icons().Coin)` or by its name as a sprite ("Coin").

#include "engine/Ui.h"

namespace content {

struct GameIcons {
    engine::ImageShape Coin, LockClosed, LockOpen;
    engine::ImageShape Hand;  // the tutorial's pointing hand
    engine::ImageShape Bee, Gear, SoundOn, SoundOff, VibrationOn, VibrationOff, Cross, Play;
    engine::ImageShape Arrow;  // pointing right
    engine::ImageShape Ring;   // a thick white ring with a dark rim, readable on any ground
};

const GameIcons& Icons();

}  // namespace content
