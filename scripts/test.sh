#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build (with
# its install and Debian package, scripts/package-check.sh), then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded
# time. KARVEL_QUICK=1 runs the normal build's tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh build
(cd build && ctest -j "$(nproc)" --output-on-failure)
bash scripts/package-check.sh build
[ "${KARVEL_QUICK:-0}" = 1 ] && exit 0
bash scripts/build.sh build-asan -DKARVEL_SANITIZE=ON -DKARVEL_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  ctest -j "$(nproc)" --output-on-failure)
bash scripts/fuzz.sh "${KARVEL_FUZZ_SECONDS:-20}"
