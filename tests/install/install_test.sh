#!/usr/bin/env bash
# Installs the program into a temporary prefix and checks what a desktop needs of it: exactly
# the program, its menu entry and its icons are laid out; desktop-file-validate accepts the
# entry, whose command and icon name the installed files; and the installed program, started
# without a display, prints its usage, exits 0 and leaves no file behind. The install is the
# small one the README names (--strip): the program carries no debugging data.
# Usage: install_test.sh CMAKE BUILD_FOLDER
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" --strip >/dev/null

expected="bin/ohex
share/applications/ohex.desktop
share/icons/hicolor/48x48/apps/ohex.png
share/icons/hicolor/scalable/apps/ohex.svg"
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$installed" = "$expected" ] ||
    fail "installed files are"$'\n'"$installed"$'\n'"instead of"$'\n'"$expected"

kind=$(file -b "$prefix/bin/ohex")
case $kind in
    *", stripped"*) ;;
    *) fail "the program installed with --strip is not stripped: $kind" ;;
esac

entry=$prefix/share/applications/ohex.desktop
# Errors make desktop-file-validate fail, warnings only print; both fail here. Hints are advice
# (the entry names two main categories on purpose, and is told it may show in both menus).
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
if grep -v ': hint: ' <<<"$report" | grep -q .; then
    fail "desktop-file-validate: $report"
fi
value() { sed -n "s/^$1=//p" "$entry"; }
command=$(value Exec)
[ -x "$prefix/bin/${command%% *}" ] || fail "Exec=$command names no installed program"
icon=$(value Icon)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon has no scalable icon"
# A PNG's width and height are the two big-endian words after its signature and IHDR head.
size=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/48x48/apps/$icon.png" | tr -d ' \n')
[ "$size" = 0000003000000030 ] || fail "the 48x48 icon's IHDR reads $size"

mkdir "$prefix/home"
status=0
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$prefix/home" \
        "$prefix/bin/ohex" -h 2>"$prefix/stderr") || status=$?
[ $status -eq 0 ] || fail "ohex -h without a display exited $status: $(cat "$prefix/stderr")"
[ ! -s "$prefix/stderr" ] ||
    fail "ohex -h without a display wrote to stderr: $(cat "$prefix/stderr")"
grep -q '^Usage: ohex' <<<"$usage" || fail "ohex -h printed: $usage"
rm "$prefix/stderr"
left=$(cd "$prefix" && find bin home -mindepth 1 ! -path bin/ohex)
[ -z "$left" ] || fail "ohex -h left behind: $left"
echo "The install of $(wc -l <<<"$installed") files checks out."
