#!/usr/bin/env bash
# Builds quillex and checks the bundled example specification.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quillex
./build/quillex examples/ping.vrx
echo
