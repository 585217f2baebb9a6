#!/usr/bin/env bash
# Installs what is missing, checks that every include runs downward through the layers
# (scripts/check-layers.sh), builds, and runs every test: the headless ones directly, the GUI
# ones each on a private Xvfb server (scripts/xvfb-exec.sh, set as their launcher), then the headless ones again built with the address and undefined-behaviour
# sanitizers, and last a short fuzzing run of every parser of outside data (scripts/fuzz.sh, about
# 10 s a target). Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

jobs=$(nproc)
status=0
step() { echo "== $*"; }

step "layers"
bash scripts/check-layers.sh || status=1
step "build"
bash scripts/build.sh build || exit 1
step "headless tests"
(cd build && ctest -LE gui -j"$jobs" --output-on-failure) || status=1
step "GUI tests, each on its own Xvfb"
(cd build && ctest -L gui -j"$jobs" --output-on-failure) || status=1

step "sanitizer build"
if bash scripts/build.sh build-asan -DOHEX_SANITIZE=ON -DOHEX_GUI=OFF -DOHEX_BENCH=OFF; then
    step "headless tests under the sanitizers"
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest -j"$jobs" --output-on-failure) || status=1
else
    status=1
fi

step "fuzzing, 10 s a target"
bash scripts/fuzz.sh 10 || status=1

[ $status -eq 0 ] && echo "All tests passed." || echo "Some tests FAILED."
exit $status
