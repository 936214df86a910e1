#!/usr/bin/env bash
# The Debian package as a user gets it: built from this build folder, unpacked into a scratch
# root, and its programs run from there (the IDE offscreen, loading the installed module);
# lintian finds no errors, the desktop entry and metainfo validate, the completion completes.
set -euo pipefail
cpack="$1" build="$2"
scratch=$(mktemp -d)
trap 'kill "${ide:-0}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/out/tolvane_*.deb)
dpkg -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
export HOME="$scratch/home" TOLVANE_IDE_REGISTRY="$scratch/registry.reg" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

bash "$(dirname "$0")/RunPaths.sh" "$usr/bin" "$usr"/lib/*/tolvane || fail "run paths"
[[ $("$usr/bin/tolvane" --version) == "tolvane "* ]] || fail "tolvane --version"
[[ $("$usr/bin/tolvane-scan" --version) == "tolvane-scan "* ]] || fail "tolvane-scan --version"
[[ $("$usr/bin/tolvane-ide" --version 2>/dev/null) == "tolvane-ide "* ]] || fail "tolvane-ide --version"
found=$("$usr/bin/tolvane" find-unit --library-path "$usr/share/doc/tolvane/examples/Library" TextU)
[[ $found == "$usr/share/doc/tolvane/examples/Library/TextUtils.pas" ]] || fail "find-unit gave '$found'"

# The IDE maps the module from its own installed folder, not the build's.
"$usr/bin/tolvane-ide" >"$scratch/ide.log" 2>&1 &
ide=$!
for _ in $(seq 100); do
  grep -q "$scratch/root/.*/libtolvane.so" "/proc/$ide/maps" 2>/dev/null && break
  sleep 0.1
done
grep -q "$scratch/root/.*/libtolvane.so" "/proc/$ide/maps" || { cat "$scratch/ide.log"; fail "the IDE did not load the installed module"; }
grep "libtolvane.so" "/proc/$ide/maps" | grep -qv "$scratch/root/" && fail "the IDE loaded another module"

if command -v lintian >/dev/null; then
  lintian --no-cfg "$deb" >"$scratch/lintian.log" 2>&1 || true
  grep '^E:' "$scratch/lintian.log" && fail "lintian errors"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/"*.metainfo.xml >/dev/null || fail "metainfo"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/"*.desktop || fail "desktop entry"
fi
for page in tolvane tolvane-ide tolvane-scan; do
  zcat "$usr/share/man/man1/$page.1.gz" | grep -q "^.SH NAME" || fail "man page $page"
done

PATH="$usr/bin:$PATH"
source "$usr/share/bash-completion/completions/tolvane"
COMP_WORDS=(tolvane find-unit --pro); COMP_CWORD=2; _tolvane
[[ " ${COMPREPLY[*]} " == *" --project "* ]] || fail "completion gave '${COMPREPLY[*]}'"
echo "package $(basename "$deb") installs and runs"
