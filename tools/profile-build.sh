#!/usr/bin/env bash
# Builds build/ with profile-guided optimisation: first quillex
# instrumented, whose checks of the bundled specifications write the
# profile, then the targets given (every target where none is) with that
# profile.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
profile="$PWD/build/profile"
rm -rf "$profile"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_PROFILE=generate "-DQX_PROFILE_DIR=$profile" >/dev/null
cmake --build build -j "$jobs" --target quillex
# One after the other: each run adds its counts to the same profile.
for f in bench/corpus/*.vrx examples/*.vrx; do
  ./build/quillex "$f" -t 300 >/dev/null 2>&1 || true
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_PROFILE=use "-DQX_PROFILE_DIR=$profile" >/dev/null
cmake --build build -j "$jobs" ${1:+--target "$@"}
