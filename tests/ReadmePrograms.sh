#!/usr/bin/env bash
# Checks that every build/bin program the README runs is one that scripts/run-ide builds
# (the CMake target `programs`), so no README command fails on a fresh clone.
set -euo pipefail
readme="$1" built="$2"
missing=0
for name in $(grep -o 'build/bin/[A-Za-z0-9_.-]*' "$readme" | sed 's|build/bin/||' | sort -u); do
  if ! grep -qx "$name" "$built"; then
    echo "README runs build/bin/$name, which the programs target does not build" >&2
    missing=1
  fi
done
exit "$missing"
