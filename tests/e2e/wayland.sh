#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program as a native Wayland client under a real compositor with no display:
# sway's headless output (wlroots, as many Wayland desktops use), keys typed through the virtual
# keyboard protocol (wtype), the clipboard set with wl-copy, pictures taken with grim and the
# windows read from the compositor's own tree (swaymsg). A text is put on the clipboard and
# loaded with Ctrl+V, a page is turned with Space, the pop-up menu and the Options dialog open
# and close, full screen comes and goes with F11, and Exit in the menu ends the program with
# status 0. Then a headless Weston, whose backend offers no seat (no keyboard, no clipboard):
# the program starts there as a Wayland client, maps its window with its caption and says
# nothing on stderr. wlroots compositors refuse to run as root, so root runs both as nobody.
set -euo pipefail
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cmake --install "$LEXIGLIDE_BUILD_DIR" --prefix "$work/prefix" >/dev/null
for i in $(seq 60); do printf 'Wayland page text, paragraph %d of the pasted story.\n\n' "$i"; done \
    >"$work/story.txt"
mkdir -p "$work/home" "$work/runtime"
chmod -R a+rX "$work"
chmod 700 "$work/runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$work/home" "$work/runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# The sanitizer's suppressions, where the other user can read them.
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
    suppressions=${LSAN_OPTIONS#*suppressions=}
    suppressions=${suppressions%%:*}
    cp "$suppressions" "$work/lsan.supp"
    chmod 644 "$work/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/"suppressions=$suppressions"/"suppressions=$work/lsan.supp"}
fi
printf 'output HEADLESS-1 resolution 1024x768\n' >"$work/sway.conf"
chmod 644 "$work/sway.conf"

# One clean environment for the compositor, the program and the tools, as a session gives it:
# session_command fills `command` with the words that run "$@" there (the same process, so that
# $! of a background run is the program itself).
session_command() {
    command=("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home"
        XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/home/.local/share"
        XDG_CONFIG_HOME="$work/home/.config")
    # A sanitizer build keeps the options it runs with (leak suppressions among them). Only the
    # slow unwinder follows a leak through the GL driver Wayland loads to the library that
    # suppresses it; this test measures no times, so it can afford it.
    [ -n "${ASAN_OPTIONS:-}" ] && command+=("ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0")
    [ -n "${LSAN_OPTIONS:-}" ] && command+=("LSAN_OPTIONS=$LSAN_OPTIONS")
    [ -n "${UBSAN_OPTIONS:-}" ] && command+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
    [ -n "${display:-}" ] && command+=(WAYLAND_DISPLAY="$display")
    [ -n "${swaysock:-}" ] && command+=(SWAYSOCK="$swaysock")
    command+=("$@")
}
session() {
    session_command "$@"
    "${command[@]}"
}
fail() { echo "wayland: $*"; [ -f "$work/app.err" ] && cat "$work/app.err"; exit 1; }
eventually() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }

session_command env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf"
"${command[@]}" >"$work/sway.log" 2>&1 &
compositor=$!
trap 'kill $compositor 2>/dev/null || true; kill $app 2>/dev/null || true; rm -rf "$work"' EXIT
app=
socket_ready() { ls "$work/runtime"/wayland-* >/dev/null 2>&1 && ls "$work/runtime"/sway-ipc.* >/dev/null 2>&1; }
eventually socket_ready || { cat "$work/sway.log"; fail "sway did not start"; }
display=$(basename "$(ls "$work/runtime"/wayland-* | grep -v lock | head -n1)")
swaysock=$(ls "$work/runtime"/sway-ipc.* | head -n1)

# The program's windows as the compositor knows them: "NAME<TAB>FULLSCREEN<TAB>FOCUSED" each.
windows() {
    session swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") is not None or node.get("shell") == "xdg_shell":
        print("%s\t%s\t%s" % (node.get("name"), node.get("fullscreen_mode"), node.get("focused")))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
has_window() { windows | cut -f1 | grep -q -- "$1"; }
# Keys go to the focused window: each step waits until the window it types into has the focus.
focused() { windows | grep -- "^$1" | cut -f3 | grep -qx True; }
fullscreen_is() { windows | grep -- "^Lexiglide" | cut -f2 | grep -qx "$1"; }
shot() { session grim "$work/home/$1.png"; }
# Below the title bar, where the page is drawn and the pop-up menu opens.
same_picture() {
    [ "$(compare -metric AE "$work/home/$1.png[1024x700+0+30]" "$work/home/$2.png[1024x700+0+30]" \
        null: 2>&1 || true)" = 0 ]
}
# Each wtype is a new virtual keyboard with its own key map: the program gets the map first.
# The compositor ends a pop-up menu's grab when the keyboard that opened it goes, so a menu is
# opened and worked by one wtype.
key() { session wtype -s 300 "$@"; sleep 0.2; }

session_command env QT_QPA_PLATFORM=wayland "$work/prefix/bin/lexiglide"
"${command[@]}" 2>"$work/app.err" &
app=$!
eventually focused Lexiglide || fail "no focused main window: $(windows)"

session wl-copy <"$work/story.txt" >/dev/null 2>&1
clipboard_owned() { session wl-paste --list-types 2>/dev/null | grep -q text/plain; }
eventually clipboard_owned || fail "wl-copy did not take the clipboard"
# A new virtual keyboard brings its own key map, which the program may get just after the first
# keys: a first Ctrl+V can be lost, and a second one reads the same clipboard again.
paste_loaded() {
    key -M ctrl v -m ctrl
    for _ in $(seq 10); do has_window "Clipboard" && return 0; sleep 0.1; done
    return 1
}
paste_loaded || paste_loaded || paste_loaded || fail "Ctrl+V did not load the clipboard: $(windows)"
sleep 0.5
shot page1
grep -q . <(convert "$work/home/page1.png" -fuzz 12% -fill white -opaque "rgb(192,192,192)" \
    -fill black +opaque white -format "%[fx:mean>0.005]" info: | grep 1) ||
    fail "no text on the first page"
key -k space
sleep 0.5
shot page2
same_picture page1 page2 && fail "Space did not turn the page"

# The pop-up menu (the slash key) is drawn over the page; Escape takes it away.
session wtype -s 300 -k slash -s 1000 -k Escape -s 300 &
typing=$!
sleep 1
shot menu
wait $typing
sleep 0.3
shot closed
same_picture page2 menu && fail "the pop-up menu did not open"
same_picture page2 closed || fail "the pop-up menu did not close"

# Options: Save Settings opens a submenu; Escape leaves it on its item, Down moves to Options.
key -k slash -s 300 -k s -s 200 -k Escape -s 200 -k Down -s 200 -k Return -s 300
eventually focused Options || fail "no Options dialog: $(windows)"
key -k Escape
gone() { ! has_window "^Options"; }
eventually gone || fail "Options did not close"
eventually focused Lexiglide || fail "the main window did not get the focus back: $(windows)"

key -k F11
eventually fullscreen_is 1 || fail "F11 did not make the window full screen: $(windows)"
key -k F11
eventually fullscreen_is 0 || fail "F11 did not leave full screen: $(windows)"

key -k slash -s 300 -k x -s 300
status=0
for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "Exit did not end the program"
wait $app || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
app=
kill $compositor
wait $compositor 2>/dev/null || true
# wl-copy serves the clipboard until its compositor goes.
for _ in $(seq 50); do pgrep -u "$(id -u nobody)" -x wl-copy >/dev/null || break; sleep 0.1; done

# Headless Weston: no seat, so no input; the window maps with its caption all the same.
display=weston-lexiglide
session_command weston --backend=headless-backend.so --socket="$display" --idle-time=0
"${command[@]}" >"$work/weston.log" 2>&1 &
compositor=$!
weston_ready() { [ -S "$work/runtime/$display" ]; }
eventually weston_ready || { cat "$work/weston.log"; fail "weston did not start"; }
session_command env QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$work/prefix/bin/lexiglide" "$work/story.txt"
"${command[@]}" 2>"$work/weston-app.log" &
app=$!
mapped() {
    grep -q 'xdg_toplevel@[0-9]*.set_title("Lexiglide... .*story.txt")' "$work/weston-app.log" &&
        grep -q 'xdg_surface@[0-9]*.ack_configure' "$work/weston-app.log" &&
        grep -q 'wl_surface@[0-9]*.commit()' "$work/weston-app.log"
}
eventually mapped || fail "the window did not map under weston"
kill -0 $app 2>/dev/null || fail "the program ended under weston"
kill $app
wait $app 2>/dev/null || true
app=
# Only the protocol trace and nothing else: any other line is a complaint of the program or Qt.
grep -v '^\[[0-9 .]*\] ' "$work/weston-app.log" | grep -v '^ *->' >"$work/weston-app.err" || true
kill $compositor
wait $compositor 2>/dev/null || true
[ -s "$work/weston-app.err" ] && { cat "$work/weston-app.err"; fail "the program complained under weston"; }
# Qt notes a keyboard leave for a surface that no longer has the focus when a virtual keyboard
# goes; it is the compositor's doing and harmless.
grep -v "wl_keyboard.leave event" "$work/app.err" >"$work/app.other" || true
[ -s "$work/app.other" ] && fail "the program wrote to stderr under sway"
echo "wayland: sway and weston runs passed"
