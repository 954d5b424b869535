#!/usr/bin/env bash
# The context on pause in the real window under Xvfb: One Word starts paused at the first word,
# with the sentence around it below the word in the dimmer colour; a real click reads on and the
# context goes; Space pauses again and it is back. Screenshots are kept with LEXIGLIDE_KEEP_SHOT.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
window=${LEXIGLIDE_BUILD_DIR:?}/tests/run_window
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 400); do printf 'The reader looks back at word%d and on. ' "$i"; done > "$work/text.txt"

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    window=$1 work=$2
    export QT_QPA_PLATFORM=xcb
    "$window" "$work" "$work/text.txt" mode=1 displayTime=400 2> /dev/null & pid=$!
    trap "kill $pid 2> /dev/null || true" EXIT
    win=""
    for _ in $(seq 200); do
        win=$(xdotool search --name "text.txt" 2> /dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.05
    done
    [ -n "$win" ] || { echo "no window"; exit 1; }
    sleep 1
    import -window "$win" "$work/paused.png"
    xdotool mousemove --window "$win" 100 50 click 1
    sleep 1
    import -window "$win" "$work/reading.png"
    xdotool key space
    sleep 1
    import -window "$win" "$work/paused-again.png"
' _ "$window" "$work"

# Pixels of text below the word (the window's own blue has no red; the word is in the middle):
# the context's lines.
below() {
    local w h
    read -r w h < <(identify -format "%w %h" "$1")
    convert "$1" -crop "${w}x$((h / 2 - 30))+0+$((h / 2 + 30))" +repage -depth 8 txt:- |
        awk -F"[(,)]" "NR > 1 && \$3 > 60 { n++ } END { print n + 0 }"
}
paused=$(below "$work/paused.png")
reading=$(below "$work/reading.png")
again=$(below "$work/paused-again.png")
echo "pixels of context: paused $paused, reading $reading, paused again $again"
keep_shots "$work/paused.png" "$work/reading.png" "$work/paused-again.png"
[ "$paused" -gt 200 ] || { echo "no context while paused"; exit 1; }
[ "$reading" -eq 0 ] || { echo "the context stays while reading"; exit 1; }
[ "$again" -gt 200 ] || { echo "no context after pausing again"; exit 1; }
