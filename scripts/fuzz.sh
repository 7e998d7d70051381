#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds: $1),
# one target per core at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
export KARVEL_FUZZ_SECONDS=${1:-30}
bash scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKARVEL_FUZZ=ON
fuzz_one() {
  local target=$1 name corpus
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  echo "fuzzing $name for ${KARVEL_FUZZ_SECONDS}s"
  # The seeds folder is read only; new inputs go to the corpus in the build folder.
  "$target" -max_total_time="$KARVEL_FUZZ_SECONDS" -max_len=65536 -rss_limit_mb=2048 \
    "$corpus" "${seeds[@]}" 2>"build-fuzz/$name.log" ||
    { echo "fuzzing $name failed:"; tail -n 40 "build-fuzz/$name.log"; return 1; }
}
export -f fuzz_one
find build-fuzz/fuzz -maxdepth 1 -name '*_fuzz' -type f -executable -print0 | sort -z |
  xargs -0 -n 1 -P "$(nproc)" bash -c 'fuzz_one "$0"' ||
  { echo "fuzzing: a target failed"; exit 1; }
echo "fuzzing: no crash"
