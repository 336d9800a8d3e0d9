#!/usr/bin/env bash
# The build refuses what docs/architecture.md forbids: for each rule, a file planted in a room
# includes a header the rule keeps from it, compiled with exactly the include roots the room's
# own sources get (ROOM.roots in one of the ROOMS_DIRs: the desktop's, written by cmake/Rooms.cmake,
# and the browser build's, by cmake/KavorynWeb.cmake). The plant must fail
# because the header is not found, and the same plant with a header the room may include must
# be found, so a broken roots file cannot pass every case by refusing everything. Preprocessing
# alone answers whether an include is reachable, in a fraction of a compile.
#   check-planted-includes.sh CXX ROOMS_DIR...
set -euo pipefail
cxx=${1:?usage: check-planted-includes.sh CXX ROOMS_DIR...}
shift
rooms=()
for dir in "$@"; do [[ -d $dir ]] && rooms+=("$(cd "$dir" && pwd)"); done

# room | a header it may include | a header the map keeps from it | the rule
cases='
numeric  | numeric/Random.h           | platform/files/FileWrites.h   | numeric includes nothing of ours
files    | platform/files/FileWrites.h| numeric/Random.h              | files includes nothing of ours
kit      | numeric/Random.h           | platform/mixer/AudioSystem.h  | the kit never sees the mixer
mixer    | platform/files/FileWrites.h| platform/kit/Kit.h            | the mixer never sees the kit
kernels  | numeric/Trig.h             | render/Draw.h                 | the kernels include nothing of the renderer above them
game     | platform/kit/Kit.h         | platform/sdl/SdlKit.h         | the game never sees the SDL back end
game     | platform/mixer/AudioSystem.h| platform/present/Presenter.h | the game never sees the present path
game     | numeric/Random.h           | replay/ReplayFile.h           | the game never sees the replays
game     | render/kernels/RowWriter.h | program/CommandLine.h         | the game never sees the program
present  | platform/kit/Kit.h         | platform/sdl/SdlKit.h         | the kit owns its presenter, never the other way round
present  | numeric/Random.h           | platform/files/FileWrites.h   | the present path has no files
sdl      | platform/present/Presenter.h| shell/World.h                | the SDL back end never sees the game
replay   | shell/World.h              | program/CommandLine.h         | the replays never see the program
replay   | platform/mixer/AudioSystem.h| submit/BoardClient.h         | the replays never see submitting
settings | platform/files/FileWrites.h| replay/ReplayFile.h           | the settings use the files and the name rule alone
naming   | naming/PlayerNameRule.h    | platform/files/FileWrites.h   | the name rule needs nothing of ours
submit   | replay/ReplayFile.h        | platform/sdl/SdlKit.h         | submitting never sees the SDL back end
submit   | settings/Settings.h        | board/store/BoardStore.h      | submitting never sees the board
board    | replay/ReplayVerifier.h    | submit/BoardClient.h          | the board never links curl
board    | platform/kit/HeadlessKit.h | platform/present/Presenter.h  | the board never links the present path
board    | replay/ReplayFile.h        | shell/World.h                 | the board reaches the game only through the replays
program  | submit/SubmitCommand.h     | board/http/BoardServer.h      | the board is never linked into the game
webkit   | platform/kit/Kit.h         | platform/sdl/SdlKit.h         | the browser kit never sees the SDL back end
webkit   | platform/present/Letterbox.h| shell/World.h                | the browser kit never sees the game
webprogram | shell/World.h            | submit/BoardClient.h          | the browser build submits from its page, never through curl
webprogram | replay/ReplayVerifier.h  | program/CommandLine.h         | the browser entry never sees the desktop program
'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A plant read from standard input finds no header beside it: only the roots can answer.
cd "$work"

compile() { # roots file, header -> the compiler's complaint, if any, on stdout
    local -a flags=()
    while IFS= read -r dir; do [[ -n $dir ]] && flags+=("-I$dir"); done <"$1"
    printf '#include "%s"\n' "$2" | "$cxx" -std=c++17 -E -o /dev/null "${flags[@]}" -x c++ - 2>&1
}

status=0 checked=0
while IFS='|' read -r room allowed forbidden rule; do
    room=$(xargs <<<"$room")
    [[ -z $room ]] && continue
    allowed=$(xargs <<<"$allowed") forbidden=$(xargs <<<"$forbidden") rule=$(xargs <<<"$rule")
    roots=""
    for dir in "${rooms[@]}"; do [[ -f $dir/$room.roots ]] && roots=$dir/$room.roots; done
    if [[ -z $roots ]]; then
        echo "SKIP $room: not configured in this build (no $room.roots)"
        continue
    fi
    if ! out=$(compile "$roots" "$allowed"); then
        echo "FAIL $room: may include $allowed, but the build refused it:"
        echo "$out" | head -n 5
        status=1
        continue
    fi
    if out=$(compile "$roots" "$forbidden"); then
        echo "FAIL $room: $rule, yet a plant including $forbidden compiled"
        status=1
    elif ! grep -qF -e "$forbidden: No such file" -e "'$forbidden' file not found" <<<"$out"; then # gcc, clang
        echo "FAIL $room: a plant including $forbidden failed, but not because the header was out of reach:"
        echo "$out" | head -n 5
        status=1
    else
        echo "ok   $room: $rule ($forbidden refused)"
    fi
    checked=$((checked + 1))
done <<<"$cases"

# No case checked means no room was configured: a pass would prove nothing.
if [[ $checked == 0 ]]; then
    echo "no room's roots under ${rooms[*]:-the folders given}"
    exit 1
fi
exit $status
