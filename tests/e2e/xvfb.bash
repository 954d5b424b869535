# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts. xvfb-run -a picks the first free display from a start
# number, and runs started together pick the same one: one server then fails and its program
# ends up on the other run's display, which vanishes under it. Each run probes from a number of
# its own.
xvfb() {
    xvfb-run -a -n "$((100 + $$ % 800))" "$@"
}

# How soon the program must answer input: 100 ms, and three times that in a sanitizer build,
# whose every step is slower by design.
reaction_limit_ms() {
    if grep -qs "LEXIGLIDE_SANITIZE:BOOL=ON" "${LEXIGLIDE_BUILD_DIR:-}/CMakeCache.txt"; then
        echo 300
    else
        echo 100
    fi
}

# This file, for the scripts that run under the display in a shell of their own (`bash -c`):
# they source it again to have the helpers below.
XVFB_BASH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb.bash
export XVFB_BASH

# The script's work folder in $work, removed when the script ends, with the program under test
# ($1, when given) copied into it as lexiglide.
e2e_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    if [ -n "${1:-}" ]; then
        cp "$1" "$work/lexiglide"
    fi
}

# The id of the first window whose name matches $1, waited for up to 30 seconds; with
# --visible before the name only a window on the screen counts. Fails when none comes.
wait_window() {
    local only=()
    if [ "$1" = --visible ]; then
        only=(--onlyvisible)
        shift
    fi
    local found
    for _ in $(seq 300); do
        found=$(xdotool search "${only[@]}" --name "$1" 2>/dev/null | head -n1 || true)
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Copies the screenshots given to $LEXIGLIDE_KEEP_SHOT, when it is set, to be looked at.
keep_shots() {
    if [ -n "${LEXIGLIDE_KEEP_SHOT:-}" ]; then
        cp "$@" "$LEXIGLIDE_KEEP_SHOT"
    fi
}
