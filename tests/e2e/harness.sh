# Shared by the end-to-end scripts: the tool check, a work folder with its cleanup (the game's
# settings file kept in it), failing with the game's output, a private Xvfb display, and the
# window and screenshot helpers. A script sets
# `name` (the prefix of its lines) and `tools` (the commands it needs), then sources this file; it
# sets game_pid and wm_pid itself as it starts them, and failed=0 once every check passed.

for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (run scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d "/tmp/kavoryn-$name-XXXXXX")
shots="$work/shots"
mkdir -p "$shots"
# A settings file of the run's own: the player's (glow = on, say) must not change the pictures.
export XDG_CONFIG_HOME="$work/config"
xvfb_pid=""
wm_pid=""
game_pid=""
failed=1

cleanup() {
    [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null
    [[ -n "$wm_pid" ]] && kill -TERM "$wm_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill -TERM "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if [[ $failed -eq 0 && -z "${KAVORYN_E2E_KEEP:-}" ]]; then
        rm -rf "$work"
    else
        echo "$name: screenshots and log kept in $shots"
    fi
}
trap cleanup EXIT

fail() {
    echo "$name: FAILED: $*"
    [[ -f "$work/game.log" ]] && { echo "--- game output ---"; cat "$work/game.log"; }
    exit 1
}

# Starts Xvfb at $1 x $2 on a display it picks itself and waits until it answers. Xvfb takes the
# display's lock as it picks, so runs side by side (ctest -j, or two checkouts) never end up on one
# server, as they could when the script looked for a free number first. The game must open a real
# X11 window there, whatever driver the caller's shell names.
start_display() {
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || fail "Xvfb did not start (see $work/xvfb.log)"
    display=":$(head -n 1 "$work/display")"
    export DISPLAY=$display
    unset SDL_VIDEODRIVER
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.2
    done
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"
}

# The id of the top-level window whose title is exactly $1, or nothing.
window_named() {
    xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '$2 == title || $0 ~ title { print $1; exit }'
}
# Polls `$2...` (a command) every half second for up to $1 seconds.
wait_for() {
    local tries=$(($1 * 2))
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.5
    done
    return 1
}
# How many pixels of $1.png inside the box x y w h are within fuzz $7 of colour $6 (compare counts
# the others; far faster than a per-pixel expression).
count_colour() {
    local area=$(($4 * $5))
    convert "$shots/$1.png" -crop "$4x$5+$2+$3" +repage "$work/crop.png"
    convert -size "$4x$5" "xc:$6" "$work/solid.png"
    local others
    others=$(compare -fuzz "$7" -metric AE "$work/crop.png" "$work/solid.png" null: 2>&1 | awk '{ printf "%d", $1 }')
    echo $((area - others))
}
