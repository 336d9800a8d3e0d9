#!/usr/bin/env bash
# The include rules of docs/architecture.md that the build cannot hold. The build gives each room
# only its own include roots and those of the rooms it links (cmake/Rooms.cmake; the planted-
# include test proves it refuses the rest). What it cannot say is held here:
#   - the other libraries' headers (SDL's, curl's, the board's databases'...), which a compiler
#     finds under /usr/include whatever a room links;
#   - a room reached through another room's headers that the map still keeps from direct includes.
# Every folder under src/ belongs to a room here: a new folder fails until it is given one.
# Prints every include that breaks a rule, with its file and line, and fails if there is one.
set -euo pipefail
src=${1:?usage: check-includes.sh SRC_DIR}
cd "$src"

# folder -> its room
room_of() {
    case $1 in
        numeric) echo numeric ;;
        platform/files) echo files ;;
        platform/kit) echo kit ;;
        platform/mixer) echo mixer ;;
        render/kernels) echo kernels ;;
        shell|render|objects|modes|menus|input|audio|scores) echo game ;;
        platform/present) echo present ;;
        platform/sdl) echo sdl ;;
        replay) echo replay ;;
        naming) echo naming ;;
        mode) echo mode ;;
        settings) echo settings ;;
        submit) echo submit ;;
        board|board/*) echo board ;;
        program) echo program ;;
        platform/web|platform/web/zlib) echo web-kit ;;
        program/web) echo web-program ;;
        *) echo "" ;;
    esac
}

# room -> the other libraries' headers it may include (the first part of the name, as in
# <curl/curl.h> or <sqlite3.h>); none for a room not named.
declare -A allowed_libraries=(
    [kit]="SDL SDL_image stb_image"
    [mixer]="SDL SDL_mixer"
    [present]="SDL SDL_ttf fontconfig"
    [sdl]="SDL SDL_image SDL_ttf"
    [program]="SDL"
    [replay]="zlib"
    [submit]="curl nlohmann"
    [board]="boost nlohmann sqlite3 argon2 libpq-fe unicode zlib brotli"
    [web-kit]="stb_image zlib"
)
# What those names mean: an include naming one of these is another library's, not the system's.
libraries="SDL SDL_image SDL_ttf SDL_mixer stb_image fontconfig zlib curl nlohmann httplib boost brotli sqlite3 argon2 libpq-fe unicode"

# room -> folders of ours it may not include although the build lets it.
declare -A reached=(
    # ReplayFile's header brings the kit's; submitting has no use for the kit itself.
    [submit]="platform/kit"
)

# ICU is the board's: the game and the browser build (which has none) check names without it.
icu_allowed() {
    case $1 in board|board/*) return 0 ;; *) return 1 ;; esac
}

status=0
declare -A rooms=()
while IFS= read -r file; do
    dir=${file%/*}
    [[ -n ${rooms[$dir]+set} ]] && continue
    rooms[$dir]=$(room_of "$dir")
    [[ -n ${rooms[$dir]} ]] && continue
    echo "$file: $dir is in no room (docs/architecture.md, cmake/Rooms.cmake and this script name them together)"
    status=1
done < <(find . \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort)

# One pass over every include of every file: a fork per line would take most of a minute.
quoted='^[[:space:]]*#include[[:space:]]*"([^"]+)"'
angled='^[[:space:]]*#include[[:space:]]*<([^>]+)>'
while IFS=: read -r file line text; do
    dir=${file%/*}
    room=${rooms[$dir]}
    [[ -z $room ]] && continue
    if [[ $text =~ $quoted ]]; then
        target=${BASH_REMATCH[1]}
        tdir=${target%/*}
        [[ $tdir == "$target" || $tdir == "$dir" ]] && continue
        if [[ " ${reached[$room]:-} " == *" $tdir "* ]]; then
            echo "$file:$line: $dir reaches $tdir only through another room's headers; it may not include $target"
            status=1
        fi
    elif [[ $text =~ $angled ]]; then
        header=${BASH_REMATCH[1]}
        name=${header%%/*}
        name=${name%.h}
        # SDL's own headers come as SDL.h, SDL2/SDL.h or SDL_scancode.h: all are SDL's.
        [[ $name == SDL2 || ($name == SDL_* && " $libraries " != *" $name "*) ]] && name=SDL
        [[ " $libraries " == *" $name "* ]] || continue
        if [[ " ${allowed_libraries[$room]:-} " != *" $name "* ]]; then
            echo "$file:$line: $dir may not include <$header>"
            status=1
        fi
    fi
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -print0 | sed -z 's#^\./##' | sort -z |
         xargs -0 grep -nH -E '^[[:space:]]*#include' || true)

[[ $status == 0 ]] && echo "include rules: every file keeps them"
exit $status
