#!/usr/bin/env bash
# Builds and runs every test, in a normal build and under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
# The tests run on the build that users run: profile-guided.
bash tools/profile-build.sh
# No test may hang for long: two minutes each at most.
ctest --test-dir build -j "$jobs" --timeout 120 --output-on-failure
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 120 --output-on-failure
