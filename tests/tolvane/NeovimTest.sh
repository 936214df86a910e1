#!/bin/sh
# Neovim as a real client of tolvane lsp on a copy of the Lazarus example and a unit of its own:
# the files it leaves are the ones the tolvane command line leaves for the same add-unit (of a
# unit named, and of the unit that declares an identifier) and rename, and compile.
# Usage: NeovimTest.sh TOLVANE EXAMPLES LUA
set -eu
tolvane=$1 examples=$2 lua=$3
command -v nvim >/dev/null || { echo "no nvim; skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TOLVANE_IDE_REGISTRY="$work/registry.reg" HOME="$work"
cp -r "$examples/Lazarus" "$work/editor"
cp -r "$examples/Lazarus" "$work/tool"
for copy in editor tool; do
  printf '%s\n' 'unit doubling;' '' '{$mode objfpc}{$H+}' '' 'interface' '' 'function Twice(N: Integer): Integer;' '' \
    'implementation' '' 'function Twice(N: Integer): Integer;' 'begin' '  Result := 2 * N;' 'end;' '' 'end.' \
    > "$work/$copy/shared/doubling.pas"
done
# A call typed into Tally.lpr that needs the unit splitting, named, and doubling, which declares Twice.
call="  WriteLn(CountWords('one two  three'), Length(splitting.SplitWords('a b')), Twice(4));"
LSP_ROOT="$work/editor" TOLVANE="$tolvane" CALL="$call" timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $lua"
printf '%s\n' "$call" > "$work/call"
sed -i "9r $work/call" "$work/tool/Tally.lpr" && sed -i 9d "$work/tool/Tally.lpr" && rm "$work/call"
(cd "$work/tool" && "$tolvane" add-unit Tally.lpr splitting >/dev/null &&
  "$tolvane" add-unit Tally.lpr --for Twice --project Tally.lpi >/dev/null &&
  "$tolvane" rename-unit src/counting.pas WordCount --project Tally.lpi --yes >/dev/null)
diff -r "$work/editor" "$work/tool"
test -f "$work/editor/src/WordCount.pas"
if command -v fpc >/dev/null; then
  mkdir "$work/out"
  (cd "$work/editor" && fpc -Mobjfpc -Fusrc -Fushared -FU"$work/out" -FE"$work/out" Tally.lpr >/dev/null)
  test "$("$work/out/Tally")" = 328
fi
echo "Neovim's edits are the command line's, and compile"
