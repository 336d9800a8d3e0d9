#!/usr/bin/env bash
# The include rules of docs/architecture.md, checked on every test run: each folder lists the
# folders of ours it may include; SDL headers only where the platform or the program's start is,
# ICU's only in the board.
# Prints every include that breaks a rule, with its file and line, and fails if there is one.
set -euo pipefail
src=${1:?usage: check-includes.sh SRC_DIR}
cd "$src"

game="shell render render/kernels objects modes menus input audio scores"
base="numeric platform/kit platform/mixer platform/files"

# folder -> the folders of ours it may include (its own always allowed)
allowed() {
    case $1 in
        numeric|platform/files|naming) echo "" ;;
        platform/kit|platform/mixer) echo "numeric platform/files" ;;
        render/kernels) echo "numeric" ;;
        shell|render|objects|modes|menus|input|audio|scores) echo "$game $base" ;;
        platform/sdl) echo "platform/kit platform/present platform/files numeric" ;;
        platform/present) echo "platform/kit numeric" ;;
        replay) echo "$game $base" ;;
        *) echo "ANY" ;;   # program and the features around the game
    esac
}

sdl_allowed() {
    case $1 in platform/*|program) return 0 ;; *) return 1 ;; esac
}

# ICU is the board's: the game and the browser build (which has none) check names without it.
icu_allowed() {
    case $1 in board|board/*) return 0 ;; *) return 1 ;; esac
}

status=0
while IFS= read -r file; do
    dir=$(dirname "$file")
    rules=$(allowed "$dir")
    while IFS=: read -r line text; do
        target=$(sed -E 's/^[[:space:]]*#include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
        tdir=$(dirname "$target")
        [[ $tdir == "$dir" || $tdir == "." || $rules == ANY ]] && continue
        if [[ " $rules " != *" $tdir "* ]]; then
            echo "$file:$line: $dir may not include $target"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#include[[:space:]]*"' "$file" || true)
    if ! sdl_allowed "$dir" && grep -nE '#include[[:space:]]*[<"]SDL' "$file" >/dev/null; then
        echo "$file: $dir may not include SDL headers"
        status=1
    fi
    if ! icu_allowed "$dir" && grep -nE '#include[[:space:]]*[<"]unicode/' "$file" >/dev/null; then
        echo "$file: $dir may not include ICU headers"
        status=1
    fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

[[ $status == 0 ]] && echo "include rules: every file keeps them"
exit $status
