#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a newcomer meets first, in the real program under Xvfb with a window manager (openbox):
# the empty window shows a faint line on how to begin, in neither the text nor the background
# colour, which the first text takes away; the Fill Window dialog of Options is worked with the
# keyboard alone (digits choose, arrows step, Esc cancels, Enter is OK), each step seen as the
# inverted digit cell on a screenshot.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
printf 'Just a line.' > "$work/line.txt"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    work=$1
    export QT_QPA_PLATFORM=xcb HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
    openbox --sm-disable >/dev/null 2>&1 & wm=$!
    pid=
    trap "[ -n \"\$pid\" ] && kill \$pid 2>/dev/null; kill $wm 2>/dev/null || true" EXIT
    fail() { echo "$*"; [ -n "${LEXIGLIDE_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$LEXIGLIDE_KEEP_SHOT"; exit 1; }
    eventually() {
        for _ in $(seq 100); do
            "$@" && return 0
            sleep 0.1
        done
        return 1
    }
    window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
    has_window() { [ -n "$(window "$1")" ]; }
    # X, Y, WIDTH, HEIGHT of the drawing area of window $1.
    geometry() {
        eval "$(xwininfo -id "$1" | awk -F: "
            /Absolute upper-left X/ { print \"X=\" \$2 + 0 }
            /Absolute upper-left Y/ { print \"Y=\" \$2 + 0 }
            /^ *Width/ { print \"WIDTH=\" \$2 + 0 }
            /^ *Height/ { print \"HEIGHT=\" \$2 + 0 }")"
    }
    shot() { import -window root "$work/shot.png"; }
    # How many pixels of colour $1 (within $2) the screenshot has in the rectangle $3x$4+$5+$6.
    count() {
        convert "$work/shot.png" -crop "$3x$4+$5+$6" +repage -alpha off -fuzz "$2" \
            -fill magenta -opaque "$1" -fill black +opaque magenta -fill white -opaque magenta \
            -format "%[fx:int(mean*w*h+0.5)]" info:
    }

    wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    eventually wm_up || fail "the window manager did not start"
    "$work/lexiglide" 2>> "$work/stderr" & pid=$!
    eventually has_window "^Lexiglide$" || fail "no window captioned Lexiglide"
    win=$(window "^Lexiglide$")
    maximised() { geometry "$win"; (( WIDTH > 1000 )); }
    eventually maximised || fail "the window did not start maximised"
    sleep 0.5
    geometry "$win"
    main_x=$X main_y=$Y main_w=$WIDTH main_h=$HEIGHT

    # The hint: a band of faint pixels across the middle, none above or below it, and nothing in
    # the text colour anywhere.
    faint="rgb(86,156,192)"
    band() { count "$faint" 4% "$main_w" 60 "$main_x" $((main_y + main_h / 2 - 30)); }
    hint_shown() { shot; (( $(band) > 300 )); }
    eventually hint_shown || fail "no faint hint across the middle of the empty window: $(band)"
    cp "$work/shot.png" "$work/hint.png"
    above=$(count "$faint" 4% "$main_w" $((main_h / 2 - 40)) "$main_x" "$main_y")
    text=$(count "rgb(192,192,192)" 12% "$main_w" "$main_h" "$main_x" "$main_y")
    echo "hint: $(band) faint pixels across the middle, $above above it, $text in the text colour"
    (( above == 0 && text == 0 )) || fail "the hint is not one faint line"

    # Options (below Save Settings in the menu), then its Fill Window... button.
    xdotool mousemove --window "$win" 300 80 click 3
    sleep 0.5
    xdotool key s Escape Down Return
    eventually has_window "^Options" || fail "no Options dialog"
    sleep 0.5
    options=$(window "^Options")
    open_fill() {
        xdotool mousemove --window "$options" 285 427 click 1
        eventually has_window "^Adjust Fill Window Mode$" || fail "no Fill Window dialog"
        sleep 0.3
        fill=$(window "^Adjust Fill Window Mode$")
    }
    # The digit whose cell is drawn inverted (dark).
    chosen() {
        shot
        geometry "$fill"
        local k best=0 most=-1 n
        for k in $(seq 9); do
            n=$(count black 30% 16 16 $((X + 20 * (k - 1) + 2)) $((Y + 2)))
            if (( n > most )); then most=$n; best=$k; fi
        done
        echo "$best"
    }
    expect() { eventually test "$(chosen)" = "$1" || fail "$2: digit $(chosen) chosen, not $1"; }
    gone() { ! has_window "^Adjust Fill Window Mode$"; }

    open_fill
    expect 1 "at first"
    xdotool key 7
    expect 7 "after 7"
    cp "$work/shot.png" "$work/fill.png"
    xdotool key Right Right Left
    expect 8 "after Right Right Left"
    xdotool key Escape
    eventually gone || fail "Esc did not close the dialog"
    open_fill
    expect 1 "Esc kept the value"
    xdotool key 4 Return
    eventually gone || fail "Enter did not close the dialog"
    open_fill
    expect 4 "Enter took 4"
    xdotool key Escape
    eventually gone || fail "Esc did not close the dialog"
    xdotool key Escape
    eventually test -z "$(window "^Options")" || fail "Options did not close"

    # The first text: a line at the top, and the hint is gone from the middle.
    xclip -selection clipboard < "$work/line.txt"
    xdotool mousemove --window "$win" 300 300 key ctrl+v
    shown() { shot; (( $(count "rgb(192,192,192)" 12% "$main_w" 80 "$main_x" "$main_y") > 50 )); }
    eventually shown || fail "the clipboard text was not shown"
    (( $(band) == 0 )) || fail "the hint stayed after the first text: $(band)"
    kill "$pid"
    wait "$pid" || true
    pid=
' _ "$work"

if [ -n "${LEXIGLIDE_KEEP_SHOT:-}" ]; then
    cp "$work/hint.png" "${LEXIGLIDE_KEEP_SHOT%.png}-hint.png"
    cp "$work/fill.png" "${LEXIGLIDE_KEEP_SHOT%.png}-fill.png"
fi
if [ -s "$work/stderr" ]; then
    echo "stderr of the program:"
    cat "$work/stderr"
    exit 1
fi
