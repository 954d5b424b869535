#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb: its window is found by the caption "Lexiglide", a right click
# opens the pop-up menu, Exit ends the program with status 0.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

xvfb -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb
    "$1/lexiglide" & pid=$!
    win=$(wait_window "^Lexiglide$") || { echo "no window captioned Lexiglide"; kill $pid; exit 1; }
    # A loaded machine may take a while to show the menu: try a few times.
    for _ in $(seq 5); do
        sleep 0.5
        xdotool mousemove --window "$win" 200 200 click 3
        sleep 1
        xdotool key x
        for _ in $(seq 30); do
            kill -0 $pid 2>/dev/null || break
            sleep 0.1
        done
        kill -0 $pid 2>/dev/null || break
    done
    if kill -0 $pid 2>/dev/null; then echo "still running after Exit"; kill $pid; exit 1; fi
    wait $pid
' _ "$work"
