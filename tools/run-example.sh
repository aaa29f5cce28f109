#!/usr/bin/env bash
# Builds quillex and checks two bundled example specifications (a typable
# protocol and the same protocol with three type errors), converts the
# typable one into Zarvo library objects and runs a short scripted session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --build-only
bash tools/profile-build.sh quillex
./build/quillex examples/ping.vrx
echo
./build/quillex examples/broken_ping.vrx
echo
echo "== conversion: quillex examples/ping.vrx --zarvo -o build/ping.trm"
./build/quillex examples/ping.vrx --zarvo -o build/ping.trm
echo
if [ -f build/ping.trm ]; then cat build/ping.trm; echo; fi
echo "== session: quillex examples/ping.vrx --session --zarvo-defs examples/session-defs.trm"
printf '%s\n' 'answer 41;;' 'total;;' 'count [5; 6];;' 'answered 3;;' 'let x = 3 in x * x;;' \
  '(fst (1, true), snd (1, true));;' 'rounds ++ [4];;' '2 <= 2 & !(1 = 2);;' 'quit' |
  ./build/quillex examples/ping.vrx --session --zarvo-defs examples/session-defs.trm
