#!/usr/bin/env bash
# The Windows game under Wine, in a prefix made for this run, held to the Linux game:
#   1. --verify on every golden replay and the long game prints what the Linux game prints (line
#      ends aside), and a damaged replay is refused the same way, with the same exit code;
#   2. the frame tracer's screen and object hashes of the long game agree on every frame;
#   3. the game played on a virtual X display, started as from the portable zip in a folder with
#      no data: two games of Evolved, each ending by itself, write the score file, the best and the
#      last game into %LOCALAPPDATA%\Kavoryn (the second replacing the first's files), the main
#      menu looks as the Linux window's does, and the Linux game verifies both replays;
#   4. a replay sent to a board on loopback by the Windows game (WinHTTP) is verified and ranked, and
#      its key is kept in the per-user folder;
#   5. the NSIS installer installs silently, the game starts from its Start-menu entry, and the
#      uninstaller removes everything it installed, leaving the per-user folder.
#
#   bash tests/windows/check-windows.sh <linux build folder> <windows build folder>
#
# Needs Wine, Xvfb, xdotool, ImageMagick and x11-utils (scripts/install-deps.sh --windows). Each
# step prints how long it took. KAVORYN_E2E_KEEP=1 keeps the prefix, screenshots and logs.
set -uo pipefail

linux=$(realpath "${1:?usage: check-windows.sh <linux build> <windows build>}")
windows=$(realpath "${2:?usage: check-windows.sh <linux build> <windows build>}")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine=${KAVORYN_WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

name=windows
tools=(Xvfb xdotool import convert compare xwininfo xdpyinfo "$wine" "$wineserver")
source "$source_dir/tests/e2e/harness.sh"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's own processes go with the display, before the harness removes the folder.
board_pid=""
trap '[[ -n "$board_pid" ]] && kill -TERM "$board_pid" 2>/dev/null; "$wineserver" -k 2>/dev/null; cleanup' EXIT

step_start=$SECONDS
step() {
    echo "windows: $1 ($((SECONDS - step_start)) s)"
    step_start=$SECONDS
}

# ---- a fresh prefix, made headless ----
env -u DISPLAY "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"
"$wineserver" -w
# Tahoma lies in every Windows' Fonts folder; a new prefix holds none of its own.
cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || fail "no Tahoma (fonts-wine)"
step "fresh Wine prefix made"

# ---- 1. the same verdicts ----
cd "$source_dir/data" || fail "no data folder"
replays=("$source_dir"/tests/replays/*.kvr "$source_dir/tests/determinism/long-game.kvr")
head -c 2000 "$source_dir/tests/replays/evolved.kvr" >"$work/damaged.kvr"
for replay in "${replays[@]}" "$work/damaged.kvr"; do
    relative=$(realpath --relative-to=. "$replay")
    expected=$(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$linux/kavoryn" --verify "$relative" 2>&1)
    expected_status=$?
    got=$(env -u DISPLAY "$wine" "$windows/kavoryn.exe" --verify "$relative" 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}")
    got_status=$?
    # A message names the file as each system spells its full path (Z:\tmp\... under Wine).
    base=$(basename "$replay")
    expected=$(sed "s#[^ ]*$base#$base#" <<<"$expected")
    got=$(sed "s#[^ ]*$base#$base#" <<<"$got")
    [[ "$got" == "$expected" && $got_status -eq $expected_status ]] ||
        fail "--verify $relative: Linux printed '$expected' ($expected_status), Windows '$got' ($got_status)"
    echo "windows: --verify $(basename "$replay"): $got ($got_status)"
done
step "every replay verified as on Linux"

# ---- 2. the same frames ----
SDL_AUDIODRIVER=dummy "$linux/kavoryn_frame_trace" ../tests/determinism/long-game.kvr >"$work/trace-linux.txt" ||
    fail "the Linux frame trace failed"
env -u DISPLAY "$wine" "$windows/kavoryn_frame_trace.exe" ../tests/determinism/long-game.kvr |
    tr -d '\r' >"$work/trace-windows.txt" || fail "the Windows frame trace failed"
cmp -s "$work/trace-linux.txt" "$work/trace-windows.txt" ||
    fail "the frame traces differ first at: $(diff "$work/trace-linux.txt" "$work/trace-windows.txt" | head -n 3)"
echo "windows: $(wc -l <"$work/trace-linux.txt") trace lines identical"
step "the long game's frames agree"

# ---- 3. the played game ----
# The prefix's session started without a display; the game's must start with one.
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
start_display 1600 900
# As unpacked from the zip: kavoryn.exe with data/ beside it, started from elsewhere.
mkdir -p "$work/portable" "$work/elsewhere"
cp "$windows/kavoryn.exe" "$work/portable/"
cp -r "$source_dir/data" "$work/portable/data"
user_folder=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Local' | head -n 1)
[[ -n "$user_folder" ]] || fail "the prefix has no AppData/Local"
user_folder="$user_folder/Kavoryn"

shot() {
    import -window root "$shots/$1-root.png" 2>/dev/null || return 1
    convert "$shots/$1-root.png" -crop "1280x720+$win_x+$win_y" +repage "$shots/$1.png"
}
lime='#B4FF00'
main_menu_shown() { shot "$1" && [[ $(count_colour "$1" 560 300 200 50 "$lime" 4%) -gt 30 ]]; }

# Starts the game (Linux's or Windows') and waits for its main menu; the controller question,
# asked first, is answered No with Escape.
start_game() {
    local label=$1 folder=$2
    shift 2
    (cd "$folder" && SDL_AUDIODRIVER=dummy "$@" >"$work/game.log" 2>&1) &
    game_pid=$!
    has_window() { [[ -n "$(window_named Kavoryn)" ]]; }
    wait_for 90 has_window || fail "$label: no game window"
    game_window=$(window_named Kavoryn)
    local geometry
    geometry=$(xwininfo -id "$game_window")
    win_x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
    win_y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
    for _ in $(seq 1 60); do
        main_menu_shown "$label-main" && break
        local box
        box=$(window_named 'Controller Unplugged!')
        if [[ -n "$box" ]]; then
            xdotool windowfocus "$box" 2>/dev/null
            xdotool key Escape
        fi
        sleep 1
    done
    main_menu_shown "$label-main" || fail "$label: the main menu never showed"
    xdotool windowfocus "$game_window" 2>/dev/null
    xdotool mousemove $((win_x + 1000)) $((win_y + 200))
    # Settled, for the comparison of the two menus.
    sleep 2
    shot "$label-menu" || fail "$label: no screenshot of the main menu"
}

stop_game() {
    kill -TERM "$game_pid" 2>/dev/null
    "$wineserver" -k 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
}

score_lines() { [[ -f "$user_folder/evolvedScore.txt" ]] && tr -d '\r' <"$user_folder/evolvedScore.txt" | grep -c .; }
has_lines() { [[ "$(score_lines)" == "$1" ]]; }

# Evolved from the selection (its first item); the player stands still until the game ends.
play_evolved() {
    xdotool key space
    sleep 1
    xdotool key space
}

start_game windows "$work/elsewhere" "$wine" "$work/portable/kavoryn.exe"
step "the Windows game's main menu shown"
play_evolved
wait_for 180 has_lines 1 || fail "the first game wrote no score line into $user_folder"
cp "$user_folder/lastGame.kvr" "$work/first-last.kvr" || fail "the first game left no lastGame.kvr"
echo "windows: first game: score $(head -n 1 "$user_folder/evolvedScore.txt" | tr -d '\r')"
# Game over: "Play Again" leads back to the selection.
sleep 3
xdotool key space
sleep 1
play_evolved
wait_for 180 has_lines 2 || fail "the second game did not add its line ($(score_lines) lines)"
sleep 2
stop_game
step "two games played under Wine"

cmp -s "$work/first-last.kvr" "$user_folder/lastGame.kvr" && fail "the second game did not replace lastGame.kvr"
ls -A "$user_folder" | grep -q '\.new$' && fail "staged files left in $user_folder: $(ls -A "$user_folder")"
for kept in lastGame.kvr evolvedBest.kvr; do
    [[ -f "$user_folder/$kept" ]] || fail "no $kept in $user_folder"
    (cd "$source_dir/data" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$linux/kavoryn" --verify "$user_folder/$kept") \
        >"$work/verify.txt" 2>&1 || fail "Linux does not verify the Windows $kept: $(cat "$work/verify.txt")"
    echo "windows: Linux verifies the Windows $kept: $(cat "$work/verify.txt")"
done
[[ -d "$work/portable/data" && -z "$(find "$work/portable" "$work/elsewhere" -name '*Score.txt')" ]] ||
    fail "score files written outside the per-user folder"
step "the Windows game's files read and verified on Linux"

# ---- 4. submitting ----
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$linux/kavoryn-board" --listen "127.0.0.1:$port" --db "$work/board.sqlite" --game-data "$source_dir/data" \
    >"$work/board.log" 2>&1 &
board_pid=$!
board_up() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; }
wait_for 30 board_up || fail "the board did not start (see $work/board.log)"
(cd "$work/elsewhere" && "$wine" "$work/portable/kavoryn.exe" --submit "$source_dir/tests/replays/evolved.kvr" \
    --board "http://127.0.0.1:$port" --name Wine) 2>&1 | tr -d '\r' >"$work/submit.txt"
submit_status=${PIPESTATUS[0]}
kill -TERM "$board_pid" 2>/dev/null
wait "$board_pid" 2>/dev/null
board_pid=""
[[ $submit_status -eq 0 ]] && grep -q '^accepted: evolved score 4550, rank 1 (602 frames' "$work/submit.txt" ||
    fail "the Windows game's submission: $(cat "$work/submit.txt") ($submit_status)"
[[ -f "$user_folder/board.key" ]] || fail "no board.key in $user_folder"
echo "windows: $(cat "$work/submit.txt")"
step "a replay sent to a board through WinHTTP"

# ---- 5. the installer ----
setup=$(ls "$windows"/kavoryn-*-windows-x64-setup.exe 2>/dev/null | head -n 1)
[[ -n "$setup" ]] || fail "no installer in $windows (make windows-package)"
"$wine" "$setup" /S >"$work/setup.log" 2>&1 || fail "the installer failed (see $work/setup.log)"
"$wineserver" -w
installed="$WINEPREFIX/drive_c/Program Files/Kavoryn"
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kavoryn.lnk"
for file in kavoryn.exe uninstall.exe LICENSE.txt THIRD-PARTY-NOTICES.txt data/images/bullet.png; do
    [[ -f "$installed/$file" ]] || fail "the installer put no $file into $installed"
done
[[ -f "$entry" ]] || fail "the installer made no Start-menu entry"
start_game installed "$work/elsewhere" "$wine" start /wait /unix "$entry"
stop_game
step "installed; the game started from its Start-menu entry"
"$wine" "$installed/uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
"$wineserver" -w
[[ ! -e "$installed" && ! -e "$entry" ]] ||
    fail "the uninstaller left $(find "$installed" "$entry" 2>/dev/null | head -n 5)"
[[ -f "$user_folder/evolvedScore.txt" ]] || fail "the uninstaller removed the per-user folder"
step "uninstalled, the per-user folder kept"

# The Linux window's main menu, for the comparison.
cp -r "$source_dir/data" "$work/linux-data"
start_game linux "$work/linux-data" "$linux/kavoryn"
kill -TERM "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=""
differ=$(compare -metric AE "$shots/windows-menu.png" "$shots/linux-menu.png" null: 2>&1 | awk '{ printf "%d", $1 }')
echo "windows: main menu: $differ pixels differ from the Linux window's"
[[ "$differ" == 0 ]] || fail "the main menu under Wine differs from the Linux window's in $differ pixels"
step "the main menu as on Linux"

failed=0
echo "windows: passed"
