#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as its users get it: lintian finds no error and no warning, apt installs it
# with what it depends on, the installed program starts under Xvfb, opens a text and shows it,
# the installed store entry validates, and removing the package leaves none of its files behind.
# It installs into the system, so it runs only where that is wanted (CI, or when asked).
set -euo pipefail
. "$(dirname "$0")/../e2e/xvfb.bash"
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
fail() { echo "package check: $*"; exit 1; }

echo "lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

# Installed before: the check must not take away what was there.
dpkg-query -W -f='${Status}' lexiglide 2>/dev/null | grep -q "ok installed" &&
    fail "a lexiglide package is installed already; remove it first"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get could not install the package"; }
dpkg-query -L lexiglide | sort >"$work/files"
remove() { DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq lexiglide >/dev/null 2>&1 || true; }
trap 'remove; rm -rf "$work"' EXIT

for f in /usr/bin/lexiglide /usr/bin/lexiglide-cli /usr/share/man/man1/lexiglide.1.gz \
    /usr/share/applications/io.github.lexiglide.lexiglide.desktop \
    /usr/share/metainfo/io.github.lexiglide.lexiglide.metainfo.xml; do
    [ -e "$f" ] || fail "$f is not installed"
done
appstreamcli validate --no-net --pedantic /usr/share/metainfo/io.github.lexiglide.lexiglide.metainfo.xml ||
    fail "the installed metainfo does not validate"
desktop-file-validate /usr/share/applications/io.github.lexiglide.lexiglide.desktop ||
    fail "the installed launcher does not validate"

# The installed program, as a user starts it: a fresh home, a text named on its command line.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
for i in $(seq 60); do printf 'Packaged reading, line %d of the text.\n\n' "$i"; done >"$work/packaged.txt"
xvfb -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    work=$1
    export QT_QPA_PLATFORM=xcb HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
    lexiglide "$work/packaged.txt" 2>"$work/stderr" & pid=$!
    win=
    for _ in $(seq 100); do
        win=$(xdotool search --onlyvisible --name "packaged.txt" 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no window showing packaged.txt"; kill $pid; exit 1; }
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"
    kill $pid
    wait $pid || true
' _ "$work" || fail "the installed program did not show the text"
# Text-coloured pixels on the page: the text was drawn, not only the caption set.
text=$(convert "$work/shot.png" -fuzz 12% -fill white -opaque "rgb(192,192,192)" \
    -fill black +opaque white -format "%[fx:mean]" info:)
awk -v m="$text" 'BEGIN { exit !(m > 0.002) }' || fail "no text on the installed program's page ($text)"
[ -s "$work/stderr" ] && { cat "$work/stderr"; fail "the installed program wrote to stderr"; }

# Removed: every file the package brought is gone (folders other packages share may stay).
remove
while read -r f; do
    [ -f "$f" ] || [ -L "$f" ] && fail "$f is still there after removing the package"
done <"$work/files"
dpkg-query -W -f='${Status}' lexiglide 2>/dev/null | grep -q "installed" && fail "still installed"
echo "package check passed: $(basename "$deb")"
