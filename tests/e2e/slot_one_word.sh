#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a Lexiglide.ini beside it: slot 1 (applied at start-up)
# selects One Word, a blue background, yellow text and a normal 800 x 600 window at (100, 100).
# A clipboard text is loaded with Ctrl+V, which shows its first word; Space steps to the next.
# Screenshots must show each word alone, centred in the window, in the slot's colours.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

# A record of 90 items: the default settings with the rows this test needs.
record() {
    local -a items
    for ((r = 1; r <= 90; r++)); do items[r]=""; done
    items[1]=10485760      # background: red 0, green 0, blue 160
    items[2]=65535         # text: red 255, green 255, blue 0
    items[3]=200
    items[4]=1             # One Word
    items[5]=64
    items[6]="DejaVu Sans"
    items[7]=2
    items[8]=20
    items[9]=0             # normal window: rows 10 to 13 place it
    items[10]=1500
    items[11]=1500
    items[12]=9000
    items[13]=12000
    items[14]=0
    items[16]="One Word"
    items[19]=False
    items[20]=0
    items[23]=1
    for r in 24 25 27 28 30; do items[r]=0; done
    items[26]=1
    items[29]=1
    local pauses=(1 1 1 1 1.1 1.2 1.3 1.4 1.5 1.6 1.7 1.8 1.9 2 2 2 2 2 2 2 2 3 3)
    for ((n = 1; n <= 23; n++)); do items[30 + n]=${pauses[n - 1]}; done
    local line=""
    for ((r = 1; r <= 90; r++)); do
        line+="\"${items[r]}\""
        ((r < 90)) && line+=","
    done
    printf '%s\r\n' "$line"
}
empty() {
    local line='""'
    for ((r = 2; r <= 90; r++)); do line+=',""'; done
    printf '%s\r\n' "$line"
}
{
    record
    for _ in 2 3 4 5; do empty; done
} > "$work/Lexiglide.ini"

xvfb -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    work=$1
    export QT_QPA_PLATFORM=xcb
    # The word is measured alone: the context a pause shows below it is turned off, in a user
    # folder of its own.
    export XDG_DATA_HOME=$work/data
    mkdir -p "$XDG_DATA_HOME/Lexiglide"
    printf "[General]\npauseContext=false\n" > "$XDG_DATA_HOME/Lexiglide/Lexiglide-extras.ini"
    printf "%s" "MMMMMMMM MM" | xclip -selection clipboard
    "$work/lexiglide" & pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    win=$(wait_window "^Lexiglide") || { echo "no window captioned Lexiglide"; exit 1; }
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 600 ] || { echo "window is ${WIDTH}x${HEIGHT}, not 800x600"; exit 1; }

    # Prints the bounding box of the yellow pixels (below the progress marker at the top) and
    # the share of blue pixels, in per mille, of a screenshot of the window.
    measure() {
        import -window "$win" -depth 8 txt:- | awk -F"[ ,:()#]+" "
            NR > 1 && \$2 >= 10 {
                x = \$1; y = \$2; r = \$3; g = \$4; b = \$5
                n++
                if (r == 0 && g == 0 && b == 160) blue++
                if (r > 200 && g > 200 && b < 60) {
                    if (!seen || x < x0) x0 = x
                    if (!seen || x > x1) x1 = x
                    if (!seen || y < y0) y0 = y
                    if (!seen || y > y1) y1 = y
                    seen = 1
                }
            }
            END { printf \"%d %d %d %d %d %d\\n\", seen, x0, y0, x1, y1, n ? 1000 * blue / n : 0 }"
    }
    # Checks one word: present, centred within a few pixels, on the blue background.
    check() {
        local name=$1 seen x0 y0 x1 y1 blue
        read -r seen x0 y0 x1 y1 blue
        [ "$seen" -eq 1 ] || { echo "$name: no yellow text in the window"; exit 1; }
        local cx=$(( (x0 + x1) / 2 )) cy=$(( (y0 + y1) / 2 ))
        echo "$name: text at ($x0,$y0)-($x1,$y1), blue $blue per mille"
        (( cx > 400 - 6 && cx < 400 + 6 )) || { echo "$name: not centred across ($cx)"; exit 1; }
        (( cy > 300 - 20 && cy < 300 + 20 )) || { echo "$name: not centred down ($cy)"; exit 1; }
        (( blue > 800 )) || { echo "$name: background not the slot colour"; exit 1; }
        width=$(( x1 - x0 ))
    }

    xdotool mousemove --window "$win" 400 300
    xdotool windowfocus "$win"
    sleep 0.3
    xdotool key ctrl+v
    sleep 1.5
    check "first word" < <(measure)
    first=$width
    xdotool key space
    sleep 1.5
    check "second word" < <(measure)
    (( first > 2 * width )) || { echo "the first shot did not show the first word"; exit 1; }
' _ "$work"
