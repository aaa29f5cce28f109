#!/usr/bin/env bash
# The layer check on a small tree: an include against the layers, or one
# relative to the including file, fails with a message naming the file and
# the header; a file in no layer fails; a tree that keeps to its layers
# passes and touches the stamp.
set -euo pipefail
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/src/low" "$dir/src/high/inner"
printf 'low:low\nhigh:high,low\n' >"$dir/layers.txt"
printf '#include <vector>\n' >"$dir/src/low/a.h"
printf '#include "low/a.h"\n#include "other/x.h"\n' >"$dir/src/high/inner/b.cpp"
run() { cmake -DQX_SRC="$dir/src" -DQX_LAYERS="$dir/layers.txt" -DQX_STAMP="$dir/stamp" -P "$check" 2>&1; }
fail() { echo "FAIL: $*"; exit 1; }

out=$(run) || fail "a tree within its layers is refused: $out"
[ -f "$dir/stamp" ] || fail "no stamp"
rm "$dir/stamp"

printf '#include "high/inner/b.h"\n' >>"$dir/src/low/a.h"
if out=$(run); then fail "an include against the layers passes"; fi
grep -q 'src/low/a.h includes high/inner/b.h' <<<"$out" || fail "message: $out"
[ ! -f "$dir/stamp" ] || fail "stamp after a failure"
printf '#include <vector>\n' >"$dir/src/low/a.h"

printf '#include "../high/inner/b.h"\n' >"$dir/src/low/a.h"
if out=$(run); then fail "a relative include passes"; fi
grep -q 'src/low/a.h includes ../high/inner/b.h: project headers are named from src/' <<<"$out" || fail "message: $out"
printf '#include <vector>\n' >"$dir/src/low/a.h"

mkdir -p "$dir/src/loose"
printf '\n' >"$dir/src/loose/c.h"
if out=$(run); then fail "a file in no layer passes"; fi
grep -q 'src/loose/c.h lies in no layer' <<<"$out" || fail "message: $out"
echo ok
