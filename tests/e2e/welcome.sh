#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start from the build folder, as `./dev run` makes it, on a desktop with a window
# manager (openbox): the welcome text named on the command line fills the first page of the
# window from its top left corner, Space turns to a second page of it, the window has the
# program's icon and the class its launcher names, and nothing reaches stderr.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"
mkdir -m 700 "$work/runtime"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    work=$1
    export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
    openbox --sm-disable >/dev/null 2>&1 & wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    "$work/lexiglide" "$LEXIGLIDE_SOURCE_DIR/data/welcome.txt" 2> "$work/stderr" & pid=$!
    trap "kill $pid $wm 2>/dev/null || true" EXIT
    win=$(wait_window --visible "welcome.txt$") || { echo "no window showing welcome.txt"; exit 1; }
    # Where the drawing area is on the screen, once the window manager has maximised it.
    geometry() {
        xwininfo -id "$win" | awk -F: "
            /Absolute upper-left X/ { print \"X=\" \$2 + 0 }
            /Absolute upper-left Y/ { print \"Y=\" \$2 + 0 }
            /^ *Width/ { print \"WIDTH=\" \$2 + 0 }
            /^ *Height/ { print \"HEIGHT=\" \$2 + 0 }" > "$work/geometry"
        . "$work/geometry"
    }
    for _ in $(seq 100); do
        geometry
        ((WIDTH > 1000)) && break
        sleep 0.1
    done
    ((WIDTH > 1000)) || { echo "the window did not start maximised"; exit 1; }
    geometry
    icon=
    for _ in $(seq 100); do
        icon=$(xprop -id "$win" _NET_WM_ICON | grep "Icon (" || true)
        [ -n "$icon" ] && break
        sleep 0.1
    done
    [ -n "$icon" ] || { echo "the window has no icon"; exit 1; }
    xprop -id "$win" WM_CLASS | grep -q "\"Lexiglide\"$" || { echo "not the class of the launcher"; exit 1; }
    shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }
    # The first page is on the screen once text-coloured pixels reach its lower quarter.
    for _ in $(seq 100); do
        shot "$work/first.png"
        bottom=$(convert "$work/first.png" -alpha off -fuzz 12% -fill white -opaque "rgb(192,192,192)" \
            -fill black +opaque white -trim -format "%[fx:page.y + h]" info: 2>/dev/null || echo 0)
        ((bottom > HEIGHT * 3 / 4)) && break
        sleep 0.1
    done
    xdotool mousemove --window "$win" 500 400
    xdotool key space
    # The next page replaces the first one on the screen.
    for _ in $(seq 100); do
        sleep 0.1
        shot "$work/second.png"
        [ "$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)" != 0 ] && break
    done
' _ "$work"

# shellcheck disable=SC1091
. "$work/geometry"
# Rows of text-coloured pixels (each pixel row averaged deep enough that one text pixel counts),
# and the box around the text.
measure() {
    convert "$1" -alpha off -fuzz 12% -fill magenta -opaque "rgb(192,192,192)" \
        -fill black +opaque magenta -fill white -opaque magenta "$work/mask.png"
    local rows
    rows=$(convert "$work/mask.png" -scale "1x${HEIGHT}!" -depth 16 -colorspace gray txt:- |
        awk -F'[(,]' 'NR > 1 { print ($3 == 0 ? 0 : 1) }' |
        awk 'BEGIN { n = 0; p = 0 } { if ($1 == 1 && p == 0) n++; p = $1 } END { print n }')
    echo "$rows $(convert "$work/mask.png" -trim -format "%X %Y %h" info: | tr -d +)"
}
read -r rows x y h < <(measure "$work/first.png")
echo "first page: $rows rows of text from ($x,$y), $h pixels tall, in a window ${WIDTH}x${HEIGHT}"
[ "$rows" -ge 5 ] || { echo "expected a page full of text"; exit 1; }
((x < 20 && y < 30)) || { echo "the text does not start at the top left"; exit 1; }
((y + h > HEIGHT * 3 / 4)) || { echo "the text does not fill the page"; exit 1; }
read -r rows _ < <(measure "$work/second.png")
echo "second page: $rows rows of text"
[ "$rows" -ge 1 ] || { echo "no second page"; exit 1; }
if [ "$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)" = 0 ]; then
    echo "Space did not turn the page"
    exit 1
fi
if [ -s "$work/stderr" ]; then
    echo "stderr of the program:"
    cat "$work/stderr"
    exit 1
fi
