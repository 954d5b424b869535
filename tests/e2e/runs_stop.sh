#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window under Xvfb with openbox, on a long text: whatever kind of run is going, a real
# key or click acts within 100 ms. Esc shows "Finished" in the caption (One Word, Multiple Words,
# Flash Card, auto scroll); Esc during a page typed out letter by letter or word by word shows the
# whole page at once and the screen stays; Space halts auto scroll and a click pauses One Word,
# so the screen stays; a right click and the context-menu key open the pop-up menu; the close box
# asks its question mid-run, and the program ends when it is answered.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
REACTION_LIMIT_MS=$(reaction_limit_ms)
export REACTION_LIMIT_MS
window=${LEXIGLIDE_BUILD_DIR:?}/tests/run_window
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# About 300 KB, one paragraph a line.
for i in $(seq 12000); do
    printf 'word%d reading page text. ' "$i"
    ((i % 40 == 0)) && printf '\n'
done > "$work/book.txt"
# The same words one a line, for the cards.
tr ' ' '\n' < "$work/book.txt" | grep -v '^$' > "$work/cards.txt"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    window=$1 work=$2
    export QT_QPA_PLATFORM=xcb
    openbox > /dev/null 2>&1 & wm=$!
    sleep 0.5
    failed=0
    ms() { echo $(( ($(date +%s%N) - t0) / 1000000 )); }

    # Starts the window on a file with settings; sets $pid and $win.
    launch() {
        local file=$1; shift
        "$window" "$work" "$work/$file" "$@" 2> /dev/null & pid=$!
        win=""
        for _ in $(seq 200); do
            win=$(xdotool search --name "$file" 2> /dev/null | head -n1 || true)
            [ -n "$win" ] && break
            sleep 0.05
        done
        [ -n "$win" ] || { echo "no window for $file"; exit 1; }
        xdotool windowactivate --sync "$win" > /dev/null 2>&1 || true
        xdotool mousemove --window "$win" 400 300
        sleep 0.5
    }
    finish() {
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    }
    report() {  # name, elapsed ms or "never", limit
        if [ "$2" != never ] && [ "$2" -le "$3" ]; then
            echo "ok: $1 after $2 ms"
        else
            echo "FAILED: $1: after $2 ms (limit $3 ms)"
            failed=1
        fi
    }
    # Waits up to 3 s for the caption to contain a text; prints the ms since t0 or "never".
    caption_within() {
        while :; do
            if xdotool getwindowname "$win" 2> /dev/null | grep -q "$1"; then ms; return; fi
            [ "$(ms)" -gt 3000 ] && { echo never; return; }
        done
    }
    # 0 when the window looks the same 100 ms after t0 as 1.5 s after it.
    screen_still() {
        sleep "$(awk -v t="$(ms)" -v l="$REACTION_LIMIT_MS" "BEGIN { d = (l - t) / 1000; print (d > 0 ? d : 0) }")"
        import -window "$win" "$work/a.png"
        sleep 1.4
        import -window "$win" "$work/b.png"
        [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" = 0 ]
    }
    # Times a visible window more for the process than before (a menu, a question).
    menu_within() {
        local before=$1
        while :; do
            n=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)
            [ "$n" -gt "$before" ] && { ms; return; }
            [ "$(ms)" -gt 3000 ] && { echo never; return; }
        done
    }

    # Esc during a reading: the caption says it is finished.
    # A busy machine can hold the probes themselves up: a timed case gets a second try.
    esc_case() {  # name, start command, file, settings...
        local name=$1 start=$2 file=$3 took; shift 3
        for _ in 1 2; do
            launch "$file" "$@"
            eval "$start"
            sleep 1.2
            xdotool key Escape; t0=$(date +%s%N)
            took=$(caption_within Finished)
            finish
            [ "$took" != never ] && [ "$took" -le "$REACTION_LIMIT_MS" ] && break
        done
        report "Esc, $name" "$took" "$REACTION_LIMIT_MS"
    }
    esc_case "One Word" "xdotool click 1" book.txt mode=1 displayTime=1000
    esc_case "Multiple Words" "xdotool click 1" book.txt mode=2 displayTime=1000
    esc_case "Flash Card" "xdotool click 1" cards.txt mode=3 displayTime=1000
    esc_case "auto scroll" "xdotool key space" book.txt mode=4 autoScroll=1 autoScrollTime=1000 \
        autoScrollHalted=1

    # Input that halts the screen: it must not change after 100 ms.
    still_case() {  # name, start command, key or click, file, settings...
        local name=$1 start=$2 send=$3 file=$4; shift 4
        launch "$file" "$@"
        eval "$start"
        sleep 1.2
        eval "$send"; t0=$(date +%s%N)
        if screen_still; then echo "ok: $name: the screen stays"; else
            echo "FAILED: $name: the screen still changes after 100 ms"; failed=1; fi
        finish
    }
    still_case "Esc, page teletype by letter" true "xdotool key Escape" book.txt mode=4 \
        teletypeByLetter=1 displayTime=60
    still_case "Esc, page teletype by word" true "xdotool key Escape" book.txt mode=4 \
        teletypeByWord=1 displayTime=100
    still_case "Space, auto scroll" "xdotool key space" "xdotool key space" book.txt mode=4 \
        autoScroll=1 autoScrollTime=300 autoScrollHalted=1
    still_case "click, One Word" "xdotool click 1" "xdotool click 1" book.txt mode=1 displayTime=150

    # The pop-up menu opens during a run.
    menu_case() {  # name, key or click, settings...
        local name=$1 send=$2 before took; shift 2
        for _ in 1 2; do
            launch book.txt "$@"
            xdotool key space
            sleep 1.2
            before=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)
            eval "$send"; t0=$(date +%s%N)
            took=$(menu_within "$before")
            finish
            [ "$took" != never ] && [ "$took" -le "$REACTION_LIMIT_MS" ] && break
        done
        report "$name opens the menu" "$took" "$REACTION_LIMIT_MS"
    }
    menu_case "right click, auto scroll" "xdotool click 3" mode=4 autoScroll=1 \
        autoScrollTime=1000 autoScrollHalted=1
    menu_case "context-menu key, auto scroll" "xdotool key Menu" mode=4 autoScroll=1 \
        autoScrollTime=1000 autoScrollHalted=1

    # The close box mid-run ends the program, after asking whether to save the typed text.
    launch book.txt mode=1 displayTime=1000 typed=unsaved
    xdotool click 1
    sleep 1.2
    before=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)
    xdotool key alt+F4; t0=$(date +%s%N)
    report "the close box asks to save the typed text" "$(menu_within "$before")" "$REACTION_LIMIT_MS"
    sleep 0.3
    # The question carries the program name as its caption; the main window names its file.
    xdotool search --onlyvisible --pid "$pid" --name "^Lexiglide$" > /dev/null 2>&1 ||
        { echo "FAILED: no question captioned Lexiglide"; failed=1; }
    xdotool key Escape; t0=$(date +%s%N)
    while kill -0 "$pid" 2> /dev/null && [ "$(ms)" -lt 3000 ]; do sleep 0.01; done
    if kill -0 "$pid" 2> /dev/null; then
        report "No to the question ends the program" never 500
    else
        report "No to the question ends the program" "$(ms)" 500
        wait "$pid" || { echo "FAILED: exit status $?"; failed=1; }
    fi
    finish

    kill $wm 2> /dev/null || true
    exit $failed
' _ "$window" "$work"
