#!/usr/bin/env bash
# Every .pas and .pp file under the Free Pascal sources through `tolvane-scan tokens` and
# `tolvane-scan sections`. A file passes when both exit with 0 and print nothing on standard
# error, the token list ends with tkEndOfText at the text's length (the file's size, or its
# first NUL) and sections prints six integers between -1 and that length.
# Exits with 77 (skipped) when the sources are not there (Debian package fpc-source).
set -euo pipefail
scan="$1"
sources="$2"
if [ ! -d "$sources" ]; then
  echo "skipped: no Free Pascal sources at $sources (Debian package fpc-source)"
  exit 77
fi

check_file() {
  local file="$1" last size end errors="$workdir/$BASHPID.err"
  if ! last=$(set -o pipefail; "$scan" tokens "$file" 2>"$errors" | tail -n 1); then
    echo "FAIL $file: tokens failed: $(cat "$errors")"; return
  fi
  [ ! -s "$errors" ] || { echo "FAIL $file: tokens wrote to standard error: $(cat "$errors")"; return; }
  size=$(stat -c %s "$file")
  if [[ ! "$last" =~ ^tkEndOfText\ ([0-9]+)\ 0$ ]]; then
    echo "FAIL $file: the last token is '$last'"; return
  fi
  end="${BASH_REMATCH[1]}"
  if [ "$end" -ne "$size" ]; then
    # Only a NUL ends the text early.
    if [ "$(od -An -tu1 -j "$end" -N 1 "$file" | tr -d ' ')" != "0" ]; then
      echo "FAIL $file: tkEndOfText at $end, the file has $size bytes"; return
    fi
  fi
  local sections
  sections=$("$scan" sections "$file" 2>&1) || { echo "FAIL $file: sections exited with $?: $sections"; return; }
  if [[ ! "$sections" =~ ^-?[0-9]+(\ -?[0-9]+){5}$ ]]; then
    echo "FAIL $file: sections printed '$sections'"; return
  fi
  local value
  for value in $sections; do
    if [ "$value" -lt -1 ] || [ "$value" -gt "$end" ]; then
      echo "FAIL $file: section position $value outside the text of $end characters"; return
    fi
  done
}
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
list="$workdir/files"
export -f check_file
export scan workdir

find "$sources" -type f \( -name '*.pas' -o -name '*.pp' \) -print0 | sort -z > "$list"
count=$(tr -cd '\0' < "$list" | wc -c)
if [ "$count" -eq 0 ]; then
  echo "skipped: no .pas or .pp files under $sources"
  exit 77
fi

failures=$(xargs -0 -P "$(nproc)" -n 32 bash -c 'for f; do check_file "$f"; done' _ < "$list")
failed=0
if [ -n "$failures" ]; then
  echo "$failures" | head -n 50
  failed=$(echo "$failures" | wc -l)
fi
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
