#!/bin/sh
# Fetches the corpus (root needed once), builds the DXT bench in release mode and runs it.
# Usage: bench/dxt/run.sh [BUILD_DIR] [dxt_bench arguments...]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../.." && pwd)
BUILD=${1:-$SRC/build-bench}
[ $# -gt 0 ] && shift
"$HERE/fetch-corpus.sh"
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEL_GUI=OFF \
  -DKARVEL_BENCH=ON >/dev/null
cmake --build "$BUILD" --target dxt_bench -j2
"$BUILD/bench/dxt/dxt_bench" "$@"
