#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb opens the text file named on its command line and shows the first
# page word-wrapped in its window: a screenshot holds several rows of text-coloured pixels, all
# inside the window.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

# One long paragraph: shown on one line it would run far out of the window.
for i in $(seq 400); do printf 'word%d reading page ' "$i"; done > "$work/book.txt"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb
    "$1/lexiglide" "$1/book.txt" & pid=$!
    win=$(wait_window "book.txt") || { echo "no window showing book.txt"; kill $pid; exit 1; }
    sleep 1.5
    xdotool getwindowgeometry --shell "$win" > "$1/geometry"
    import -window root "$1/shot.png"
    kill $pid
    wait $pid || true
' _ "$work"

# shellcheck disable=SC1091
. "$work/geometry"
# Text-coloured pixels (192, 192, 192, antialiased edges aside) white, all else black.
convert "$work/shot.png" -fuzz 12% -fill white -opaque "rgb(192,192,192)" \
    -fill black +opaque white "$work/mask.png"
# Rows of text: runs of pixel rows that hold text pixels.
rows=$(convert "$work/mask.png" -scale "1x768!" -depth 8 -colorspace gray txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { print ($0 ~ /gray\(0\)/ ? 0 : 1) }' |
    awk 'BEGIN { n = 0; prev = 0 } { if ($1 == 1 && prev == 0) n++; prev = $1 } END { print n }')
# Text pixels outside the window.
outside=$(convert "$work/mask.png" -fill black -draw "rectangle $X,$Y $((X + WIDTH - 1)),$((Y + HEIGHT - 1))" \
    -format "%[fx:mean]" info:)
echo "rows of text: $rows; text pixels outside the window: $outside"
[ "$rows" -ge 5 ] || { echo "expected several rows of text"; exit 1; }
awk -v m="$outside" 'BEGIN { exit !(m == 0) }' || { echo "text drawn outside the window"; exit 1; }
keep_shots "$work/shot.png"
