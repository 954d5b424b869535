#!/usr/bin/env bash
# The real program under Xvfb on a private session bus started here: it takes the player's name,
# and the calls of the media keys (dbus-send, as a desktop's keys and player tools make them)
# step it by sentences, read on, pause and stop it, as the keys on its own window do. What the
# window shows follows, and PlaybackStatus and Metadata say where it is. A second program on
# the same bus takes the name with ".instance" and its process id.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

{
    printf 'Alpha one two. Bravo three four. Charlie five six.'
    for i in $(seq 300); do printf ' word%d' "$i"; done
    printf '\n'
} > "$work/book.txt"
# Settings slot 1, read at start: One Word.
printf 'set mode 1\nanswer "One Word"\nmenu mnuSaveDefault\n' |
    "${LEXIGLIDE_BUILD_DIR:?}/lexiglide-cli" script --program-dir "$work" - > /dev/null 2>&1

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    work=$1
    export QT_QPA_PLATFORM=xcb
    dbus-daemon --session --fork --print-address=1 --print-pid=3 > "$work/bus" 3> "$work/bus.pid"
    trap "kill \$(cat $work/bus.pid) 2>/dev/null || true" EXIT
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    name=org.mpris.MediaPlayer2.lexiglide
    player=org.mpris.MediaPlayer2.Player
    call() { dbus-send --session --print-reply --dest="$1" /org/mpris/MediaPlayer2 "$player.$2" > /dev/null; }
    get() {
        dbus-send --session --print-reply --dest="$name" /org/mpris/MediaPlayer2 \
            org.freedesktop.DBus.Properties.Get string:$player string:"$1"
    }
    word() { get Metadata | grep -A1 "\"lexiglide:word\"" | grep -o "int64 [0-9]*" | cut -d" " -f2; }
    names() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.ListNames
    }
    shot() { import -window "$win" -depth 8 rgb:- | md5sum | cut -d" " -f1; }
    # Waits up to 5 s for a command to print a text.
    until_says() {
        local want=$1; shift
        for _ in $(seq 50); do
            "$@" 2>/dev/null | grep -q -- "$want" && return 0
            sleep 0.1
        done
        echo "FAILED: $* never said $want; it says: $("$@" 2>&1 | tr "\n" " ")"
        exit 1
    }

    "$work/lexiglide" "$work/book.txt" 2> "$work/errors" & pid=$!
    trap "kill $pid 2>/dev/null || true; kill \$(cat $work/bus.pid) 2>/dev/null || true" EXIT
    win=$(wait_window --visible "book.txt") || { echo "no window for book.txt"; exit 1; }
    until_says "\"$name\"" names
    until_says "\"Paused\"" get PlaybackStatus
    until_says "\"book.txt\"" get Metadata
    [ "$(word)" = 1 ] || { echo "FAILED: the first word is word $(word)"; exit 1; }
    sleep 0.5
    first=$(shot)

    call $name Next
    until_says "^4$" word
    sleep 0.5
    second=$(shot)
    [ "$second" != "$first" ] || { echo "FAILED: Next left the window as it was"; exit 1; }
    import -window "$win" "$work/bravo.png"
    keep_shots "$work/bravo.png"
    call $name Next
    until_says "^7$" word
    call $name Previous
    until_says "^4$" word
    sleep 0.5
    [ "$(shot)" = "$second" ] || { echo "FAILED: Previous did not show Bravo again"; exit 1; }
    echo "ok: Next, Next and Previous went to words 4, 7 and 4"

    call $name PlayPause
    until_says "\"Playing\"" get PlaybackStatus
    a=$(shot); sleep 1; b=$(shot)
    [ "$a" != "$b" ] || { echo "FAILED: the window did not change while playing"; exit 1; }
    call $name PlayPause
    until_says "\"Paused\"" get PlaybackStatus
    sleep 0.5
    a=$(shot); sleep 1; b=$(shot)
    [ "$a" = "$b" ] || { echo "FAILED: the window changed while paused"; exit 1; }
    (( $(word) > 4 )) || { echo "FAILED: paused at word $(word)"; exit 1; }
    echo "ok: PlayPause read on and paused at word $(word)"

    "$work/lexiglide" "$work/book.txt" 2> /dev/null & second_pid=$!
    until_says "\"$name.instance$second_pid\"" names
    kill $second_pid
    wait $second_pid 2> /dev/null || true
    echo "ok: the second program took $name.instance$second_pid"

    call $name Stop
    until_says "\"Stopped\"" get PlaybackStatus
    until_says Finished xdotool getwindowname "$win"
    echo "ok: Stop ended the text: $(xdotool getwindowname "$win")"
    # Nothing from the program itself (a desktop without a runtime folder draws a word from Qt).
    if grep -v "^QStandardPaths: XDG_RUNTIME_DIR" "$work/errors"; then
        echo "FAILED: the program said the lines above"; exit 1
    fi
' _ "$work"
