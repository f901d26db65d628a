#pragma once
// The game's one-shot sounds.

enum class TypeAudio {
    OpenHex = 0,   // a hex tile was bought
    Upgrade = 1,   // a global upgrade was bought
    NewBuild = 2,  // a connection was made or a flower was upgraded
};
