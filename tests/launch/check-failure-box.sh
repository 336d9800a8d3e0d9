#!/usr/bin/env bash
# A failure before the window opens, seen as a desktop user sees it: with a per-user folder that
# cannot be made, the real game under Xvfb shows an error box naming the reason (and no game
# window), still prints it to stderr, and exits 1 once the box is answered with Enter.
#   bash tests/launch/check-failure-box.sh <kavoryn binary> <data folder>
# Needs Xvfb, xdotool, ImageMagick and x11-utils; installs nothing itself. Where X cannot show
# SDL's box (no core fonts) the game goes on without it, and this check says so and fails.
set -uo pipefail

binary=$(realpath "${1:?usage: check-failure-box.sh <kavoryn binary> <data folder>}")
data=$(realpath "${2:?usage: check-failure-box.sh <kavoryn binary> <data folder>}")

name=failure-box
tools=(Xvfb xdotool import convert xwininfo xdpyinfo)
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"

start_display 1280 800

# An installed tree, so the game looks for its per-user folder, and an XDG_DATA_HOME under a
# plain file, which no one can make a folder in (root included).
mkdir -p "$work/usr/bin" "$work/usr/share/kavoryn" "$work/start"
cp "$binary" "$work/usr/bin/kavoryn"
ln -s "$data/images" "$data/sounds" "$work/usr/share/kavoryn/"
touch "$work/file"
(cd "$work/start" && exec env XDG_DATA_HOME="$work/file/xdg" SDL_AUDIODRIVER=dummy "$work/usr/bin/kavoryn" \
    >"$work/game.log" 2>"$work/stderr") &
game_pid=$!

box_shown() { [[ -n "$(window_named 'Kavoryn cannot start')" ]]; }
ended() { ! kill -0 "$game_pid" 2>/dev/null; }
box_or_end() { box_shown || ended; }
wait_for 60 box_or_end
box=$(window_named 'Kavoryn cannot start')
[[ -n "$box" ]] || fail "no box appeared (stderr: $(cat "$work/stderr"))"
[[ -z "$(window_named Kavoryn)" ]] || fail "a game window opened beside the box"
import -window root "$shots/box.png" 2>/dev/null || fail "no screenshot of the box"
echo "$name: the box is up: $(xwininfo -id "$box" | awk '/Width|Height/ { printf "%s ", $2 }')"
grep -q "cannot create $work/file/xdg" "$work/stderr" || fail "stderr does not name the folder: $(cat "$work/stderr")"
kill -0 "$game_pid" 2>/dev/null || fail "the game did not wait for the box to be answered"

# Enter answers it (no window manager: the box needs the focus first).
for _ in $(seq 1 10); do
    xdotool windowfocus "$box" 2>/dev/null
    sleep 0.3
    xdotool key Return
    wait_for 5 ended && break
done
ended || fail "Enter did not answer the box"
wait "$game_pid"
status=$?
game_pid=""
[[ $status -eq 1 ]] || fail "the game ended with $status, not 1"
[[ $(wc -l <"$work/stderr") -eq 1 ]] || fail "more than the one line on stderr: $(cat "$work/stderr")"

failed=0
echo "$name: passed"
