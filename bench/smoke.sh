#!/usr/bin/env bash
# The smoke test of one benchmark: BENCH --smoke must end with status 0 and
# print its report.
set -u
out=$("$1" --smoke)
status=$?
printf '%s\n' "$out"
if [ "$status" != 0 ]; then echo "$1 --smoke ended with status $status"; exit 1; fi
if [ -z "$out" ]; then echo "$1 --smoke printed no report"; exit 1; fi
