#!/usr/bin/env bash
# Installs the Debian packages Hexhive needs that are missing. As root: apt-get update, then
# apt-get install -y of exactly what is missing. Otherwise: prints the apt-get line and exits 1.
# Sourced by play.sh and test.sh; `bash tools/setup.sh` runs it alone.

hexhive_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-mixer-dev libglm-dev libstb-dev nlohmann-json3-dev libcli11-dev
  fonts-dejavu-core libegl1 libgl1-mesa-dri libegl-mesa0
)
hexhive_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev python3 python3-matplotlib clang libclang-rt-14-dev clang-format)
# The browser build and its test (tools/web.sh): emscripten with its node, the header-only
# libraries and fonts it packs, and a headless Chromium for the phone test.
hexhive_web_packages=(emscripten nodejs python3 libglm-dev libstb-dev nlohmann-json3-dev fonts-dejavu-core chromium)

hexhive_install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Hexhive needs these packages; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update || exit 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" || exit 1
}

# Debian's emscripten runs offline when it is told which python to use and where Debian keeps
# its node modules. Debian's nodejs 18 comes without npm (a preinstalled Node carries its own).
hexhive_web_setup() {
  hexhive_install_missing "${hexhive_web_packages[@]}"
  command -v npm >/dev/null 2>&1 || hexhive_install_missing npm
  export EMSDK_PYTHON=/usr/bin/python3
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  hexhive_install_missing "${hexhive_packages[@]}" "${hexhive_test_packages[@]}" "${hexhive_web_packages[@]}"
fi
