#!/usr/bin/env bash
# The real game in a virtual X display, driven like a player would: answer the controller
# question (asked over the game's window, dark until the first frame), Space to Play, Space to
# Evolved, fly with D and S while holding the left mouse button, Escape to pause; each screen is
# checked by screenshot, then SIGTERM must end the game with 0.
#
#   bash tests/e2e/run-e2e.sh <kavoryn binary> <data folder>
#
# Needs Xvfb, xdotool, ImageMagick and x11-utils (scripts/install-deps.sh installs them); installs
# nothing itself. Waits are generous polls, since the machine may be busy. On failure the
# screenshots are kept and their folder is printed (KAVORYN_E2E_KEEP=1 keeps them always).
set -uo pipefail

game_binary=$(realpath "${1:?usage: run-e2e.sh <kavoryn binary> <data folder>}")
data_dir=$(realpath "${2:?usage: run-e2e.sh <kavoryn binary> <data folder>}")

name=e2e
tools=(Xvfb xdotool import convert compare xwininfo xdpyinfo)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# --- a display of our own ---
start_display 1600 900

# --- helpers ---
# Screenshot of the game window's 1280 x 720 picture into $shots/$1.png.
shot() {
    import -window root "$shots/$1-root.png" 2>/dev/null || return 1
    convert "$shots/$1-root.png" -crop "1280x720+$win_x+$win_y" +repage "$shots/$1.png"
}
lime='#B4FF00'  # the highlighted item's text
green='#00FF00' # ordinary text and the HUD
grid='#444C66'  # the lines of the warp grid
# Pixels that differ between two screenshots (a small fuzz hides text anti-aliasing noise).
differing() {
    compare -fuzz 3% -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 | awk '{ printf "%d", $1 }'
}

# --- the game, from a copy of the data (its score files land there) ---
cp -r "$data_dir" "$work/data"
cd "$work/data" || fail "no data copy"
SDL_AUDIODRIVER=dummy "$game_binary" >"$work/game.log" 2>&1 &
game_pid=$!

has_game_window() { [[ -n "$(window_named Kavoryn)" ]]; }
wait_for 60 has_game_window || fail "no game window"
game_window=$(window_named Kavoryn)
geometry=$(xwininfo -id "$game_window")
win_x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
win_y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")

# No controller here: the first frame asks whether to go on with one, in a box of its own that
# Escape answers with No. (Where the box cannot be shown, the kit answers No by itself and the
# question goes to standard error; then the main menu simply appears.)
main_menu_shown() { shot main && [[ $(count_colour main 560 300 200 50 "$lime" 4%) -gt 30 ]]; }
box_or_menu() { [[ -n "$(window_named 'Controller Unplugged!')" ]] || main_menu_shown; }
wait_for 60 box_or_menu || fail "neither the controller question nor the main menu appeared"
box=$(window_named 'Controller Unplugged!')
if [[ -n "$box" ]]; then
    # The box sits over the game's window, which shows its plain dark picture meanwhile (the box
    # is centred, so the window's left 400 columns are clear of it).
    xwininfo -id "$game_window" | grep -q "Map State: IsViewable" || fail "the controller question came before the game's window"
    shot waiting || fail "no screenshot behind the box"
    dark=$(count_colour waiting 0 0 400 720 '#03030A' 1%)
    [[ $dark -eq 288000 ]] || fail "behind the box the window is not all dark ($dark of 288000 pixels)"
    echo "e2e: the game's window shows dark behind the controller question"
    for _ in $(seq 1 10); do
        xdotool windowfocus "$box" 2>/dev/null
        sleep 0.3
        xdotool key Escape
        wait_for 5 bash -c "! xwininfo -id $box >/dev/null 2>&1" && break
    done
    xwininfo -id "$box" >/dev/null 2>&1 && fail "the controller question could not be answered"
    echo "e2e: controller question answered No"
else
    grep -q "Controller Unplugged!" "$work/game.log" || fail "the main menu came without the controller question"
    echo "e2e: the controller question went to standard error (no box could be shown)"
fi

xdotool windowfocus "$game_window" 2>/dev/null
xdotool mousemove $((win_x + 1000)) $((win_y + 200))

# Main menu: "       Play" highlighted in its box.
wait_for 60 main_menu_shown || fail "the main menu with \"Play\" highlighted never showed"
echo "e2e: main menu shown"

# Space: the mode selection.
xdotool key space
selection_shown() { shot select && [[ $(differing main select) -gt 100000 ]] &&
    [[ $(count_colour select 315 275 220 50 "$lime" 4%) -gt 30 ]]; }
wait_for 30 selection_shown || fail "Space on \"Play\" did not lead to the mode selection"
echo "e2e: mode selection shown ($(differing main select) pixels differ from the main menu)"

# Space again: Evolved. Play is mostly the black arena with the grid.
xdotool key space
playing() { shot play && [[ $(count_colour play 0 0 1280 720 black 2%) -gt 500000 ]]; }
wait_for 30 playing || fail "Space on \"Evolved\" did not start play"
xdotool mousedown 1
xdotool keydown d
sleep 0.6
xdotool keyup d
xdotool keydown s
sleep 0.4
xdotool keyup s
shot play || fail "no screenshot of play"
xdotool mouseup 1
grid_pixels=$(count_colour play 0 0 1280 720 "$grid" 12%)
hud_pixels=$(count_colour play 150 0 350 90 "$green" 4%)
echo "e2e: play: $grid_pixels grid pixels, $hud_pixels green HUD pixels"
[[ $grid_pixels -gt 20000 ]] || fail "play shows no grid"
[[ $hud_pixels -gt 30 ]] || fail "play shows no green score in the HUD"

# Escape: the pause menu, " Continue" highlighted over "Exit Game".
xdotool key Escape
paused() { shot pause && [[ $(count_colour pause 560 300 200 50 "$lime" 4%) -gt 30 ]] &&
    [[ $(count_colour pause 560 380 200 50 "$green" 4%) -gt 30 ]]; }
wait_for 30 paused || fail "Escape did not show the pause menu with its two items"
echo "e2e: pause menu shown"

# SIGTERM is a closed window: the game ends on its own, with 0.
kill -TERM "$game_pid"
for _ in $(seq 1 60); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end within 30 s of SIGTERM"
wait "$game_pid"
status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "the game ended with $status after SIGTERM"

failed=0
echo "e2e: passed"
