#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang into build-fuzz (installing what is missing) and
# runs each for SECONDS (default 60) from its seed corpus in fuzz/corpus/<name>/. Exits
# non-zero on any crash, leak, timeout, memory blow-up or sanitizer report, printing the
# failing input as hex; a copy of it stays in build-fuzz/artifacts/. The seed corpora are only
# read: what a run finds goes to a temporary folder that is removed afterwards.
# JOBS sets the number of parallel compile jobs (default: every processor).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi
bash scripts/install-deps.sh || exit 1

dir=build-fuzz
started=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOHEX_FUZZ=ON \
    -DOHEX_GUI=OFF -DOHEX_TESTS=OFF -DOHEX_BENCH=OFF >/dev/null || exit 1
cmake --build "$dir" -j"${JOBS:-$(nproc)}" || exit 1
echo "fuzz build: $(($(date +%s) - started)) s"

# The targets write fixture files for every input: a memory file system keeps that fast.
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/ohex-fuzz.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/artifacts"

failed=()
count=0
for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    count=$((count + 1))
    out="$work/$name"
    mkdir -p "$out/found" "$out/tmp"
    start=$(date +%s)
    # -close_fd_mask=3 silences what the parsers print for malformed input; the fuzzer's and
    # the sanitizers' reports still go to the log. The outer timeout guards the run itself.
    TMPDIR="$out/tmp" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout $((seconds + 300)) "$dir/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=4096 \
        -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
        -artifact_prefix="$out/" "$out/found" "$PWD/fuzz/corpus/$name" >"$out/log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -1)
    artifacts=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o \
        -name 'timeout-*' -o -name 'oom-*' \))
    if [ $status -eq 0 ] && [ -z "$artifacts" ] && ! grep -q '^SUMMARY: ' "$out/log"; then
        echo "$name: clean, ${runs:-?} runs in $(($(date +%s) - start)) s"
        continue
    fi
    failed+=("$name")
    echo "$name: FAILED (exit $status) after $(($(date +%s) - start)) s"
    grep -E -A40 '^==[0-9]+==|runtime error|check failed|ERROR: libFuzzer' "$out/log" | head -80
    for artifact in $artifacts; do
        cp "$artifact" "$dir/artifacts/$name-$(basename "$artifact")"
        echo "input $(basename "$artifact") ($(stat -c %s "$artifact") bytes), kept as" \
            "$dir/artifacts/$name-$(basename "$artifact"):"
        od -An -tx1 -v "$artifact"
    done
done

echo "fuzzing: $count targets, $((${#failed[@]})) failing, $(($(date +%s) - started)) s in all"
if [ ${#failed[@]} -ne 0 ]; then
    echo "Failing fuzz targets: ${failed[*]}"
    exit 1
fi
