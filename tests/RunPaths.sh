#!/usr/bin/env bash
# Checks that no program or library in the folders given searches for libraries in the current
# folder: a run path entry that is empty or relative, not under $ORIGIN, would let a library
# planted where the program runs (a project's folder) be loaded into it.
set -euo pipefail
bad=0
for dir in "$@"; do
  for file in "$dir"/*; do
    [[ -f $file ]] && head -c 4 "$file" | grep -q $'\x7fELF' || continue
    path=$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]/\1/p')
    [[ -z $path ]] && continue
    IFS=: read -r -a entries <<<"$path:"
    for entry in "${entries[@]}"; do
      if [[ -z $entry || ( $entry != /* && $entry != '$ORIGIN'* ) ]]; then
        echo "$file: run path '$path' searches the current folder" >&2
        bad=1
        break
      fi
    done
  done
done
exit "$bad"
