# Sourced by the end-to-end scripts. xvfb-run -a picks the first free display from a start
# number, and runs started together pick the same one: one server then fails and its program
# ends up on the other run's display, which vanishes under it. Each run probes from a number of
# its own.
xvfb() {
    xvfb-run -a -n "$((100 + $$ % 800))" "$@"
}
