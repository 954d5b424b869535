#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a window manager on an 800 x 600 screen at QT_SCALE_FACTOR=2
# (400 x 300 logical pixels): Options, opened from the slash key's menu, lies on the screen
# with its title bar, and a click on its Cancel button in the bottom right corner closes it.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"
echo "A short text to read." > "$work/text.txt"

xvfb -s "-screen 0 800x600x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    work=$1
    export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 HOME=$work XDG_DATA_HOME=$work/data
    openbox & wm=$!
    sleep 1
    "$work/lexiglide" "$work/text.txt" & pid=$!
    win=$(wait_window --visible "^Lexiglide") || { echo "no Lexiglide window"; kill $pid $wm; exit 1; }
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool mousemove --window "$win" 40 40
    xdotool key --clearmodifiers slash
    sleep 0.7
    # Options is the tenth item of the menu.
    for _ in $(seq 10); do xdotool key --clearmodifiers Down; sleep 0.05; done
    xdotool key --clearmodifiers Return
    options=
    for _ in $(seq 50); do
        options=$(xdotool search --onlyvisible --name "^Options$" 2>/dev/null | head -n1 || true)
        [ -n "$options" ] && break
        sleep 0.1
    done
    [ -n "$options" ] || { echo "Options did not open"; import -window root "$work/shot.png"; kill $pid $wm; exit 1; }
    sleep 1
    # The client area on the screen, as the X server places it inside the frame.
    xwininfo -id "$options" | awk '"'"'
        /Absolute upper-left X/ { print "X=" $NF } /Absolute upper-left Y/ { print "Y=" $NF }
        /Width:/ { print "WIDTH=" $NF } /Height:/ { print "HEIGHT=" $NF }'"'"' > "$work/geometry"
    import -window root "$work/shot.png"
    . "$work/geometry"
    # Cancel is the last button of the row along the bottom edge: about 80 x 22 logical pixels
    # with a margin of 11 around the row, twice that on this screen.
    xdotool mousemove $((X + WIDTH - 100)) $((Y + HEIGHT - 45)) click 1
    sleep 1
    if xdotool search --onlyvisible --name "^Options$" >/dev/null 2>&1; then
        echo open > "$work/still"
    fi
    import -window root "$work/after.png"
    kill $pid
    wait $pid || true
    kill $wm
' _ "$work"
keep_shots "$work/shot.png" "$work/after.png"

# shellcheck disable=SC1091
. "$work/geometry"
echo "Options: ${WIDTH}x${HEIGHT} at $X,$Y"
# The window and its title bar (above the client area) lie on the screen.
[ "$X" -ge 0 ] && [ "$Y" -ge 10 ] && [ $((X + WIDTH)) -le 800 ] && [ $((Y + HEIGHT)) -le 600 ] ||
    { echo "Options does not lie on the screen"; exit 1; }
[ ! -f "$work/still" ] || { echo "a click on Cancel did not close Options"; exit 1; }
