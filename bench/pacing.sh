#!/usr/bin/env bash
# Frame pacing on a busy machine: the real game under a virtual X display of its own, Evolved
# moving and firing for 20 s, the moment of every present logged by the game (KAVORYN_PRESENT_LOG),
# run with nothing beside it, beside one busy loop and beside two (ordinary processes, nice 0,
# as a browser or a build would be). For each, the intervals between presents over 20 ms and over
# 33 ms, the 99th percentile, the longest, and the processor time the game used per frame; the
# intervals both between the moments the pictures were handed to the display server and between
# the moments its answers came back.
#
#   bash bench/pacing.sh <kavoryn binary> <data folder> [runs per case, default 3]
#
# KAVORYN_PACING_CASES="0 1 2" picks the numbers of busy loops; KAVORYN_PACING_SECONDS the play
# time (default 20). KAVORYN_PACING_LOGS=folder keeps each run's present log there, with the play
# window's start and end on its first line. KAVORYN_PRESENT picks the present path as for the
# game. Anything else the
# machine runs shows in every figure: run it on an otherwise quiet machine.
set -uo pipefail

game=$(realpath "${1:?usage: pacing.sh <kavoryn binary> <data folder> [runs]}")
data=$(realpath "${2:?usage: pacing.sh <kavoryn binary> <data folder> [runs]}")
runs=${3:-3}
cases=${KAVORYN_PACING_CASES:-0 1 2}
seconds=${KAVORYN_PACING_SECONDS:-20}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb-game.sh"
xvfb_game_setup

monotonic_ns() { python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC))'; }

busy_loops() { # count: starts them, their process ids in extra_pids
    extra_pids=()
    for _ in $(seq 1 "$1"); do
        bash -c 'while :; do :; done' &
        extra_pids+=($!)
    done
}
stop_busy_loops() {
    for pid in "${extra_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    extra_pids=()
}

# log from to: one line of figures for the presents between the two moments.
analyse() {
    python3 - "$@" <<'PY'
import sys
path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rows = [tuple(map(int, line.split())) for line in open(path) if line[0] != '#']
rows = [r for r in rows if start <= r[0] <= end]
if len(rows) < 2:
    print("no presents logged in the play window"); sys.exit()
def figures(column):
    gaps = sorted((b[column] - a[column]) / 1e6 for a, b in zip(rows, rows[1:]))
    n = len(gaps)
    over20 = sum(g > 20 for g in gaps); over33 = sum(g > 33.4 for g in gaps)
    return (f"over 20 ms {over20} ({100 * over20 / n:.1f} %), over 33 ms {over33}, "
            f"p99 {gaps[min(n - 1, int(0.99 * n))]:.1f} ms, longest {gaps[-1]:.1f} ms")
frames = len(rows) - 1
game_cpu = (rows[-1][1] - rows[0][1]) / 1e6 / frames
all_cpu = (rows[-1][2] - rows[0][2]) / 1e6 / frames
print(f"{frames} intervals; per frame {game_cpu:.2f} ms on the game's thread, {all_cpu:.2f} ms in all threads")
# The picture reaches the display server when the present begins; the call returns when the
# server has answered, which on a busy machine can wait for the game's thread's next turn.
print(f"    handed over: {figures(3)}")
print(f"    returned:    {figures(0)}")
PY
}

echo "=== pacing: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), ${seconds} s of Evolved per run, present path ${KAVORYN_PRESENT:-auto} ==="
for loops in $cases; do
    for run in $(seq 1 "$runs"); do
        # A run whose game logged nothing must not be read against the last run's presents.
        rm -f "$work/present.log"
        busy_loops "$loops"
        start_game KAVORYN_STARTUP_TRACE=1 KAVORYN_PRESENT_LOG="$work/present.log" SDL_AUDIODRIVER=dummy
        reach_menu
        start_evolved
        from=$(monotonic_ns)
        fly fire "$seconds"
        to=$(monotonic_ns)
        stop_busy_loops # first: the game then ends as quickly as on a quiet machine, log written
        stop_game
        printf '%d busy loop(s), run %d: ' "$loops" "$run"
        [[ -s "$work/present.log" ]] || { echo "the game logged no present"; continue; }
        analyse "$work/present.log" "$from" "$to"
        if [[ -n "${KAVORYN_PACING_LOGS:-}" ]]; then
            mkdir -p "$KAVORYN_PACING_LOGS"
            { echo "# play $from $to"; cat "$work/present.log"; } >"$KAVORYN_PACING_LOGS/loops$loops-run$run.log"
        fi
    done
done
