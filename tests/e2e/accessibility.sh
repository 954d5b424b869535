#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a screen reader meets it, through the real accessibility bus (at-spi2-core on
# a private session bus) and a real client (pyatspi) under Xvfb: the Options dialog lists every
# control by name, and the main window's text follows a One Word run at 40 ms a word without
# flooding the reader. Slot 1 beside the program chooses One Word at that pace.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
here=$(dirname "$0")
e2e_work "$1"
for i in $(seq 400); do printf 'word%d ' "$i"; done >"$work/words.txt"

# The default settings with One Word at 40 ms.
record() {
    local -a items
    for ((r = 1; r <= 90; r++)); do items[r]=""; done
    items[1]=8388608
    items[2]=12632256
    items[3]=40
    items[4]=1
    items[5]=32
    items[6]="DejaVu Sans"
    items[7]=2
    items[8]=20
    items[9]=0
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
    for ((n = 1; n <= 23; n++)); do items[30 + n]=1; done
    local line=""
    for ((r = 1; r <= 90; r++)); do
        line+="\"${items[r]}\""
        ((r < 90)) && line+=","
    done
    printf '%s\r\n' "$line"
}
{
    record
    for _ in 2 3 4 5; do
        line='""'
        for ((r = 2; r <= 90; r++)); do line+=',""'; done
        printf '%s\r\n' "$line"
    done
} >"$work/Lexiglide.ini"
mkdir -m 700 "$work/runtime"

xvfb -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
    set -euo pipefail
    work=$1 here=$2
    export XDG_RUNTIME_DIR=$work/runtime HOME=$work XDG_DATA_HOME=$work/data
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & bus=$!
    # Qt speaks to the bus once it is told that assistive technology is wanted.
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$work/lexiglide" "$work/words.txt" \
        2>"$work/stderr" & pid=$!
    trap "kill $pid $bus 2>/dev/null || true" EXIT
    win=
    for _ in $(seq 300); do
        win=$(xdotool search --onlyvisible --name "words.txt" 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no window showing words.txt; the program said:"; cat "$work/stderr"; exit 1; }
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    xdotool mousemove --window "$win" 200 100
    sleep 0.5
    /usr/bin/python3 "$here/accessibility.py" follow "$work/words.txt" 2
    # Options: Save Settings opens a submenu; Escape leaves it on its item, Down moves to Options.
    xdotool mousemove --window "$win" 300 80 click 3
    sleep 0.5
    xdotool key s Escape Down Return
    /usr/bin/python3 "$here/accessibility.py" options
    xdotool key Escape
' _ "$work" "$(cd "$here" && pwd)"
