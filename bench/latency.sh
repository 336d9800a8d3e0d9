#!/usr/bin/env bash
# Input latency from outside: under a virtual X display of its own, a key sent through XTest to the
# game's main menu (S and W in turn, moving the selection) and the milliseconds until the window's
# pixels change, against the same measure of a plain SDL loop presenting at 60 Hz, in blocks that
# alternate in one run. Quiet, then beside two busy loops, each case with the programs and the
# loops held to the same two cores (ordinary processes, nice 0, as a browser or a build would be).
# For each, the median, the 90th and 99th percentiles and the ratio of the game's median to the
# plain loop's.
#
#   bash bench/latency.sh <kavoryn binary> <data folder> [trials per block, default 100] [blocks, default 2]
#
# KAVORYN_LATENCY_CORES="2,3" picks the two cores; KAVORYN_LATENCY_CASES="0 2" the numbers of busy
# loops. Builds its two helpers (InputLatency.cpp, PlainLoop.cpp) into the run's work folder
# first: they need the X11, XTest and SDL2 development files (scripts/install-deps.sh).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
game=$(realpath "${1:?usage: latency.sh <kavoryn binary> <data folder> [trials] [blocks]}")
data=$(realpath "${2:?usage: latency.sh <kavoryn binary> <data folder> [trials] [blocks]}")
trials=${3:-100}
blocks=${4:-2}
cores=${KAVORYN_LATENCY_CORES:-2,3}
cases=${KAVORYN_LATENCY_CASES:-0 2}

source "$here/xvfb-game.sh"
xvfb_game_setup
# Each block's figures are read from its own file, made new for it.
logs="$work/latency"
mkdir -p "$logs"

c++ -O2 -o "$work/input_latency" "$here/latency/InputLatency.cpp" -lX11 -lXtst || exit 1
# shellcheck disable=SC2046 # sdl2-config's flags are meant to split
c++ -O2 -o "$work/plain_loop" "$here/latency/PlainLoop.cpp" $(sdl2-config --cflags --libs) || exit 1

busy_loops() { # count: starts them on the cores, their process ids in extra_pids
    extra_pids=()
    for _ in $(seq 1 "$1"); do
        taskset -c "$cores" bash -c 'while :; do :; done' &
        extra_pids+=($!)
    done
}
stop_busy_loops() {
    for pid in "${extra_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    extra_pids=()
}

# window name, output file: the probe's trials against that window, focused first.
probe() {
    local win=""
    for _ in $(seq 1 100); do
        win=$(window_named "$1")
        [[ -n "$win" ]] && break
        sleep 0.1
    done
    [[ -n "$win" ]] || { echo "latency: no window named $1"; return 1; }
    xdotool windowfocus "$win" 2>/dev/null
    sleep 0.3
    "$work/input_latency" "$win" "$trials" s w >"$2"
}

plain_block() { # output file
    taskset -c "$cores" "$work/plain_loop" 600 &
    game_pid=$!
    sleep 1
    probe "Plain loop" "$1"
    stop_game
}
game_block() { # output file
    rm -f "$work/game.log"
    game_args=()
    # The game's own environment, held to the cores as the plain loop is.
    env KAVORYN_STARTUP_TRACE=1 SDL_AUDIODRIVER=dummy taskset -c "$cores" "$game" >"$work/game.log" 2>&1 &
    game_pid=$!
    reach_menu
    probe Kavoryn "$1"
    stop_game
}

summary() { # label, files...
    python3 - "$@" <<'PY'
import sys
label, files = sys.argv[1], sys.argv[2:]
values, lost = [], 0
for f in files:
    for line in open(f):
        line = line.strip()
        if line == "lost": lost += 1
        elif line: values.append(float(line))
values.sort()
if not values:
    print(f"{label}: no trials"); sys.exit()
n = len(values)
q = lambda p: values[min(n - 1, int(p * n))]
print(f"{label}: {n} trials ({lost} lost), median {q(0.5):.1f} ms, p90 {q(0.9):.1f}, p99 {q(0.99):.1f}")
with open(sys.argv[-1] + ".median", "w") as out: out.write(f"{q(0.5)} {q(0.99)}\n")
PY
}

echo "=== input latency: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), programs on cores $cores, $trials trials x $blocks blocks ==="
for loops in $cases; do
    rm -f "$logs"/*
    busy_loops "$loops"
    for block in $(seq 1 "$blocks"); do
        plain_block "$logs/plain$block"
        game_block "$logs/game$block"
    done
    stop_busy_loops
    summary "$loops busy loop(s), plain 60 Hz loop" "$logs"/plain*
    summary "$loops busy loop(s), game's main menu " "$logs"/game*
    read -r plain_median plain_p99 <"$(ls "$logs"/plain* | grep -v median | tail -1).median"
    read -r game_median game_p99 <"$(ls "$logs"/game* | grep -v median | tail -1).median"
    python3 -c "import sys; p, pp, g, gp = map(float, sys.argv[1:]); print(f'    game / plain: median {g / p:.2f} x, p99 {gp - pp:+.1f} ms')" \
        "$plain_median" "$plain_p99" "$game_median" "$game_p99"
done
