#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: a window where there is a display,
# the headless autoplay demo where there is none. Extra arguments go to hexhive.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
hexhive_install_missing "${hexhive_packages[@]}" "${hexhive_test_packages[@]}"
cmake --preset release >/dev/null
cmake --build build/release --target hexhive
exec ./build/release/hexhive "$@"
