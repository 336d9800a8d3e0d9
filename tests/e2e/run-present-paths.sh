#!/usr/bin/env bash
# The real game in a virtual X display with a window manager, once on each present path
# (KAVORYN_PRESENT=software, then gpu): the main menu must look the same on both, and F11 and
# Alt+Enter must take the window to borderless fullscreen on the whole screen (the picture
# letterboxed in it) and back to its windowed size, in the menu and in play; F10 must light the
# menu with the glow and take it away again, remembering each in the settings file, with the
# same light on both paths; SIGTERM then ends the game with 0.
#
#   bash tests/e2e/run-present-paths.sh <kavoryn binary> <data folder>
#
# Needs Xvfb, openbox, xdotool, ImageMagick and x11-utils (scripts/install-deps.sh installs them).
# The screen is 1600 x 1000, taller than 16:9, so fullscreen has bars above and below.
set -uo pipefail

game_binary=$(realpath "${1:?usage: run-present-paths.sh <kavoryn binary> <data folder>}")
data_dir=$(realpath "${2:?usage: run-present-paths.sh <kavoryn binary> <data folder>}")

name=paths
tools=(Xvfb openbox xdotool import convert compare xwininfo xdpyinfo)
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# --- a display of our own, with a window manager ---
screen_w=1600
screen_h=1000
start_display "$screen_w" "$screen_h"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# --- helpers ---
# The game's window as shown: the GPU path may replace the hidden window it first made, and the
# window manager's frame carries the same title, so the viewable one that is not a frame.
game_window_id() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Kavoryn":/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" || continue
        xwininfo -children -id "$id" 2>/dev/null | grep -q '"Kavoryn":' && continue # a frame around it
        echo "$id"
        return
    done
}
# x y w h of the game window's inside, in screen pixels.
geometry() {
    game_window=$(game_window_id)
    [[ -n "$game_window" ]] || { echo "0 0 0 0"; return; }
    xwininfo -id "$game_window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
# Screenshot of the game window's inside into $shots/$1.png.
shot() {
    local x y w h
    read -r x y w h < <(geometry)
    import -window root "$shots/$1-root.png" 2>/dev/null || return 1
    convert "$shots/$1-root.png" -crop "${w}x${h}+$x+$y" +repage "$shots/$1.png"
}
lime='#B4FF00'
size_is() { [[ "$(geometry | awk '{ print $3 "x" $4 }')" == "$1" ]]; }

# The menu's items and hints do not move, unlike the ships and stars behind them: the box the
# two paths are compared in.
menu_box="420x330+430+290"
# Pixels of the menu box two screenshots differ in (beyond a 3 % fuzz).
box_differ() {
    convert "$shots/$1.png" -crop "$menu_box" +repage "$work/a.png"
    convert "$shots/$2.png" -crop "$menu_box" +repage "$work/b.png"
    compare -fuzz 3% -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ printf "%d", $1 }'
}
settings="$XDG_CONFIG_HOME/kavoryn/kavoryn.conf" # the harness's

for path in software gpu; do
    rm -rf "$work/data"
    cp -r "$data_dir" "$work/data"
    rm -rf "$XDG_CONFIG_HOME"
    (cd "$work/data" && KAVORYN_PRESENT=$path SDL_AUDIODRIVER=dummy exec "$game_binary" >"$work/game.log" 2>&1) &
    game_pid=$!
    has_game_window() { [[ -n "$(game_window_id)" ]]; }
    box_or_window() { [[ -n "$(window_named 'Controller Unplugged!')" ]] || has_game_window; }
    wait_for 60 box_or_window || fail "$path: no game window"
    box=$(window_named 'Controller Unplugged!')
    if [[ -n "$box" ]]; then
        xdotool windowfocus "$box" 2>/dev/null
        sleep 0.3
        xdotool key Escape
    fi
    main_menu_shown() { shot "menu-$path" && [[ $(count_colour "menu-$path" 560 300 200 50 "$lime" 4%) -gt 30 ]]; }
    wait_for 60 main_menu_shown || fail "$path: the main menu never showed"
    game_window=$(game_window_id)
    windowed=$(geometry | awk '{ print $3 "x" $4 }')
    [[ $windowed == 1280x720 ]] || fail "$path: the window opened at $windowed, not 1280x720"
    echo "paths: $path: main menu shown in a $windowed window"
    xdotool windowactivate --sync "$game_window" 2>/dev/null || xdotool windowfocus "$game_window"
    sleep 0.5

    # In the menu: F10 lights it and puts it out again, and the settings file follows.
    xdotool key F10
    sleep 0.7
    shot "glow-$path" || fail "no screenshot"
    lit=$(box_differ "menu-$path" "glow-$path")
    [[ $lit -gt 3000 ]] || fail "$path: F10 did not light the menu ($lit pixels changed)"
    grep -qx "glow = on" "$settings" 2>/dev/null || fail "$path: the settings file does not say glow = on"
    xdotool key F10
    sleep 0.7
    shot "unglow-$path" || fail "no screenshot"
    left=$(box_differ "menu-$path" "unglow-$path")
    [[ $left -lt 200 ]] || fail "$path: F10 again left light behind ($left pixels differ)"
    grep -qx "glow = off" "$settings" || fail "$path: the settings file does not say glow = off"
    echo "paths: $path: F10 lit $lit pixels of the menu box and put them out again"

    # In the menu: F11 in, Alt+Enter out.
    xdotool key F11
    wait_for 10 size_is "${screen_w}x${screen_h}" || fail "$path: F11 did not fill the screen ($(geometry))"
    sleep 0.5
    shot "full-$path" || fail "no screenshot"
    # 1600 x 1000 holds the picture at 1600 x 900 with 50-pixel bars above and below.
    bars=$(($(count_colour "full-$path" 0 0 1600 50 black 1%) + $(count_colour "full-$path" 0 950 1600 50 black 1%)))
    [[ $bars -eq 160000 ]] || fail "$path: fullscreen bars are not black ($bars of 160000 pixels)"
    # The highlighted item, where 560,300 200 x 50 of the picture lands at 1.25 times, 50 down.
    [[ $(count_colour "full-$path" 700 425 250 62 "$lime" 4%) -gt 30 ]] || fail "$path: no highlighted item in fullscreen"
    echo "paths: $path: F11 in the menu: ${screen_w}x${screen_h}, letterboxed"
    xdotool key alt+Return
    wait_for 10 size_is 1280x720 || fail "$path: Alt+Enter did not bring the window back ($(geometry))"
    echo "paths: $path: Alt+Enter: back to 1280x720"

    # In play: Alt+Enter in, F11 out, and the game goes on.
    xdotool key space
    sleep 1
    xdotool key space
    sleep 1
    xdotool key alt+Return
    wait_for 10 size_is "${screen_w}x${screen_h}" || fail "$path: Alt+Enter in play did not fill the screen"
    sleep 0.5
    shot "play-$path"
    [[ $(count_colour "play-$path" 0 50 1600 900 black 3%) -gt 700000 ]] || fail "$path: play does not show in fullscreen"
    xdotool key F11
    wait_for 10 size_is 1280x720 || fail "$path: F11 in play did not bring the window back"
    kill -0 "$game_pid" 2>/dev/null || fail "$path: the game ended"
    echo "paths: $path: toggled in play both ways"

    kill -TERM "$game_pid"
    wait_for 30 bash -c "! kill -0 $game_pid 2>/dev/null" || fail "$path: the game did not end after SIGTERM"
    wait "$game_pid"
    status=$?
    game_pid=""
    [[ $status -eq 0 ]] || fail "$path: the game ended with $status after SIGTERM"
done

# The same menu on both paths: the still parts match but for text anti-aliasing.
convert "$shots/menu-software.png" -crop "$menu_box" +repage "$work/a.png"
convert "$shots/menu-gpu.png" -crop "$menu_box" +repage "$work/b.png"
differ=$(compare -fuzz 3% -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ printf "%d", $1 }')
echo "paths: menu items on both paths: $differ of 138600 pixels differ"
[[ $differ -lt 1400 ]] || fail "the two paths show different menus ($differ pixels differ)"
differ=$(box_differ glow-software glow-gpu)
echo "paths: lit menu items on both paths: $differ of 138600 pixels differ"
[[ $differ -lt 1400 ]] || fail "the two paths light the menu differently ($differ pixels differ)"

failed=0
echo "paths: passed"
