#!/usr/bin/env bash
# Times a new user's first `make run`: a fresh clone of a commit, built without a compiler cache,
# until the game's window appears on a virtual display. Needs Xvfb, xdotool and x11-utils
# (scripts/install-deps.sh --test) and the build packages already installed.
#   scripts/time-first-run.sh [commit (default HEAD)] [display (default :99)]
set -uo pipefail

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
ref=${1:-HEAD}
display=${2:-:99}
work=$(mktemp -d /tmp/kavoryn-first-run-XXXXXX)
xvfb_pid="" make_pid=""
cleanup() {
    [[ -n "$make_pid" ]] && kill "$make_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

git clone -q "$repo" "$work/clone" && git -C "$work/clone" checkout -q "$ref" || exit 1
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
unset CMAKE_CXX_COMPILER_LAUNCHER SDL_VIDEODRIVER
start=$(date +%s.%N)
(cd "$work/clone" && SDL_AUDIODRIVER=dummy exec make run >"$work/make.log" 2>&1) &
make_pid=$!
window=""
while kill -0 "$make_pid" 2>/dev/null; do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Kavoryn": / { print $1; exit }')
    [[ -n "$window" ]] && break
    sleep 0.2
done
end=$(date +%s.%N)
[[ -n "$window" ]] || { tail -20 "$work/make.log"; echo "make run ended without a window"; exit 1; }
echo "$(git -C "$work/clone" rev-parse --short HEAD): window after $(echo "$end - $start" | bc) s" \
     "(load average $(cut -d' ' -f1-3 /proc/loadavg))"

# End the game as a player would: answer the controller question No (it blocks the game and its
# signals while open), then SIGTERM, which the game treats as a closed window.
for _ in $(seq 1 50); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '/"Controller Unplugged!"/ { print $1; exit }')
    [[ -n "$box" ]] && { xdotool windowfocus "$box" key Escape; break; }
    sleep 0.2
done
sleep 1
game_pid=$(xdotool getwindowpid "$window")
[[ -n "$game_pid" ]] && kill -TERM "$game_pid"
wait "$make_pid"
status=$?
make_pid=""
echo "make run ended with $status"
