// hexhive: the game's entry point. Opens a window where there is a display, otherwise (or with
// --headless) runs the frame loop without one.

#include "app/AppOptions.h"
#include "app/GameRunner.h"

int main(int argc, char** argv) {
    AppOptions options;
    if (std::optional<int> exitCode = ParseAppOptions(argc, argv, options)) return *exitCode;
    return RunGame(options);
}
