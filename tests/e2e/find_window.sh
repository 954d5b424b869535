#!/usr/bin/env bash
# The real program under Xvfb: Q opens the Find dialog beside the reading window, the reader
# types a wildcard search and presses Enter twice. The dialog stays open, moves down out of the
# reading area without leaving the screen, and Esc does not close it.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$app" "$work/lexiglide"
printf 'The cat sat on the mat. Then the other thin thing ran. The end' > "$work/book.txt"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    export QT_QPA_PLATFORM=xcb
    "$1/lexiglide" "$1/book.txt" & pid=$!
    find_window() {
        for _ in $(seq 300); do
            w=$(xdotool search --name "$1" 2>/dev/null | head -n1 || true)
            [ -n "$w" ] && { echo "$w"; return 0; }
            sleep 0.1
        done
        return 1
    }
    main=$(find_window "^Lexiglide") || { echo "no main window"; kill $pid; exit 1; }
    sleep 1
    xdotool windowfocus --sync "$main"
    xdotool key q
    find=$(find_window "^Find") || { echo "Q opened no Find dialog"; kill $pid; exit 1; }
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
