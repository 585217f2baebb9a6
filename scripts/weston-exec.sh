#!/usr/bin/env bash
# Runs one command as a Wayland client: a private weston compositor, shown as a window of the
# X display it is started on (scripts/xvfb-exec.sh gives each test one), which gives its
# clients a keyboard; the command gets GDK_BACKEND=wayland. Without weston it says so and
# exits 77, which the test run counts as skipped.
set -u
if ! command -v weston >/dev/null; then
    echo "weston-exec: weston is not installed (scripts/install-deps.sh installs it)" >&2
    exit 77
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --socket=wayland-test --idle-time=0 \
    --width=1600 --height=1000 >"$runtime/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 200); do
    [ -S "$runtime/wayland-test" ] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$runtime/wayland-test" ]; then
    echo "weston-exec: the compositor did not start:" >&2
    cat "$runtime/weston.log" >&2
    kill "$compositor" 2>/dev/null
    rm -rf "$runtime"
    exit 2
fi
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test GDK_BACKEND=wayland "$@"
status=$?
kill "$compositor" 2>/dev/null
wait "$compositor" 2>/dev/null
rm -rf "$runtime"
exit $status
