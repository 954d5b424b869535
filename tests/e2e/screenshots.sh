#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The pictures of the software-centre entry, made from the real window under Xvfb with a window
# manager: the main window, maximised to 1000×700, reading the welcome text page by page, and the Options
# dialog opened from the pop-up menu over it. Each picture must show text; with
# LEXIGLIDE_SCREENSHOTS=DIR they are also written there (`./dev screenshots` renews the ones in
# data/screenshots).
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"
cp "$LEXIGLIDE_SOURCE_DIR/data/welcome.txt" "$work/welcome.txt"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

xvfb -s "-screen 0 1000x720x24" bash -c '
    set -euo pipefail
    work=$1
    export QT_QPA_PLATFORM=xcb HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
    openbox --sm-disable >/dev/null 2>&1 & wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    "$work/lexiglide" "$work/welcome.txt" 2>"$work/stderr" & pid=$!
    trap "kill $pid $wm 2>/dev/null || true" EXIT
    eventually() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
    window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
    has_window() { [ -n "$(window "$1")" ]; }
    main_window() { xdotool search --all --pid "$pid" --name "^Lexiglide" 2>/dev/null | head -n1; }
    has_main() { [ -n "$(main_window)" ]; }
    eventually has_main || { echo "no main window"; cat "$work/stderr"; exit 1; }
    win=$(main_window)
    # Maximised by the window manager on a screen one title bar taller than the picture.
    sleep 1
    # Home lays the first page out again for the maximised window.
    xdotool mousemove --window "$win" 300 80 key Home
    sleep 1
    eval "$(xwininfo -id "$win" | awk -F: "
        /Absolute upper-left X/ { print \"X=\" \$2 + 0 }
        /Absolute upper-left Y/ { print \"Y=\" \$2 + 0 }")"
    import -window root -crop "1000x700+${X}+${Y}" +repage "$work/reading-page.png"
    # Options: Save Settings opens a submenu; Escape leaves it on its item, Down moves to Options.
    xdotool mousemove --window "$win" 300 80 click 3
    sleep 0.5
    xdotool key s Escape Down Return
    eventually has_window "^Options" || { echo "no Options dialog"; exit 1; }
    sleep 1
    import -window root -crop "1000x700+${X}+${Y}" +repage "$work/options.png"
    xdotool key Escape
' _ "$work"

# Text-coloured pixels on the page (light grey on the window's blue), and on the dialog the
# dark text of its controls.
page=$(convert "$work/reading-page.png" -fuzz 12% -fill white -opaque "rgb(192,192,192)" \
    -fill black +opaque white -format "%[fx:mean]" info:)
dialog=$(convert "$work/options.png" -fuzz 20% -fill white -opaque black \
    -fill black +opaque white -format "%[fx:mean]" info:)
echo "text on the page: $page; dark text in the dialog: $dialog"
awk -v m="$page" 'BEGIN { exit !(m > 0.01) }' || { echo "the page shows no text"; exit 1; }
awk -v m="$dialog" 'BEGIN { exit !(m > 0.002) }' || { echo "the dialog shows no text"; exit 1; }
if [ -n "${LEXIGLIDE_SCREENSHOTS:-}" ]; then
    mkdir -p "$LEXIGLIDE_SCREENSHOTS"
    cp "$work/reading-page.png" "$work/options.png" "$LEXIGLIDE_SCREENSHOTS/"
fi
