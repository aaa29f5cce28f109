#!/usr/bin/env bash
# Checks that run_case.sh fails a run that leaves a file its fixture does
# not list, or changes an input file, and passes the same run otherwise.
# A stand-in for quillex writes the files, so no real run is needed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/qx-e2e-harness.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The stand-in writes OUT-1.txt, and the further file its argument names.
cat > "$dir/quillex" <<'SH'
#!/bin/sh
echo one > OUT-1.txt
if [ -n "${1:-}" ]; then echo stray > "$1"; fi
echo done
SH
chmod +x "$dir/quillex"
printf 'x\n' > "$dir/banner"

# fixture NAME [ARG]: a fixture expecting OUT-1.txt and keeping in.txt.
fixture() {
  mkdir -p "$dir/$1/in" "$dir/$1/out"
  echo done > "$dir/$1/expected"
  echo one > "$dir/$1/out/OUT-1.txt"
  echo input > "$dir/$1/in/in.txt"
  if [ $# -gt 1 ]; then echo "$2" > "$dir/$1/args"; fi
}
fixture clean
fixture stray OUT-4.el
fixture nested sub/OUT-4.txt
mkdir -p "$dir/nested/in/sub"
fixture changed in.txt

fail=0
# expect NAME STATUS [TEXT]: run_case.sh ends with STATUS and says TEXT.
expect() {
  out=$(bash "$here/run_case.sh" "$dir/$1" "$dir/quillex" "$dir/banner" 2>&1)
  status=$?
  if [ "$status" != "$2" ] || { [ $# -gt 2 ] && ! grep -qF -- "$3" <<< "$out"; }; then
    echo "fixture $1: status $status, expected $2${3:+ with \"$3\"}:"; echo "$out"; fail=1
  fi
}
expect clean 0
expect stray 1 "unexpected file OUT-4.el written"
expect nested 1 "unexpected file sub/OUT-4.txt written"
expect changed 1 "input file in.txt was changed"
exit $fail
