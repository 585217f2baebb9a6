#!/usr/bin/env bash
# Fails when an include runs upward through the floors of the code, lowest first:
#   platform/                       the operating system's services behind a thin layer
#   util/                           helpers every floor uses
#   document/                       the document model and its sources
#   formats/, settings/             readers of outside formats; the settings and their file
#   tools/                          the engines of the tools, over documents
#   models/                         the display-free halves of the GUI's features
#   toolkit/                        the GUI toolkit and the display behind a thin layer
#   widgets/                        GUI helpers shared by the windows
#   hexview/, dialogs/, views/      the windows
#   app/                            the program
# A folder includes nothing of a floor above it, nor of another folder on its own floor but
# hexview/, dialogs/ and views/, which use each other. The folders below toolkit/ are
# display-free and build the core library: they hold no *_gui file. Prints every offending line.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0

# The #include lines in the files of `folders` that name a header of `above`.
check() {
    local folders=$1 above=$2
    local existing=()
    for folder in $folders; do
        [ -d "$folder" ] && existing+=("$folder")
    done
    [ ${#existing[@]} -eq 0 ] && return
    local found
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](${above// /|})/" \
        --include='*.h' --include='*.cpp' --include='*.inc' "${existing[@]}")
    if [ -n "$found" ]; then
        echo "Upward includes in ${folders// /, } (of ${above// /, }):"
        echo "$found"
        status=1
    fi
}

gui="toolkit widgets hexview dialogs views app"
check "platform" "util document formats settings tools models $gui"
check "util" "document formats settings tools models $gui"
check "document" "formats settings tools models $gui"
check "formats" "settings tools models $gui"
check "settings" "formats tools models $gui"
check "tools" "models $gui"
check "models" "$gui"
check "toolkit" "widgets hexview dialogs views app"
check "widgets" "hexview dialogs views app"
check "hexview dialogs views" "app"

found=$(find platform util document formats settings tools models -name '*_gui.*' 2>/dev/null)
if [ -n "$found" ]; then
    echo "GUI files in the display-free folders:"
    echo "$found"
    status=1
fi

[ $status -eq 0 ] && echo "Layers: every include runs downward."
exit $status
