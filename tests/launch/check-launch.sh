#!/usr/bin/env bash
# The real binary as a user starts it: its exit codes and what it writes where.
#   bash tests/launch/check-launch.sh <kavoryn binary> <data folder>
# Runs on SDL's dummy video and audio drivers, except where it checks what happens with no
# display at all. An installed tree is faked in a temporary folder (a copy of the binary in
# usr/bin, links to the data in usr/share/kavoryn), so the per-user folder is tried without
# installing anything. Installs nothing itself.
set -uo pipefail

binary=$(realpath "${1:?usage: check-launch.sh <kavoryn binary> <data folder>}")
data=$(realpath "${2:?usage: check-launch.sh <kavoryn binary> <data folder>}")
work=$(mktemp -d /tmp/kavoryn-launch-XXXXXX)
failures=0
passes=0
trap 'rm -rf "$work"' EXIT
# Background jobs of a script ignore SIGINT unless job control is on, and SDL leaves an ignored
# signal alone: the Ctrl+C case needs the game to start with SIGINT at its default.
set -m

check() { # check <what> <condition...>
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

# A fake installed tree under $work/$1 with every data file but $2 (e.g. sounds/fire_normal.wav).
make_tree() {
    local tree=$work/$1 leave_out=${2:-}
    mkdir -p "$tree/usr/bin" "$tree/usr/share/kavoryn"
    cp "$binary" "$tree/usr/bin/kavoryn"
    (cd "$data" && find images sounds -type d) | while read -r d; do mkdir -p "$tree/usr/share/kavoryn/$d"; done
    (cd "$data" && find images sounds -type f) | while read -r f; do
        [[ "$f" == "$leave_out" ]] || ln -s "$data/$f" "$tree/usr/share/kavoryn/$f"
    done
    echo "$tree/usr/bin/kavoryn"
}

# run <timeout s> <command...>: runs to its end; sets status, out, err, seconds.
run() {
    local limit=$1
    shift
    local start=$(date +%s.%N)
    timeout -k 5 "$limit" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# Whether process $1 has its own handler for signal number $2 (SDL's, once the kit started).
catches() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (((0x$mask >> ($2 - 1)) & 1))
}

# play_until_signal <signal> <binary> [env options and settings...]: starts the game in $work/start on the dummy
# drivers, waits until SDL catches the signal, sends it, and sets status to the exit code.
play_until_signal() {
    local signal=$1 game=$2
    shift 2
    local number
    number=$(kill -l "$signal")
    mkdir -p "$work/start"
    (cd "$work/start" && exec env "$@" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" \
        >"$work/out" 2>"$work/err" </dev/null) &
    local pid=$!
    for _ in $(seq 1 300); do
        catches "$pid" "$number" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "-$signal" "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null && echo "the game outlived $signal by 10 s"
    wait "$pid"
    status=$?
}

# --- the command line ---
run 10 "$binary" --help
check "--help exits 0 with the usage on stdout" test "$status" -eq 0 -a -z "$err"
check "--help names --version" grep -q -- "--version" <<<"$out"
run 10 "$binary" --version
check "--version exits 0 and prints 'kavoryn <version>'" grep -qx "kavoryn [0-9][0-9.]*" <<<"$out"
check "--version says nothing else" test "$status" -eq 0 -a -z "$err"
run 10 "$binary" --no-such-option
check "a wrong option exits 2 (got $status)" test "$status" -eq 2
check "a wrong option is named on stderr" grep -q -- "--no-such-option" <<<"$err"

# --- no display ---
for display in "" ":$((RANDOM % 1000 + 4000))"; do
    if [[ -z "$display" ]]; then
        run 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$binary"
    else
        run 20 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$binary"
    fi
    what="no display (DISPLAY='$display')"
    check "$what: exit 1 (got $status)" test "$status" -eq 1
    check "$what: one line on stderr (got: $err)" test "$(wc -l <"$work/err")" -eq 1
    check "$what: the line says a graphical display is needed" grep -q "graphical display" <<<"$err"
    echo "$what: ended in $seconds s"
done

# --- missing files: the box (which the dummy driver cannot show, so it goes to stderr), then 1 ---
for missing in sounds/fire_normal.wav images/main_menu_bg.png; do
    game=$(make_tree "missing-${missing//\//-}" "$missing")
    mkdir -p "$work/empty"
    run 60 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg-missing" \
        bash -c 'cd "$1" && exec "$2"' _ "$work/empty" "$game"
    check "missing $missing: exit 1 (got $status)" test "$status" -eq 1
    check "missing $missing: named on stderr" grep -q "$missing" <<<"$err"
done

# --- signals end the game like a closed window; the per-user folder ---
game=$(make_tree installed)
play_until_signal TERM "$game" XDG_DATA_HOME="$work/xdg"
check "SIGTERM: exit 0 (got $status; stderr: $(cat "$work/err"))" test "$status" -eq 0
check "SIGTERM: the per-user folder links the installed images" \
    test "$(readlink "$work/xdg/kavoryn/images")" = "$work/installed/usr/share/kavoryn/images"
check "SIGTERM: the per-user folder links the installed sounds" \
    test "$(readlink "$work/xdg/kavoryn/sounds")" = "$work/installed/usr/share/kavoryn/sounds"
check "the start folder stays empty" test -z "$(ls -A "$work/start")"
check "nothing half-written in the per-user folder" test -z "$(find "$work/xdg" -name '*.tmp')"

play_until_signal INT "$game" -u XDG_DATA_HOME HOME="$work/home"
check "SIGINT: exit 0 (got $status; stderr: $(cat "$work/err"))" test "$status" -eq 0
check "SIGINT: without XDG_DATA_HOME the folder is ~/.local/share/kavoryn" \
    test -L "$work/home/.local/share/kavoryn/images" -a -L "$work/home/.local/share/kavoryn/sounds"
check "the start folder still stays empty" test -z "$(ls -A "$work/start")"

# --- a per-user folder that cannot be made: said on stderr, and as a box where one can show;
# the dummy driver cannot show one, so the call must fail fast rather than hang ---
touch "$work/not-a-folder"
run 30 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/not-a-folder/xdg" \
    bash -c 'cd "$1" && exec "$2"' _ "$work/empty" "$game"
check "no per-user folder: exit 1 (got $status)" test "$status" -eq 1
check "no per-user folder: the reason on stderr (got: $err)" grep -q "cannot create $work/not-a-folder/xdg" <<<"$err"
check "no per-user folder: over within 10 s, no box waited for (took $seconds s)" test "$(echo "$seconds < 10" | bc)" -eq 1

# --- a folder with its own data (make run's data/) is played in, and nothing else is made ---
mkdir -p "$work/checkout"
ln -s "$data/images" "$work/checkout/images"
ln -s "$data/sounds" "$work/checkout/sounds"
rmdir "$work/start" && ln -s "$work/checkout" "$work/start"
play_until_signal TERM "$binary" XDG_DATA_HOME="$work/xdg-checkout"
check "a data folder: exit 0 after SIGTERM (got $status)" test "$status" -eq 0
check "a data folder: no per-user folder made" test ! -e "$work/xdg-checkout"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
