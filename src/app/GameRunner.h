#pragma once
// Runs the game for the command line: builds the engine and the game scene, drives frames in a
// window or headless, quits as the player quits and writes the report.

#include <functional>

#include "app/AppOptions.h"

namespace content {
class GameContent;
}
namespace engine {
class Engine;
}

// Called at the top of every frame, before the window's events are read: a test pushes window
// events and sets an uneven pace through it.
using FrameHook = std::function<void(content::GameContent& game, engine::Engine& engine, long frame)>;

// Returns the process exit status: 0 normal end, 2 bad content, 1 any other failure.
int RunGame(const AppOptions& options, const FrameHook& beforeFrame = {});
