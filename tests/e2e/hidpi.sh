#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb at a device pixel ratio of 2: the page is drawn at the screen's
# resolution (sharp, not a doubled low-resolution image), its lines are twice the font's cell
# height apart in screen pixels, and the window is twice its designed size.
set -euo pipefail
. "$(dirname "$0")/xvfb.bash"
e2e_work "$1"
for i in $(seq 300); do printf 'word%d reading page ' "$i"; done > "$work/book.txt"

xvfb -s "-screen 0 1920x1200x24" bash -c '
    set -euo pipefail
    . "$XVFB_BASH"
    export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2
    "$1/lexiglide" "$1/book.txt" & pid=$!
    win=$(wait_window --visible "book.txt") || { echo "no window showing book.txt"; kill $pid; exit 1; }
    sleep 1.5
    xdotool getwindowgeometry --shell "$win" > "$1/geometry"
    import -window root "$1/shot.png"
    kill $pid
    wait $pid || true
' _ "$work"

keep_shots "$work/shot.png"
# shellcheck disable=SC1091
. "$work/geometry"
echo "window ${WIDTH}x$HEIGHT at $X,$Y"
convert "$work/shot.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage -colorspace gray -depth 8 \
    -compress none pgm:"$work/window.pgm"
python3 - "$work/window.pgm" <<'PY'
import sys
data = open(sys.argv[1]).read().split()
assert data[0] == "P2"
w, h = int(data[1]), int(data[2])
px = list(map(int, data[4:4 + w * h]))
back = px[w * (h // 2)]                      # a background pixel at the left edge
ink = lambda v: v - back > 24
# The progress marker at the top edge, 4 pixels wide in the window's units; it inverts what it
# covers, so it is darker than the background where the text is lighter.
marker = [x for x in range(w) if px[w + x] < back - 40]
# Text rows below it: runs of pixel rows holding ink; their pitch is the line pitch in screen
# pixels.
top = 8
rows = [any(ink(px[y * w + x]) for x in range(w)) for y in range(h)]
starts = [y for y in range(top, h) if rows[y] and not rows[y - 1]]
pitches = [b - a for a, b in zip(starts, starts[1:])]
# Sharpness: of the 2x2 blocks (on even coordinates) touching the glyphs, a doubled
# low-resolution image has every block uniform; text drawn at screen resolution has many mixed.
mixed = inked = 0
for y in range(0, h - 1, 2):
    for x in range(0, w - 1, 2):
        b = (px[y * w + x], px[y * w + x + 1], px[(y + 1) * w + x], px[(y + 1) * w + x + 1])
        if any(ink(v) for v in b):
            inked += 1
            mixed += max(b) - min(b) > 24
print(f"size {w}x{h}; marker columns {marker}; text rows start at {starts}; "
      f"pitches {pitches}; mixed blocks {mixed} of {inked}")
ok = True
if (w, h) != (2 * 557, 2 * 213):
    print("window is not twice its designed size"); ok = False
if len(starts) < 4 or any(p < 2 * 32 - 6 or p > 2 * 32 + 2 for p in pitches):
    print("lines are not one cell of 32 pixels apart at ratio 2"); ok = False
if not 6 <= len(marker) <= 10:
    print("the progress marker is not 4 pixels wide at ratio 2"); ok = False
if inked == 0 or mixed < inked // 4:
    print("the text looks like a doubled low-resolution image"); ok = False
sys.exit(0 if ok else 1)
PY
