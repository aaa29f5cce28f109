#!/usr/bin/env bash
# Runs one end-to-end fixture: quillex in a fresh working directory, its
# standard output (and any expected output files) compared byte for byte.
#
# A fixture directory holds:
#   args      the command-line arguments, one per line (absent: none);
#             @SRC@ in them stands for the source tree, so that a fixture
#             can run on the bundled examples themselves
#   stdin     standard input (absent: empty)
#   expected  the expected standard output; a first line "@BANNER@" stands
#             for the version banner line of this build
#   status    the expected exit status (absent: 0)
#   in/       files copied into the working directory first
#   out/      files that must exist afterwards with exactly this content;
#             the run may leave no other file beside these and the in/
#             files, and an in/ file not listed here must be unchanged
#   mask-times  (present: on) elapsed times in the output, "(12ms" and
#             "IN 12ms", are compared as "(NNNms" and "IN NNNms"
#   absent    paths, one per line, that must not exist afterwards (not
#             even as a dangling link)
#   bin/      stand-ins for external commands, put first on PATH
#   not-lisp  paths, one per line, of written files named *.el that are
#             not Emacs Lisp (a term file under such a name)
# Every other Emacs Lisp file the run leaves must also load in Emacs.
# quillex runs with TMPDIR set to an empty directory, which must be empty
# again afterwards; the names of the temporary files made there ("qx" and
# six letters or digits) are compared as @TMP@.
set -u
case_dir=$1
quillex=$2
banner=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/qx-e2e.XXXXXX")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qx-e2e-tmp.XXXXXX")
trap 'rm -rf "$work" "$scratch"' EXIT
if [ -d "$case_dir/in" ]; then cp -R "$case_dir/in/." "$work/"; fi

args=()
if [ -f "$case_dir/args" ]; then mapfile -t args < "$case_dir/args"; fi
src=$(cd "$(dirname "$0")/../.." && pwd)
args=("${args[@]//@SRC@/$src}")
input=/dev/null
if [ -f "$case_dir/stdin" ]; then input="$case_dir/stdin"; fi

path=$PATH
if [ -d "$case_dir/bin" ]; then path="$(cd "$case_dir/bin" && pwd):$PATH"; fi

(cd "$work" && PATH=$path TMPDIR=$scratch "$quillex" "${args[@]}" < "$input" > "$work/.stdout" 2> "$work/.stderr")
status=$?
# The files the run left, before this script adds its own.
mapfile -d '' -t left < <(cd "$work" && find . ! -type d ! -path ./.stdout ! -path ./.stderr -print0 | sort -z)

expected_status=0
if [ -f "$case_dir/status" ]; then expected_status=$(tr -d ' \n' < "$case_dir/status"); fi

if [ "$(head -n 1 "$case_dir/expected")" = "@BANNER@" ]; then
  { cat "$banner"; tail -n +2 "$case_dir/expected"; } > "$work/.expected"
else
  cp "$case_dir/expected" "$work/.expected"
fi

if [ -f "$case_dir/mask-times" ]; then
  sed -E 's/([(]|IN )[0-9]+ms/\1NNNms/g' "$work/.stdout" > "$work/.stdout.masked"
  mv "$work/.stdout.masked" "$work/.stdout"
fi

sed -E "s#$scratch/qx[A-Za-z0-9]{6}#@TMP@#g" "$work/.stdout" > "$work/.stdout.masked"
mv "$work/.stdout.masked" "$work/.stdout"

fail=0
if ! cmp -s "$work/.expected" "$work/.stdout"; then
  echo "standard output differs (expected, then actual):"
  diff <(od -c "$work/.expected") <(od -c "$work/.stdout") | head -40
  fail=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  fail=1
fi
if [ -d "$case_dir/out" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/out/"}
    if ! cmp -s "$f" "$work/$rel"; then
      echo "output file $rel differs or is missing"
      fail=1
    fi
  done < <(find "$case_dir/out" -type f -print0)
fi
for f in "${left[@]}"; do
  rel=${f#./}
  [ -f "$case_dir/out/$rel" ] && continue
  if [ ! -e "$case_dir/in/$rel" ] && [ ! -L "$case_dir/in/$rel" ]; then
    echo "unexpected file $rel written"
    fail=1
  elif [ ! -L "$work/$rel" ] && ! cmp -s "$case_dir/in/$rel" "$work/$rel"; then
    echo "input file $rel was changed"
    fail=1
  fi
done
# The Emacs Lisp files quillex wrote (not those copied from in/) must read.
lisp=()
while IFS= read -r -d '' f; do
  rel=${f#"$work/"}
  [ -e "$case_dir/in/$rel" ] && continue
  [ -f "$case_dir/not-lisp" ] && grep -qxF -- "$rel" "$case_dir/not-lisp" && continue
  lisp+=("$f")
done < <(find "$work" -name '*.el' -type f -print0)
if [ ${#lisp[@]} -gt 0 ]; then
  if ! emacs --batch -Q --eval '(progn (dolist (f command-line-args-left) (load f nil t t)) (setq command-line-args-left nil))' \
       "${lisp[@]}" > "$work/.emacs" 2>&1; then
    echo "Emacs cannot read the Emacs Lisp files written:"; tail -5 "$work/.emacs"; fail=1
  fi
fi
if [ -n "$(ls -A "$scratch")" ]; then
  echo "files left in the temporary directory:"; ls -A "$scratch"; fail=1
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r rel; do
    if [ -n "$rel" ] && { [ -e "$work/$rel" ] || [ -L "$work/$rel" ]; }; then
      echo "$rel exists but must not"
      fail=1
    fi
  done < "$case_dir/absent"
fi
if [ -s "$work/.stderr" ] && [ "$expected_status" = 0 ]; then
  echo "unexpected standard error:"; head -20 "$work/.stderr"; fail=1
fi
exit $fail
