#!/usr/bin/env bash
# The real program under Xvfb with line focus on and the letters spaced wider: the page shows
# several rows of text, the one under the mouse pointer in the text colour and the others
# dimmed; moved to another row, the pointer takes the full contrast with it.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"

for i in $(seq 300); do printf 'word%d reading page ' "$i"; done > "$work/book.txt"
mkdir -p "$work/data/Lexiglide"
printf '[General]\nlineFocus=true\nletterSpacing=150\nwordSpacing=200\n' \
    > "$work/data/Lexiglide/Lexiglide-extras.ini"

# The rows of text in a screenshot ($1) inside the window ($2 = WxH+X+Y), one line each:
# top, bottom and 1 when the row has the text's full contrast, 0 when it is dimmed (the text
# grey has a red of 192, dimmed two fifths of that over the blue background, which has none).
cat > "$work/rows.sh" <<'ROWS'
convert "$1" -crop "$2" +repage -channel R -separate -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { r = $0; sub(/.*gray\(/, "", r); sub(/\).*/, "", r)
                               if (r + 0 > peak[$2]) peak[$2] = r + 0; if ($2 > last) last = $2 }
        END { inrow = 0; n = 0
              for (y = 0; y <= last; y++) {
                  p = peak[y] + 0
                  if (p > 24) { if (!inrow) { n++; top[n] = y; high[n] = p } else if (p > high[n]) high[n] = p
                                bottom[n] = y; inrow = 1 }
                  else inrow = 0
              }
              for (i = 1; i <= n; i++) print top[i], bottom[i], (high[i] > 170 ? 1 : high[i] < 110 ? 0 : 9) }'
ROWS

xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$1/data
    "$1/lexiglide" "$1/book.txt" & pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    win=$(wait_window "book.txt") || { echo "no window showing book.txt"; exit 1; }
    sleep 1.5
    xdotool getwindowgeometry --shell "$win" > "$1/geometry"
    . "$1/geometry"
    xdotool mousemove --window "$win" 200 1
    sleep 0.5
    import -window root "$1/shot0.png"
    for row in 2 4; do
        read -r top bottom _ < <(bash "$1/rows.sh" "$1/shot0.png" "${WIDTH}x${HEIGHT}+${X}+${Y}" | sed -n "$((row + 1))p")
        xdotool mousemove --window "$win" 200 $(((top + bottom) / 2))
        sleep 0.5
        import -window root "$1/shot$row.png"
    done
' _ "$work"

# shellcheck disable=SC1091
. "$work/geometry"
for row in 0 2 4; do
    marks=$(bash "$work/rows.sh" "$work/shot$row.png" "${WIDTH}x${HEIGHT}+${X}+${Y}" | awk '{ print $3 }' | tr '\n' ' ')
    echo "rows with the pointer on row $row (1 full contrast, 0 dimmed): $marks"
    read -r -a mark <<< "$marks"
    [ "${#mark[@]}" -ge 6 ] || { echo "expected several rows of text"; exit 1; }
    for i in "${!mark[@]}"; do
        want=0
        [ "$i" -eq "$row" ] && want=1
        [ "${mark[$i]}" = "$want" ] || { echo "row $i: expected $want"; exit 1; }
    done
done
keep_shots "$work/shot0.png" "$work/shot2.png" "$work/shot4.png"
