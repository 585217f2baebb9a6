#!/usr/bin/env bash
# Installs what is missing, builds the benchmark program and runs it. Options go to the program
# (see bench/README.md); the data folder defaults to ./ohex-bench-data under the folder this is
# started from, and must be on a disk with room for the files (about 9 GiB with the defaults).
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
build=${OHEX_BENCH_BUILD:-build-bench}

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOHEX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target ohex_bench ohex_bench_paint

# Relative paths in the options are the caller's.
bench=$PWD/$build/bench/ohex_bench
xvfb_exec=$PWD/scripts/xvfb-exec.sh
cd "$here"
folder=ohex-bench-data
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    if [ "${args[i]}" = --dir ] && [ $((i + 1)) -lt ${#args[@]} ]; then
        folder=${args[i + 1]}
    fi
done
mkdir -p "$folder"
echo "== data folder"
df -h "$folder"
findmnt -T "$folder" || true
echo "== benchmark"
# The full-repaint row paints on a display of 1920 x 1080: a private Xvfb one unless a display
# is given; the other rows need none.
if [ -z "${DISPLAY:-}" ]; then
    exec bash "$xvfb_exec" "$bench" --dir "$folder" "$@"
fi
exec "$bench" --dir "$folder" "$@"
