#!/usr/bin/env bash
# Fails when an include runs upward through the layers: platform/ includes nothing of ours
# above it; util/ and document/ (one library) include nothing of the GUI folders; hexview/,
# dialogs/ and views/ include nothing of app/. A display-free file of util/, document/ or
# platform/ includes no *_gui header either, as those build into the GUI library. Prints every
# offending line.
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
        --include='*.h' --include='*.cpp' "${existing[@]}")
    if [ -n "$found" ]; then
        echo "Upward includes in ${folders// /, } (of ${above// /, }):"
        echo "$found"
        status=1
    fi
}

check "platform" "util document hexview dialogs views app"
check "util document" "hexview dialogs views app"
check "hexview dialogs views" "app"

found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<][^\">]*_gui\.h[\">]" \
    --include='*.h' --include='*.cpp' util document platform | grep -vE "^[^:]*_gui\.(h|cpp):")
if [ -n "$found" ]; then
    echo "Display-free files that include a GUI header:"
    echo "$found"
    status=1
fi

[ $status -eq 0 ] && echo "Layers: every include runs downward."
exit $status
