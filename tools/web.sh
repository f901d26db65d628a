#!/usr/bin/env bash
# Installs what is missing and builds the browser version of the game into build/web: the page
# (hexhive.html), its script (hexhive.js), the module (hexhive.wasm) and the packed content and
# fonts (hexhive.data).
#
#   bash tools/web.sh                      # build
#   bash tools/web.sh --serve              # build, then serve it on http://localhost:8080/
#   bash tools/web.sh --serve --host 0.0.0.0 --port 8080   # for a phone on the same network
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
hexhive_web_setup
serve=0
if [ "${1:-}" = "--serve" ]; then
  serve=1
  shift
fi
cmake --preset web >/dev/null
cmake --build build/web-obj -j "${HEXHIVE_JOBS:-$(nproc)}"
if [ "$serve" -eq 1 ]; then
  exec node tests/web/serve.mjs --dir build/web "$@"
fi
echo "The page is in build/web; bash tools/web.sh --serve serves it."
