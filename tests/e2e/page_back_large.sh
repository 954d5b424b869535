#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Page mode on a large window, more than 2000 characters a page: the real program under Xvfb,
# PgDn and PgUp pressed with xdotool. PgUp brings back exactly the pages shown before, pixel for
# pixel, from the third page on as on the second.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

# Paragraphs of numbered words, so that a page starting elsewhere looks different.
for p in $(seq 120); do
    for i in $(seq 60); do printf 'para%d word%d ' "$p" "$i"; done
    printf '\n\n'
done > "$work/book.txt"

xvfb -s "-screen 0 2600x1800x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb
    "$1/lexiglide" "$1/book.txt" & pid=$!
    win=$(wait_window "book.txt") || { echo "no window showing book.txt"; kill $pid; exit 1; }
    xdotool windowsize --sync "$win" 2500 1700 || xdotool windowsize "$win" 2500 1700
    sleep 1.5
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    shot() { sleep 0.8; import -window "$win" "$1/$2.png"; }
    shot "$1" page1
    xdotool key Next; shot "$1" page2
    xdotool key Next; shot "$1" page3
    xdotool key Next; shot "$1" page4
    xdotool key Prior; shot "$1" back3
    xdotool key Prior; shot "$1" back2
    xdotool key Prior; shot "$1" back1
    kill $pid
    wait $pid || true
' _ "$work"

differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
for n in 1 2 3; do
    [ "$(differ page$n page$((n + 1)))" != 0 ] || { echo "PgDn did not turn page $n"; exit 1; }
done
for n in 3 2 1; do
    d=$(differ page$n back$n)
    echo "page $n and PgUp back to it: $d pixels differ"
    [ "$d" = 0 ] || { echo "PgUp did not bring back page $n"; exit 1; }
done
keep_shots "$work/back3.png"
