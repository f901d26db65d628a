#pragma once
// Runs the game for the command line: builds the engine and the game scene, drives frames in a
// window or headless, quits as the player quits and writes the report.

#include "app/AppOptions.h"

// Returns the process exit status: 0 normal end, 2 bad content, 1 any other failure.
int RunGame(const AppOptions& options);
