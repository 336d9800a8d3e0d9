#!/usr/bin/env bash
# The include rules of docs/architecture.md that the build cannot hold. The build gives each room
# only its own include roots and those of the rooms it links (cmake/Rooms.cmake; the planted-
# include test proves it refuses the rest). What it cannot say is held here:
#   - the other libraries' headers (SDL's, curl's, the board's databases'...), which a compiler
#     finds under /usr/include whatever a room links;
#   - a room reached through another room's headers that the map still keeps from direct includes;
#   - the browser's rooms, compiled by em++ alone, so never by the desktop's build.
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
libraries_of() {
    case $1 in
        kit) echo "SDL SDL_image stb_image" ;;
        mixer) echo "SDL SDL_mixer" ;;
        present) echo "SDL SDL_ttf fontconfig" ;;
        sdl) echo "SDL SDL_image SDL_ttf" ;;
        program) echo "SDL" ;;
        replay) echo "zlib" ;;
        submit) echo "curl nlohmann" ;;
        board) echo "httplib nlohmann sqlite3 argon2 libpq-fe" ;;
        web-kit) echo "stb_image zlib" ;;
    esac
}
# What those names mean: an include naming one of these is another library's, not the system's.
libraries="SDL SDL_image SDL_ttf SDL_mixer stb_image fontconfig zlib curl nlohmann httplib sqlite3 argon2 libpq-fe"

# room -> folders of ours it may not include although the build lets it (or, for the browser's
# rooms, which the desktop's build never compiles, every folder it may include).
reached_not_included() {
    case $1 in
        # ReplayFile's header brings the kit's; submitting has no use for the kit itself.
        submit) echo "platform/kit" ;;
    esac
}
browser_may_include() {
    local game="shell render render/kernels objects modes menus input audio scores"
    case $1 in
        web-kit) echo "platform/web platform/web/zlib platform/kit platform/mixer platform/present numeric platform/files" ;;
        web-program) echo "program/web platform/web $game replay platform/kit platform/mixer numeric platform/files" ;;
    esac
}

status=0
while IFS= read -r file; do
    dir=$(dirname "$file")
    room=$(room_of "$dir")
    if [[ -z $room ]]; then
        echo "$file: $dir is in no room (docs/architecture.md, cmake/Rooms.cmake and this script name them together)"
        status=1
        continue
    fi
    while IFS=: read -r line text; do
        target=$(sed -E 's/^[[:space:]]*#include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
        tdir=$(dirname "$target")
        [[ $tdir == "$dir" || $tdir == "." ]] && continue
        if [[ " $(reached_not_included "$room") " == *" $tdir "* ]]; then
            echo "$file:$line: $dir reaches $tdir only through another room's headers; it may not include $target"
            status=1
        fi
        browser=$(browser_may_include "$room")
        if [[ -n $browser && " $browser " != *" $tdir "* ]]; then
            echo "$file:$line: $dir may not include $target"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#include[[:space:]]*"' "$file" || true)
    allowed=" $(libraries_of "$room") "
    while IFS=: read -r line text; do
        header=$(sed -E 's/^[[:space:]]*#include[[:space:]]*<([^>]+)>.*/\1/' <<<"$text")
        name=${header%%/*}
        name=${name%.h}
        # SDL's own headers come as SDL.h, SDL2/SDL.h or SDL_scancode.h: all are SDL's.
        [[ $name == SDL2 || ($name == SDL_* && " $libraries " != *" $name "*) ]] && name=SDL
        [[ " $libraries " == *" $name "* ]] || continue
        if [[ $allowed != *" $name "* ]]; then
            echo "$file:$line: $dir may not include <$header>"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#include[[:space:]]*<' "$file" || true)
done < <(find . \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort)

[[ $status == 0 ]] && echo "include rules: every file keeps them"
exit $status
