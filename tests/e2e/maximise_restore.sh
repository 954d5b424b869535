#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a window manager (openbox): it starts maximised (no settings
# file), and restoring it returns to the designed normal place and size, frame inside the screen.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb
    openbox --sm-disable >/dev/null 2>&1 & wm=$!
    sleep 1
    "$1/lexiglide" & pid=$!
    win=$(wait_window --visible "^Lexiglide$") || { echo "no window captioned Lexiglide"; kill $pid $wm; exit 1; }
    sleep 1.5
    xprop -id "$win" _NET_WM_STATE > "$1/state-max"
    xdotool getwindowgeometry --shell "$win" > "$1/geometry-max"
    # Openbox restores a maximised window on a double click on its title bar.
    restored=no
    for _ in $(seq 5); do
        xdotool mousemove 512 6 click --repeat 2 --delay 80 1
        sleep 1
        if ! xprop -id "$win" _NET_WM_STATE | grep -q MAXIMIZED; then restored=yes; break; fi
    done
    echo "$restored" > "$1/restored"
    xprop -id "$win" _NET_FRAME_EXTENTS > "$1/extents"
    xdotool getwindowgeometry --shell "$win" > "$1/geometry"
    import -window root "$1/shot.png"
    kill $pid $wm
    wait $pid || true
' _ "$work"

cat "$work/state-max" "$work/geometry-max" "$work/extents" "$work/geometry"
grep -q MAXIMIZED_VERT "$work/state-max" || { echo "not maximised at start"; exit 1; }
[ "$(cat "$work/restored")" = yes ] || { echo "the window manager did not restore it"; exit 1; }
# shellcheck disable=SC1091
. "$work/geometry"
read -r left right top bottom < <(sed 's/.*= *//; s/,/ /g' "$work/extents")
echo "client $X,$Y ${WIDTH}x$HEIGHT; frame extents $left $right $top $bottom"
# The designed normal size of the drawing area, and its frame inside the screen.
[ "$WIDTH" -eq 557 ] && [ "$HEIGHT" -eq 213 ] || { echo "restored to ${WIDTH}x$HEIGHT"; exit 1; }
[ $((Y - top)) -ge 0 ] && [ $((X - left)) -ge 0 ] || { echo "frame above or left of the screen"; exit 1; }
[ $((X + WIDTH + right)) -le 1024 ] && [ $((Y + HEIGHT + bottom)) -le 768 ] ||
    { echo "frame beyond the screen"; exit 1; }
keep_shots "$work/shot.png"
