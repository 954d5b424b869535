#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A newcomer's first ten minutes with the installed program under Xvfb and a window manager
# (openbox), as on a desktop: no settings file yet, the pop-up menu, a pasted text read page by
# page, faster and larger with the keys, One Word chosen in Options, the settings saved in slot 2
# under a name, quit; then a second start that loads slot 2 and opens a member of a zip archive
# through the file dialog. Each step is checked on a screenshot: text-coloured pixels where the
# text belongs. The program's files must land in the user's data folder, never beside the
# installed program, and nothing may reach stderr.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$LEXIGLIDE_BUILD_DIR" --prefix "$work/prefix" > /dev/null
# A fresh user: own home, data and runtime folders, as a desktop session gives them.
mkdir -p "$work/home" "$work/runtime" "$work/texts"
chmod 700 "$work/runtime"
# Short paragraphs, more than a page of them: on the page each is one row of text with a blank
# row after it, so the rows show the size of the letters. Every word reaches as high and as low
# as any other, so one word shows the size of the letters as well.
for _ in $(seq 40); do printf 'Reading reading reading reading reading.\n\n'; done > "$work/paragraph.txt"
# Longer than a page, so that it waits on its first page under its own caption.
for i in $(seq 40); do printf 'Part %d of the story from the archive.\n\n' "$i"; done > "$work/texts/story.txt"
printf 'Another story.' > "$work/texts/other.txt"
(cd "$work/texts" && zip -q stories.zip story.txt other.txt)

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    work=$1
    export QT_QPA_PLATFORM=xcb HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
    export XDG_CACHE_HOME=$work/home/.cache
    app=$work/prefix/bin/lexiglide
    userdir=$XDG_DATA_HOME/Lexiglide
    # The words are measured alone: the context a pause shows below them is turned off.
    mkdir -p "$userdir"
    printf "[General]\npauseContext=false\n" > "$userdir/Lexiglide-extras.ini"
    openbox --sm-disable >/dev/null 2>&1 & wm=$!
    pid=
    trap "[ -n \"\$pid\" ] && kill \$pid 2>/dev/null; kill $wm 2>/dev/null || true" EXIT

    fail() { echo "$*"; exit 1; }
    # Runs a check up to 100 times, a tenth of a second apart, until it holds.
    eventually() {
        for _ in $(seq 100); do
            "$@" && return 0
            sleep 0.1
        done
        return 1
    }
    window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
    has_window() { [ -n "$(window "$1")" ]; }
    caption_is() { [[ "$(xdotool getwindowname "$win" 2>/dev/null)" == $1 ]]; }
    # X, Y, WIDTH, HEIGHT: where the drawing area of the main window is on the screen.
    geometry() {
        eval "$(xwininfo -id "$win" | awk -F: "
            /Absolute upper-left X/ { print \"X=\" \$2 + 0 }
            /Absolute upper-left Y/ { print \"Y=\" \$2 + 0 }
            /^ *Width/ { print \"WIDTH=\" \$2 + 0 }
            /^ *Height/ { print \"HEIGHT=\" \$2 + 0 }")"
    }
    # The main window as the screen shows it, menus and dialogs over it included.
    shot() {
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"
    }
    # Pixels of one colour white, all others black (magenta marks them on the way).
    mask() {
        convert "$work/shot.png" "${@:3}" -alpha off -fuzz "$2" -fill magenta -opaque "$1" \
            -fill black +opaque magenta -fill white -opaque magenta "$work/mask.png"
    }
    # The share (0 to 1) of pixels of the background colour in a rectangle of the screenshot.
    background() {
        mask "rgb(0,128,192)" 3% -crop "$3x$4+$1+$2" +repage
        convert "$work/mask.png" -format "%[fx:mean]" info:
    }
    # The text-coloured pixels of the screenshot: "rows tallest x0 y0 x1 y1", the rows of text,
    # the height of the tallest in pixels, and the box around them all.
    text() {
        mask "rgb(192,192,192)" 12%
        local rows tallest w h x y
        # Each pixel row averaged to one pixel, deep enough that a single text pixel counts.
        read -r rows tallest < <(convert "$work/mask.png" -scale "1x${HEIGHT}!" -depth 16 \
            -colorspace gray txt:- |
            awk -F"[(,]" "NR > 1 { print (\$3 == 0 ? 0 : 1) }" |
            awk "BEGIN { n = 0; p = 0; run = 0; top = 0 }
                 { if (\$1 == 1) { if (p == 0) n++; run++; if (run > top) top = run } else run = 0
                   p = \$1 }
                 END { print n, top }")
        if [ "$rows" -eq 0 ]; then
            echo "0 0 0 0 0 0"
            return
        fi
        read -r w h x y <<< "$(convert "$work/mask.png" -trim -format "%w %h %X %Y" info: | tr -d +)"
        echo "$rows $tallest $x $y $((x + w - 1)) $((y + h - 1))"
    }
    # The pop-up menu covers the blue just below and right of the click with its own colours.
    # Opened near the top, the menu has room to open downwards.
    menu_open() { shot; awk -v m="$(background 310 90 80 40)" "BEGIN { exit !(m < 0.1) }"; }
    open_menu() {
        for _ in $(seq 5); do
            xdotool mousemove --window "$win" 300 80 click 3
            eventually menu_open && return 0
            xdotool key Escape
        done
        fail "the pop-up menu did not open"
    }
    start() {
        "$app" 2>> "$work/stderr" & pid=$!
        eventually has_window "^Lexiglide$" || fail "no window captioned Lexiglide"
        win=$(window "^Lexiglide$")
        # Maximised at start: the window manager gives it the width of the screen.
        maximised() { geometry; (( WIDTH > 1000 )); }
        eventually maximised || fail "the window did not start maximised (${WIDTH}x${HEIGHT})"
        sleep 0.5
        geometry
    }
    quit() {
        open_menu
        xdotool key x
        local status=0
        wait "$pid" || status=$?
        pid=
        [ "$status" -eq 0 ] || fail "Exit ended the program with status $status"
    }
    # A page of at least $2 rows of text from the top left corner down past the middle of the
    # window, on a fresh screenshot (the page may still be on its way to the screen).
    page_drawn() {
        shot
        read -r rows tallest x0 y0 x1 y1 <<< "$(text)"
        (( rows >= $1 && x0 < 20 && y0 < 30 && y1 > HEIGHT / 2 ))
    }
    # One word alone, centred in the window (One Word mode).
    word_drawn() {
        shot
        read -r rows tallest x0 y0 x1 y1 <<< "$(text)"
        (( rows == 1 && (x0 + x1) / 2 > WIDTH / 2 - 10 && (x0 + x1) / 2 < WIDTH / 2 + 10 &&
           (y0 + y1) / 2 > HEIGHT / 2 - HEIGHT / 8 && (y0 + y1) / 2 < HEIGHT / 2 + HEIGHT / 8 ))
    }
    check_word() {
        local rows tallest x0 y0 x1 y1
        eventually word_drawn ||
            fail "$1: not one word in the middle: $rows rows in ($x0,$y0)-($x1,$y1)"
        echo "$1: one word, $tallest pixels tall, in ($x0,$y0)-($x1,$y1)"
        word_tallest=$tallest
    }
    check_page() {
        local rows tallest x0 y0 x1 y1
        eventually page_drawn "$2" ||
            fail "$1: not a page of $2 rows from the top left: $rows rows in ($x0,$y0)-($x1,$y1)"
        echo "$1: $rows rows of text, the tallest $tallest pixels, in ($x0,$y0)-($x1,$y1)"
        page_rows=$rows
        page_tallest=$tallest
    }

    wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    eventually wm_up || fail "the window manager did not start"

    # First start: no settings file anywhere, an empty window in the program colours.
    start
    [ ! -e "$userdir/Lexiglide.ini" ] || fail "a settings file before the first start"
    empty_blue() {
        shot
        read -r rows _ <<< "$(text)"
        [ "$rows" -eq 0 ] && awk -v m="$(background 0 0 "$WIDTH" "$HEIGHT")" "BEGIN { exit !(m > 0.99) }"
    }
    eventually empty_blue || fail "not an empty window in the program blue"

    # The pop-up menu, then Load Clipboard Text: the text fills the first page.
    xclip -selection clipboard < "$work/paragraph.txt"
    open_menu
    xdotool key c
    eventually caption_is "Lexiglide... Clipboard Text" || fail "the clipboard text was not loaded"
    check_page "pasted text" 8
    first_rows=$page_rows
    first_tallest=$page_tallest

    # Faster with keypad +, larger letters with the period key: fewer rows fill the page.
    xdotool key KP_Add KP_Add KP_Add
    xdotool key period period
    larger() { shot; read -r rows _ <<< "$(text)"; (( rows > 0 && rows < first_rows )); }
    eventually larger || fail "the period key did not make the letters larger"
    check_page "larger letters" 5
    (( page_tallest > first_tallest )) || fail "the rows of text are not taller"

    # Options (below Save Settings in the menu): One Word; the text again, a word at a time.
    open_menu
    xdotool key s Escape Down Return
    eventually has_window "^Options...$" || fail "no Options dialog"
    sleep 0.5
    options=$(window "^Options...$")
    # The "One Word" button of the Modes group.
    xdotool mousemove --window "$options" 285 49 click 1
    sleep 0.3
    xdotool key Return
    gone() { ! has_window "^Options...$"; }
    eventually gone || fail "Options did not close"
    xdotool key ctrl+v
    check_word "One Word"
    xdotool key space
    check_word "paused"
    larger_word=$word_tallest

    # Save Settings > Two...: the naming dialog, then the file in the user folder.
    open_menu
    xdotool key s Down Return
    eventually has_window "^Save Current Settings$" || fail "no dialog to name slot 2"
    sleep 0.3
    xdotool type --delay 20 "Evening"
    xdotool key Return
    eventually test -s "$userdir/Lexiglide.ini" || fail "no settings file in $userdir"
    [ -z "$(ls -A "$work/prefix/bin" | grep -v "^lexiglide")" ] || fail "files beside the installed program"
    slot2=$(sed -n 2p "$userdir/Lexiglide.ini" | tr -d "\r")
    IFS=, read -r -a items <<< "$slot2"
    echo "slot 2: displayTime ${items[2]}, mode ${items[3]}, fontSize ${items[4]}, name ${items[15]}"
    [ "${items[15]}" = "\"Evening\"" ] || fail "slot 2 is not named Evening"
    (( ${items[2]//\"/} < 200 )) || fail "slot 2 does not keep the faster pace"
    [ "${items[3]}" = "\"1\"" ] || fail "slot 2 does not keep One Word"
    [ "${items[4]}" = "\"36\"" ] || fail "slot 2 does not keep the larger letters"
    quit

    # Second start: slot 2 by the menu, then the text again, a word at a time in larger letters.
    start
    open_menu
    xdotool key g Down Return
    sleep 0.5
    xdotool key ctrl+v
    eventually caption_is "Lexiglide... Clipboard Text" || fail "the clipboard text was not loaded again"
    check_word "slot 2 loaded"
    xdotool key space
    (( word_tallest >= larger_word - 1 && word_tallest <= larger_word + 1 )) ||
        fail "slot 2 did not bring back the larger letters"

    # Load a File...: the archive through the file dialog, its member through the member list.
    open_menu
    xdotool key e
    eventually has_window "^Open$" || fail "no file dialog"
    sleep 0.5
    xdotool type --delay 10 "$work/texts/stories.zip"
    xdotool key Return
    eventually has_window "^Unzip$" || fail "no member list"
    sleep 0.5
    unzip=$(window "^Unzip$")
    # The first row of the list is story.txt.
    xdotool mousemove --window "$unzip" 40 26 click 1
    sleep 0.3
    xdotool key Return
    eventually caption_is "Lexiglide... $work/texts/stories.zip>>story.txt" ||
        fail "the member was not opened: $(xdotool getwindowname "$win")"
    check_word "archive member"
    quit
' _ "$work"

if [ -s "$work/stderr" ]; then
    echo "stderr of the program:"
    cat "$work/stderr"
    exit 1
fi
keep_shots "$work/shot.png"
