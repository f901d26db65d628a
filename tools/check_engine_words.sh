#!/usr/bin/env bash
# Keeps the game's words out of the engine: src/engine must serve another game unchanged, so the
# game's types, assets, files and terms live in the game's folders and reach the engine through
# registrations and parameters (icons, script target kinds, file names). Prints every line of
# src/engine (or of the folder given) that names the game, as file:line:text, and fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-src/engine}
words='flowers?|\bhives?\b|hexhive|\bbees?\b|\bcoins?\b|\btiles?\b|tutor|wallet|upgrade|\broads?\b|meadow|nectar|honey|\.es3\b|gameplay'
if grep -rnIiE "$words" "$folder"; then
  echo "$folder names the game (above): move it to the game's folders and hand it in (CONVENTIONS.md)" >&2
  exit 1
fi
