#!/usr/bin/env bash
# Fails when an include leaves the floors of the code: a folder includes only folders of the
# floors below its own, never a folder of a floor above it nor another folder of its own floor.
# The floors, lowest first:
#   1  platform/              the operating system's services behind a thin layer
#   2  util/                  helpers every floor uses
#   3  document/              the document model and its sources
#   4  formats/, settings/    readers of outside formats; the settings and their file
#   5  tools/                 the engines of the tools, over documents
#   6  models/                the display-free halves of the GUI's features
#   7  toolkit/               the GUI toolkit and the display behind a thin layer
#   8  widgets/               GUI helpers shared by the windows
#   9  hexview/               the hex view
#   10 dialogs/, views/       the dialogs and the docked side views
#   11 app/                   the program
# Floors 1 to 6 are display-free and build the core library: they hold no *_gui file.
# Prints every offending line.
set -uo pipefail
cd "$(dirname "$0")/.."

floors=(
    "platform"
    "util"
    "document"
    "formats settings"
    "tools"
    "models"
    "toolkit"
    "widgets"
    "hexview"
    "dialogs views"
    "app"
)
display_free="platform util document formats settings tools models"

status=0

# The #include lines in the files of `folder` that name a header of one of `refused`.
check() {
    local folder=$1 refused=$2
    [ -d "$folder" ] || return
    local found
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](${refused// /|})/" \
        --include='*.h' --include='*.cpp' --include='*.inc' "$folder")
    if [ -n "$found" ]; then
        echo "Includes in $folder/ of a folder on its floor or above (${refused// /, }):"
        echo "$found"
        status=1
    fi
}

for ((floor = 0; floor < ${#floors[@]}; ++floor)); do
    above=""
    for ((upper = floor + 1; upper < ${#floors[@]}; ++upper)); do
        above+=" ${floors[upper]}"
    done
    for folder in ${floors[floor]}; do
        refused=""
        for other in ${floors[floor]}; do
            [ "$other" != "$folder" ] && refused+=" $other"
        done
        refused="${refused# }$above"
        refused="${refused# }"
        [ -n "$refused" ] && check "$folder" "$refused"
    done
done

found=$(find $display_free -name '*_gui.*' 2>/dev/null)
if [ -n "$found" ]; then
    echo "GUI files in the display-free folders:"
    echo "$found"
    status=1
fi

[ $status -eq 0 ] && echo "Layers: every include runs downward."
exit $status
