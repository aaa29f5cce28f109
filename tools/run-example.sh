#!/usr/bin/env bash
# Builds quillex and checks two bundled example specifications: a typable
# protocol and the same protocol with three type errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quillex
./build/quillex examples/ping.vrx
echo
./build/quillex examples/broken_ping.vrx
echo
