#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb: Q opens the Find dialog beside the reading window, the reader
# types a wildcard search and presses Enter twice. The dialog stays open, moves down out of the
# reading area without leaving the screen, and Esc does not close it.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"
printf 'The cat sat on the mat. Then the other thin thing ran. The end' > "$work/book.txt"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb
    "$1/lexiglide" "$1/book.txt" & pid=$!
    main=$(wait_window "^Lexiglide") || { echo "no main window"; kill $pid; exit 1; }
    sleep 1
    xdotool windowfocus --sync "$main"
    xdotool key q
    find=$(wait_window "^Find") || { echo "Q opened no Find dialog"; kill $pid; exit 1; }
    sleep 0.5
    xdotool getwindowgeometry --shell "$find" | sed "s/^/BEFORE_/" > "$1/geometry"
    xdotool windowfocus --sync "$find"
    xdotool type "th*"
    xdotool key Return
    sleep 0.5
    xdotool key Return
    sleep 0.5
    xdotool key Escape
    sleep 0.5
    xdotool search --name "^Find" > "$1/still-open" || true
    xdotool getwindowgeometry --shell "$find" >> "$1/geometry"
    kill $pid
    wait $pid || true
' _ "$work"

[ -s "$work/still-open" ] || { echo "the Find dialog closed"; exit 1; }
# shellcheck disable=SC1091
. "$work/geometry"
echo "Find dialog: top $BEFORE_Y, then $Y (height $HEIGHT)"
[ "$Y" -gt "$BEFORE_Y" ] || { echo "the dialog did not move down"; exit 1; }
[ $((Y + HEIGHT)) -le 768 ] || { echo "the dialog left the screen"; exit 1; }
