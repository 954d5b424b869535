#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window under Xvfb with openbox: the waits that are no timed presentation answer a real
# key or the close box within 100 ms too. Esc while following a voice that is not heard; Esc in
# the Find dialog during "Load all matches"; Esc and the close box while pages are prepared for
# printing (the job is discarded); Esc during a download from a server that trickles its bytes;
# Esc during a decryption whose gpg hangs on a stopped agent; Esc and the close box while gunzip
# unpacks a large file; the close box in Type Your Own asks whether to save the typed text.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
REACTION_LIMIT_MS=$(reaction_limit_ms)
export REACTION_LIMIT_MS
window=${LEXIGLIDE_BUILD_DIR:?}/tests/run_window
if [ -z "${WAITS_STOP_DISPLAY:-}" ]; then
    WAITS_STOP_DISPLAY=1 xvfb -s "-screen 0 1024x768x24" bash "$0" "$@"
    exit
fi
work=$(mktemp -d)
server="" agent=""
cleanup() {
    [ -n "$agent" ] && kill -CONT "$agent" 2> /dev/null && kill "$agent" 2> /dev/null
    [ -n "$server" ] && kill "$server" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb HOME=$work/home GNUPGHOME=$work/gnupg
mkdir -p "$HOME/Documents" "$GNUPGHOME"
chmod 700 "$GNUPGHOME"

# About 300 KB, one paragraph a line.
for i in $(seq 12000); do
    printf 'word%d reading page text. ' "$i"
    ((i % 40 == 0)) && printf '\n'
done > "$work/book.txt"
# Some 3 MB for printing: hundreds of pages, prepared over seconds.
for _ in $(seq 10); do cat "$work/book.txt"; done > "$work/long.txt"
# Words on which the search pattern below backtracks at length before it fails.
python3 -c "print(' '.join('b' + 'a' * 30 + str(i) for i in range(3000)))" > "$work/slow.txt"
# 100 MB unpacked: gunzip runs for a good part of a second, long enough to be caught and held.
head -c 100M < <(yes 'word reading page text. and more words here') | gzip -1 > "$work/big.txt.gz"
# A message to a key of its own: decrypting it takes the agent, which holds the secret key.
gpg --batch --quiet --pinentry-mode loopback --passphrase "key pass" \
    --quick-gen-key "Reader <reader@example.org>" future-default default never
echo "a secret note" | gpg --batch --quiet --trust-model always -r reader@example.org --encrypt \
    --output "$work/note.pgp"
# Runs with the voice on follow it.
printf '[General]\nfollowVoice=true\n' > "$work/Lexiglide-extras.ini"

openbox > /dev/null 2>&1 & wm=$!
sleep 0.5
failed=0
fail() { echo "FAILED: $1"; failed=1; }
ms() { echo $(( ($(date +%s%N) - t0) / 1000000 )); }

# Starts the window on a file with settings; sets $pid and $win (the main window).
launch() {
    local file=$1; shift
    "$window" "$work" "$work/$file" "$@" 2> /dev/null & pid=$!
    win=""
    for _ in $(seq 200); do
        win=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Lexiglide" 2> /dev/null |
            head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.05
    done
    [ -n "$win" ] || { echo "no window for $file"; exit 1; }
    xdotool windowactivate --sync "$win" > /dev/null 2>&1 || true
    xdotool mousemove --window "$win" 400 300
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
fine() { [ "$1" != never ] && [ "$1" -le "$REACTION_LIMIT_MS" ]; }
# Waits up to 3 s (from t0) for the caption to match (or, with -v, no longer match) a pattern;
# prints the ms since t0 or "never".
caption_within() {
    local invert=""
    [ "$1" = -v ] && { invert=-v; shift; }
    while :; do
        if xdotool getwindowname "$win" 2> /dev/null | grep -q $invert -- "$1"; then ms; return; fi
        [ "$(ms)" -gt 3000 ] && { echo never; return; }
    done
}
# Waits for the caption to match, up to 10 s; false when it never does.
await_caption() {
    for _ in $(seq 1000); do
        xdotool getwindowname "$win" 2> /dev/null | grep -q -- "$1" && return 0
        sleep 0.01
    done
    return 1
}
# Times a visible window more for the process than $1 (a menu, a question).
window_within() {
    while :; do
        n=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)
        [ "$n" -gt "$1" ] && { ms; return; }
        [ "$(ms)" -gt 3000 ] && { echo never; return; }
    done
}
visible() { xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l; }
# The child process of the program with this name, if any.
child() {
    local c
    for c in $(cat /proc/"$pid"/task/*/children 2> /dev/null); do
        [ "$(cat /proc/"$c"/comm 2> /dev/null)" = "$1" ] && echo "$c"
    done
    return 0
}
# Times the program's end; prints the ms since t0 or "never".
end_within() {
    while kill -0 "$pid" 2> /dev/null; do
        [ "$(ms)" -gt 3000 ] && { echo never; return; }
        sleep 0.005
    done
    ms
}

# Following the voice: the machine has no audio device, so the run goes by the timer.
for _ in 1 2; do
    launch book.txt mode=1 displayTime=1000 useTextToSpeech=1
    sleep 0.5
    xdotool click 1
    await_caption "voice not heard" || fail "the caption never says the voice is not heard"
    sleep 0.5
    xdotool key Escape; t0=$(date +%s%N)
    took=$(caption_within Finished)
    finish
    fine "$took" && break
done
report "Esc, following the voice" "$took" "$REACTION_LIMIT_MS"

# A search that collects every match: Esc in the Find dialog ends it, and Search is offered again.
for _ in 1 2; do
    launch slow.txt mode=1 displayTime=1000
    sleep 0.5
    xdotool key q
    find=""
    for _ in $(seq 100); do
        find=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Find" 2> /dev/null |
            head -n1 || true)
        [ -n "$find" ] && break
        sleep 0.05
    done
    [ -n "$find" ] || { fail "Q opened no Find dialog"; finish; break; }
    sleep 0.3
    # "Load all matches", then back into the search box.
    xdotool mousemove --window "$find" 18 74 click 1
    xdotool mousemove --window "$find" 250 21 click 1
    xdotool type '*a*a*a*a*a*a*b'
    xdotool key Return
    sleep 1
    # The Search button, greyed while the search runs.
    import -window "$find" -crop 120x40+478+4 "$work/busy.png"
    xdotool key Escape; t0=$(date +%s%N)
    took=never
    while [ "$(ms)" -le 3000 ]; do
        import -window "$find" -crop 120x40+478+4 "$work/now.png"
        if [ "$(compare -metric AE "$work/now.png" "$work/busy.png" null: 2>&1 || true)" != 0 ]
        then
            took=$(ms)
            break
        fi
    done
    finish
    fine "$took" && break
done
report "Esc, Load all matches" "$took" "$REACTION_LIMIT_MS"

# Print with no printer: the print dialog, Enter for a PDF file, then the pages are prepared.
# Esc or the close box then discards the job: no file is written.
print_case() {  # name, key
    local took
    for _ in 1 2; do
        rm -f "$HOME"/Documents/*.pdf
        launch long.txt mode=4
        sleep 0.5
        before=$(visible)
        xdotool click 3; t0=$(date +%s%N)
        [ "$(window_within "$before")" != never ] || fail "no menu"
        # "Print..." is the item above Save Settings.
        xdotool key s Escape Up Return
        sleep 0.5
        dialog=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Print" | head -n1 || true)
        [ -n "$dialog" ] || { fail "$1: no print dialog"; finish; return; }
        xdotool key Return
        await_caption "Preparing to Print" || fail "$1: nothing prepared"
        sleep 1
        [ "$(visible)" = 1 ] || fail "$1: the pages were prepared at once"
        xdotool key "$2"; t0=$(date +%s%N)
        if [ "$2" = Escape ]; then took=$(caption_within -v "Preparing to Print")
        else took=$(end_within); fi
        sleep 0.5
        finish
        fine "$took" && break
    done
    report "$1" "$took" "$REACTION_LIMIT_MS"
    if ls "$HOME"/Documents/*.pdf > /dev/null 2>&1; then
        fail "$1: the job was printed"
    fi
}
print_case "Esc while pages are prepared for printing" Escape
print_case "the close box while pages are prepared for printing" alt+F4

# A download from a server on this machine that sends a byte every 50 ms.
python3 -c '
import http.server, sys, time
class Trickle(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", "100000")
        self.end_headers()
        try:
            for _ in range(100000):
                self.wfile.write(b"w")
                self.wfile.flush()
                time.sleep(0.05)
        except OSError:
            pass
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Trickle)
print(server.server_address[1], flush=True)
server.serve_forever()
' > "$work/port" & server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
for _ in 1 2; do
    launch book.txt mode=1
    sleep 0.3
    # "Open URL...": the address typed into its window.
    xdotool click 3
    sleep 0.3
    xdotool key u
    sleep 0.5
    xdotool type "http://127.0.0.1:$(cat "$work/port")/page.html"
    xdotool key Return
    await_caption "bytes received" || fail "no download"
    sleep 0.3
    xdotool key Escape; t0=$(date +%s%N)
    took=$(caption_within -v "bytes received")
    finish
    fine "$took" && break
done
report "Esc, a download" "$took" "$REACTION_LIMIT_MS"

# A decryption whose gpg waits on an agent that has stopped answering.
agent=$(gpg-connect-agent "getinfo pid" /bye | sed -n 's/^D //p')
kill -STOP "$agent"
for _ in 1 2; do
    launch note.pgp mode=1
    t0=$(date +%s%N)
    [ "$(window_within 1)" != never ] || fail "no pass-phrase window"
    ask=$(xdotool search --onlyvisible --pid "$pid" | grep -v "^$win\$" | head -n1)
    xdotool windowactivate --sync "$ask" > /dev/null 2>&1 || true
    sleep 0.3
    xdotool type "key pass"
    xdotool key Return
    sleep 0.5
    [ -n "$(child gpg)" ] || fail "gpg does not wait"
    xdotool getwindowname "$win" | grep -q note.pgp && fail "the file opened already"
    xdotool key Escape; t0=$(date +%s%N)
    took=$(caption_within note.pgp)
    finish
    fine "$took" && break
done
report "Esc, a gpg that hangs" "$took" "$REACTION_LIMIT_MS"

# gunzip held (stopped) while it unpacks: Esc gives up the file, the close box ends the program.
for send in Escape alt+F4; do
    for _ in 1 2; do
        launch big.txt.gz mode=1
        unpacker=""
        for _ in $(seq 500); do
            unpacker=$(child gzip)
            [ -n "$unpacker" ] && break
            sleep 0.005
        done
        [ -n "$unpacker" ] || { echo "gunzip ended before it was caught"; finish; continue; }
        kill -STOP "$unpacker"
        await_caption "Loading File" || fail "the caption does not say the file is loading"
        sleep 0.5
        xdotool key "$send"; t0=$(date +%s%N)
        if [ "$send" = Escape ]; then
            took=$(caption_within -v "Loading File")
            sleep 0.1
            [ -d /proc/"$unpacker" ] && fail "gunzip goes on after Esc"
        else
            took=$(end_within)
        fi
        finish
        fine "$took" && break
    done
    report "$send while gunzip unpacks" "$took" "$REACTION_LIMIT_MS"
done

# Type Your Own: the close box asks whether to save what was typed, and No ends the program.
launch book.txt mode=5 typingActive=true fillWindowStep=1
sleep 0.5
xdotool type --delay 20 "typed words"
sleep 0.3
before=$(visible)
xdotool key alt+F4; t0=$(date +%s%N)
report "the close box in Type Your Own asks to save" "$(window_within "$before")" "$REACTION_LIMIT_MS"
sleep 0.3
xdotool search --all --onlyvisible --pid "$pid" --name "^Lexiglide$" > /dev/null 2>&1 ||
    fail "no question captioned Lexiglide"
xdotool key Escape; t0=$(date +%s%N)
report "No to the question ends the program" "$(end_within)" 500
finish

kill "$wm" 2> /dev/null || true
exit $failed
