#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a window manager: F11 makes the window cover the whole screen
# without its title bar (a screenshot is the window's background colour from corner to corner);
# F11 again gives the title bar back and maximises the window. Without openbox the window takes
# the screen itself and only the geometry is checked.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    work=$1
    export QT_QPA_PLATFORM=xcb
    wm=
    if command -v openbox >/dev/null; then
        openbox & wm=$!
        sleep 1
    fi
    "$work/lexiglide" & pid=$!
    win=$(wait_window --visible "^Lexiglide$") || { echo "no Lexiglide window"; kill $pid; exit 1; }
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers F11
    sleep 1.5
    xdotool getwindowgeometry --shell "$win" > "$work/full"
    import -window root "$work/full.png"
    xdotool key --clearmodifiers F11
    sleep 1.5
    xdotool getwindowgeometry --shell "$win" > "$work/back"
    xprop -id "$win" _NET_WM_STATE > "$work/state" || true
    import -window root "$work/back.png"
    kill $pid
    wait $pid || true
    [ -z "$wm" ] || kill $wm
    if [ -n "$wm" ]; then echo yes > "$work/wm"; fi
' _ "$work"
keep_shots "$work/full.png" "$work/back.png"

# shellcheck disable=SC1091
. "$work/full"
echo "full screen: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$WIDTH" -eq 1024 ] && [ "$HEIGHT" -eq 768 ] && [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] ||
    { echo "the window does not cover the screen"; exit 1; }
# Every pixel of the screen is the window's background (0, 128, 192): no title bar, no frame.
# The rows across the middle hold the faint hint of the empty window and are left out.
others=$(convert "$work/full.png" -fill "rgb(0,128,192)" -draw "rectangle 0,354 1023,413" \
    -fuzz 3% -fill black -opaque "rgb(0,128,192)" \
    -fill white +opaque black -format "%[fx:mean]" info:)
echo "share of the screen not in the background colour: $others"
awk -v m="$others" 'BEGIN { exit !(m == 0) }' || { echo "something besides the window shows"; exit 1; }

# shellcheck disable=SC1091
. "$work/back"
echo "back: ${WIDTH}x${HEIGHT} at $X,$Y; $(cat "$work/state")"
if [ -f "$work/wm" ]; then
    grep -q "_NET_WM_STATE_MAXIMIZED_VERT" "$work/state" && ! grep -q "FULLSCREEN" "$work/state" ||
        { echo "the window is not maximised after full screen"; exit 1; }
    # The title bar is back above the window: the screen's top rows are not the background.
    top=$(convert "$work/back.png" -crop 1024x12+0+0 -fuzz 3% -fill black -opaque "rgb(0,128,192)" \
        -fill white +opaque black -format "%[fx:mean]" info:)
    echo "share of the top rows not in the background colour: $top"
    awk -v m="$top" 'BEGIN { exit !(m > 0.9) }' || { echo "no title bar after full screen"; exit 1; }
else
    [ "$WIDTH" -lt 1024 ] || [ "$HEIGHT" -lt 768 ] || { echo "still full screen"; exit 1; }
fi
