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
