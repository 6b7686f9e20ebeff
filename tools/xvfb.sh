#!/usr/bin/env bash
# Sourced by the test and benchmark runners: starts a private X server for the tests that need a real one
# and exports DISPLAY. The server ends with the shell that sourced this file. The screen is 3840x2160 unless
# given, as in `zorvent_start_xvfb 1280x800`.
zorvent_start_xvfb() {
    local fdfile size=${1:-3840x2160}
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp +extension RANDR 3>"$fdfile" >/dev/null 2>&1 &
    ZORVENT_XVFB_PID=$!
    for _ in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    if [ ! -s "$fdfile" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    trap 'kill "$ZORVENT_XVFB_PID" 2>/dev/null' EXIT
}
