# Sourced by the desktop benchmarks: the real game under a virtual X display of its own, driven
# as a player drives it. The caller sets `game` (the binary) and `data` (the data folder) and
# calls xvfb_game_setup first; it leaves a work folder in `work`, removed at exit with the game
# and the display. KAVORYN_BENCH_DISPLAY=:N picks the display (default: the first free one from
# :150). The player's own settings file is never read.

for tool in Xvfb xdotool xwininfo xdpyinfo python3; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (run scripts/install-deps.sh)"; exit 1; }
done

work=""
xvfb_pid=""
game_pid=""
game_args=()
# Processes the caller started beside the game (busy loops); killed at exit with the rest.
extra_pids=()

xvfb_game_cleanup() {
    [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null
    for pid in "${extra_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    [[ -n "$xvfb_pid" ]] && kill -TERM "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [[ -n "$work" ]] && rm -rf "$work"
}

# Starts the display, copies the data into the work folder and moves there.
xvfb_game_setup() {
    work=$(mktemp -d /tmp/kavoryn-bench-XXXXXX)
    trap xvfb_game_cleanup EXIT
    display=${KAVORYN_BENCH_DISPLAY:-}
    if [[ -z "$display" ]]; then
        for n in $(seq 150 199); do
            [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] && { display=":$n"; break; }
        done
    fi
    Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    unset SDL_VIDEODRIVER
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || { echo "bench: Xvfb did not start on $display"; exit 1; }
    cp -r "$data" "$work/data"
    cd "$work/data" || exit 1
    # A settings file of the run's own: the player's would decide the glow otherwise.
    export XDG_CONFIG_HOME="$work/config"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
window_named() {
    xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '$2 == title || $0 ~ title { print $1; exit }'
}
# Starts the game with the environment given; sets game_pid.
start_game() {
    rm -f "$work/game.log" # the last run's trace must not be read for this one
    env "$@" "$game" "${game_args[@]}" >"$work/game.log" 2>&1 &
    game_pid=$!
}
stop_game() {
    [[ -n "$game_pid" ]] || return
    kill -TERM "$game_pid" 2>/dev/null
    for _ in $(seq 1 40); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
}
# Waits for the first frame (the trace line: start the game with KAVORYN_STARTUP_TRACE=1),
# answering No to the controller question when a box shows it (the game asks it before its first
# frame where no controller is attached; where no box can be shown, the kit answers by itself).
wait_first_frame() {
    local box
    for _ in $(seq 1 400); do
        grep -q "first frame presented" "$work/game.log" 2>/dev/null && return 0
        box=$(xdotool search --limit 1 --name 'Controller Unplugged!' 2>/dev/null || true)
        [[ -z "$box" ]] && box=$(window_named 'Controller Unplugged!')
        if [[ -n "$box" ]]; then
            xdotool windowfocus "$box" 2>/dev/null
            xdotool key Escape
        fi
        sleep 0.025
    done
    return 1
}
# The first frame, then a moment for the menu to settle.
reach_menu() {
    wait_first_frame
    sleep 1
    local win
    win=$(window_named Kavoryn)
    [[ -n "$win" ]] && xdotool windowfocus "$win" 2>/dev/null
    sleep 0.5
}
# Space to Play, Space to Evolved.
start_evolved() {
    xdotool key space
    sleep 1
    xdotool key space
    sleep 1
}
# Flies in a square while the fire button is held (when $1 is "fire"), for $2 seconds.
fly() {
    local until=$(($(now_ms) + $2 * 1000)) keys=(d s a w) i=0
    # The pointer inside the window, off the ship's start: a press outside it reaches no window.
    [[ $1 == fire ]] && { xdotool mousemove 1000 300; xdotool mousedown 1; }
    while [[ $(now_ms) -lt $until ]]; do
        xdotool keydown "${keys[i % 4]}"
        sleep 0.7
        xdotool keyup "${keys[i % 4]}"
        i=$((i + 1))
    done
    [[ $1 == fire ]] && xdotool mouseup 1
}
