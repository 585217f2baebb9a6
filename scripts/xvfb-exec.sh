#!/usr/bin/env bash
# Runs one command on a display of its own: a private Xvfb server that lives as long as the
# command. GUI tests drive the keyboard and mouse, so two tests must never share a display.
# Listing a test program's tests needs no display and runs directly.
set -u
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

fifo=$(mktemp -u)
mkfifo "$fifo"
# No key auto-repeat: on a loaded machine a held simulated key would type again.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -r -ardelay 60000 -arinterval 60000 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    echo "xvfb-exec: the X server did not start" >&2
    kill "$server" 2>/dev/null
    exit 2
fi
DISPLAY=":$display" "$@"
status=$?
# A loaded server may not end on the first TERM; the test's result must not wait for it.
kill "$server" 2>/dev/null
for _ in $(seq 50); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
