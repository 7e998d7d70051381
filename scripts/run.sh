#!/usr/bin/env bash
# Installs what is missing, builds and starts Karvel; on the sample game when no game is found.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
KARVEL_TARGETS="karvel karvel-cli karvel-samplegame" bash scripts/build.sh build
if ! build/karvel-cli games | grep -q "install kind: \(full\|demo\)"; then
  sample="${XDG_DATA_HOME:-$HOME/.local/share}/karvel/sample-prefix"
  echo "No game found; starting on the sample game in $sample"
  # Written once, so that what a user tries on it survives the next start.
  [ -f "$sample/system.reg" ] || build/karvel-samplegame "$sample"
  export WINEPREFIX="$sample"
fi
exec build/karvel "$@"
