#!/usr/bin/env bash
# Installs the Debian packages that are missing, without recommended ones.
# The build needs the compiler, CMake, Ninja, Bison, libexpat (the table
# generator reads Bison's XML report with it) and GoogleTest (the default
# configuration builds the tests too); the tests also need Emacs,
# which loads every Emacs Lisp file they write. With --build-only only the
# build packages are installed.
set -euo pipefail
build_only=false
case "${1:-}" in
  --build-only) build_only=true ;;
  "") ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
command -v bison >/dev/null || need+=(bison)
[ -f /usr/include/expat.h ] || need+=(libexpat1-dev)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if ! $build_only; then
  command -v emacs >/dev/null || need+=(emacs-nox)
fi
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
