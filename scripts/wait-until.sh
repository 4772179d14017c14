# shellcheck shell=bash
# Sourced by the demo scripts, not run.

# wait_until SECONDS CONDITION PID: evaluates CONDITION (shell code) until it holds, while the
# process PID runs. Returns 0 once it holds, 1 when PID has ended without it, 2 when SECONDS
# (at least; bash counts whole seconds) have passed. CONDITION runs in the caller's shell and
# may set its variables.
wait_until() {
    local wait_end=$((SECONDS + $1 + 1)) wait_alive
    while :; do
        # Whether PID ran is asked before CONDITION, so a condition met just before the end counts.
        wait_alive=1
        kill -0 "$3" 2>/dev/null || wait_alive=0
        if eval "$2"; then return 0; fi
        [ "$wait_alive" -eq 1 ] || return 1
        [ "$SECONDS" -lt "$wait_end" ] || return 2
        sleep 0.2
    done
}
