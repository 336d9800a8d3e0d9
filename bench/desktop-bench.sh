#!/usr/bin/env bash
# The real game on a desktop, measured from outside under a virtual X display of its own:
#   - start to the first presented menu frame (median of 5 starts; the kit prints the moment
#     when KAVORYN_STARTUP_TRACE is set), and the processor time spent until then,
#   - processor time of all the game's threads as % of one core, 10 s in the main menu and 10 s
#     of play (Evolved, moving and firing),
#   - resident memory in the main menu and after 60 s of play,
#   - from SDL's disk audio driver: menu to Evolved with the fire button held for 60 s, the
#     clipped samples, and the levels of the music (a second run that does not fire) and of the
#     effects (the power the firing adds).
#
#   bash bench/desktop-bench.sh <kavoryn binary> <data folder> [software|gpu|auto ...]
#
# Each present path named (default: software and gpu) is measured in turn through
# KAVORYN_PRESENT. KAVORYN_BENCH_DISPLAY=:N picks the display (default: the first free one from
# :150). KAVORYN_BENCH_GLOW=on measures with the glow on (--glow on); the player's own settings
# file is never read, so by default the glow is off whatever it says. Needs Xvfb, xdotool,
# x11-utils and python3 (scripts/install-deps.sh installs them). The
# machine's other load shows in every figure: run it on a quiet machine, or read it as such.
set -uo pipefail

game=$(realpath "${1:?usage: desktop-bench.sh <kavoryn binary> <data folder> [paths...]}")
data=$(realpath "${2:?usage: desktop-bench.sh <kavoryn binary> <data folder> [paths...]}")
shift 2
paths=("$@")
[[ ${#paths[@]} -gt 0 ]] || paths=(software gpu)

source "$(dirname "${BASH_SOURCE[0]}")/xvfb-game.sh"
xvfb_game_setup
[[ -n "${KAVORYN_BENCH_GLOW:-}" ]] && game_args=(--glow "$KAVORYN_BENCH_GLOW")
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of every thread of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
cpu_percent_over() { # pid seconds command...: runs the command, prints the game's CPU % meanwhile
    local pid=$1 seconds=$2
    shift 2
    local before after
    before=$(cpu_ticks "$pid")
    "$@"
    after=$(cpu_ticks "$pid")
    awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

analyse_audio() { # firing capture, quiet capture, the second play began in each
    python3 - "$@" <<'PY'
import array, math, sys
fire, quiet = sys.argv[1], sys.argv[2]
play_fire, play_quiet = float(sys.argv[3]), float(sys.argv[4])
def load(path):
    raw = open(path, 'rb').read()
    f = array.array('f'); f.frombytes(raw[: len(raw) // 4 * 4])
    # A float capture has its samples inside [-1, 1]; 16-bit data read as floats does not.
    sane = sum(1 for v in f[:200000:7] if v == 0.0 or 1e-7 < abs(v) <= 1.0) / max(1, len(f[:200000:7]))
    if sane > 0.99:
        return list(f), 'float32', 1.0
    s = array.array('h'); s.frombytes(raw[: len(raw) // 2 * 2])
    return [v / 32768.0 for v in s], 's16', 32767 / 32768.0
def power(x): return sum(v * v for v in x) / max(1, len(x))
def db(p): return 10 * math.log10(max(p, 1e-12))
rate = 44100 * 2
a, fmt, full = load(fire)
b, _, _ = load(quiet)
clipped = sum(1 for v in a if abs(v) >= full)
windows = [a[i:i + rate // 10] for i in range(0, len(a), rate // 10)]
worst = max((sum(1 for v in w if abs(v) >= full) / len(w) for w in windows if w), default=0)
clipping_s = sum(1 for i in range(0, len(a), rate) if any(abs(v) >= full for v in a[i:i + rate]))
peak = max((abs(v) for v in a), default=0)
# The same span of play in both runs, 2 to 20 s into the mode: the music starts with the mode,
# so it is the same music in both.
def span(x, play): return x[int((play + 2) * rate) // 2 * 2: int((play + 20) * rate) // 2 * 2]
music = power(span(b, play_quiet)); both = power(span(a, play_fire))
effects = max(both - music, 1e-12)
print(f"audio format {fmt}; {len(a) / rate:.1f} s captured")
print(f"clipped samples: {clipped} (seconds with any: {clipping_s}; worst 100 ms: {100 * worst:.1f} %)")
print(f"peak {db(peak * peak):.2f} dBFS")
print(f"music alone (2-20 s into play, not firing): {db(music):.1f} dBFS rms")
print(f"effects added by continuous fire: {db(effects):.1f} dBFS rms")
print(f"music over effects: {db(music) - db(effects):+.1f} dB")
PY
}

for path in "${paths[@]}"; do
    echo "=== present path: $path, glow ${KAVORYN_BENCH_GLOW:-off} ($display, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)) ==="
    common=(KAVORYN_PRESENT="$path" SDL_AUDIODRIVER=dummy)

    # Start-up: five starts, the first frame's moment against the moment of the start, less the
    # time the controller question was open (the kit reports it).
    times=()
    cpu_ms=()
    for run in 1 2 3 4 5; do
        t0=$(date +%s%N)
        # As a player starts it: the machine's own sound device (or its absence) is part of it.
        start_game KAVORYN_PRESENT="$path" KAVORYN_STARTUP_TRACE=1
        wait_first_frame
        line=$(grep -m1 "first frame presented at" "$work/game.log")
        shown=$(awk '{ print $6 }' <<<"$line")
        boxes=$(sed -n 's/.*; \([0-9]*\) ms in message boxes.*/\1/p' <<<"$line")
        cpu_ms+=("$(sed -n 's/.*; \([0-9]*\) ms of processor time.*/\1/p' <<<"$line")")
        sed 's/.*(/  (/' <<<"$line" >"$work/pathname"
        stop_game
        [[ -n "$shown" ]] && times+=("$(awk -v s="$shown" -v t="$t0" -v b="${boxes:-0}" 'BEGIN { printf "%.0f", s * 1000 - t / 1e6 - b }')")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "start to first menu frame: median ${median} ms (runs: ${sorted}ms)$(cat "$work/pathname")"
    cpu_median=$(printf '%s\n' "${cpu_ms[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "processor time to the first frame (all threads, less sensitive to the machine's load): median ${cpu_median} ms"

    # Menu and play: processor time and resident memory.
    start_game "${common[@]}" KAVORYN_STARTUP_TRACE=1
    reach_menu
    echo "main menu: $(cpu_percent_over "$game_pid" 10 sleep 10) % of one core; resident $(rss_mb "$game_pid") MB"
    start_evolved
    echo "play (Evolved, moving and firing): $(cpu_percent_over "$game_pid" 10 fly fire 10) % of one core"
    fly fire 50
    echo "after 60 s of play: resident $(rss_mb "$game_pid") MB"
    stop_game

    # Sound: the same route on the disk driver, with and without firing.
    # A few seconds of menu, then play. The capture runs from the device's opening, a moment
    # after the start: where play began in it is timed from the start (to within that moment).
    declare -A play_at
    for run in fire quiet; do
        t0=$(now_ms)
        start_game KAVORYN_PRESENT="$path" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$run.raw" KAVORYN_STARTUP_TRACE=1
        reach_menu
        sleep 1.5
        start_evolved
        play_at[$run]=$(awk -v t=$(($(now_ms) - t0)) 'BEGIN { printf "%.2f", t / 1000 - 1 }') # less start_evolved's last second
        if [[ $run == fire ]]; then fly fire 60; else fly still 23; fi
        stop_game
    done
    analyse_audio "$work/fire.raw" "$work/quiet.raw" "${play_at[fire]}" "${play_at[quiet]}"
done
