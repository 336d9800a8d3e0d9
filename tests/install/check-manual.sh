#!/usr/bin/env bash
# The man page against the program it documents, so neither drifts: every option `kavoryn --help`
# lists is in the synopsis and in OPTIONS with the same value name, and every option OPTIONS
# documents is one --help lists; every environment variable the game's code reads is in
# ENVIRONMENT; the keys and the files a player needs are there.
#   bash tests/install/check-manual.sh <kavoryn binary> <man page as built> <source folder>
# Needs groff-base (scripts/install-deps.sh --test).
set -uo pipefail

binary=${1:?usage: check-manual.sh <kavoryn binary> <man page> <source folder>}
page=${2:?usage: check-manual.sh <kavoryn binary> <man page> <source folder>}
source=${3:?usage: check-manual.sh <kavoryn binary> <man page> <source folder>}
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Options the man page may document before the binary at hand has them: the leaderboard client's,
# built beside this page. Once --help lists them they are held to it like every other option.
documented_ahead=" --submit --board --name "

# The page as a reader sees it, wide enough that no option line wraps; one section by name.
text=$(groff -man -Tutf8 -rLL=200n -P-cbou "$page" 2>/dev/null)
section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name) } inside' <<<"$text"; }
synopsis=$(section SYNOPSIS)
environment=$(section ENVIRONMENT)

# "--replay FILE", "--help" ...: from --help's option lines, and from the tags of OPTIONS.
options_in() { sed -nE 's/^ {2,7}(-[a-zA-Z], | {4})?(--[a-z-]+)( [A-Z][A-Za-z0-9.]*)?( .*)?$/\2\3/p'; }
help_options=$("$binary" --help | options_in)
page_options=$(section OPTIONS | grep -E '^ {7}-' | options_in)
check "--help lists options ($(tr '\n' ' ' <<<"$help_options"))" test -n "$help_options"
check "OPTIONS documents options ($(tr '\n' ' ' <<<"$page_options"))" test -n "$page_options"

while read -r option value; do
    check "$option${value:+ $value}: in OPTIONS as --help shows it" grep -qxF -- "$option${value:+ $value}" <<<"$page_options"
    check "$option: in the synopsis" grep -qE -- "(^|[[ ])$option(\]| |$)" <<<"$synopsis"
    [[ -z "$value" ]] || check "$option $value: the synopsis names its $value" grep -qF -- "$option $value" <<<"$synopsis"
done <<<"$help_options"
while read -r option value; do
    grep -qx -- "$option${value:+ $value}" <<<"$help_options" && continue
    if [[ "$documented_ahead" == *" $option "* ]] && ! grep -q -- "^$option\b" <<<"$help_options"; then
        echo "note: $option is documented ahead of this binary's --help"
        continue
    fi
    check "$option${value:+ $value}: documented, and --help lists it so" false
done <<<"$page_options"

# Every variable the game reads by name (the board server is its own program with its own page).
variables=$(grep -rhoE '(getenv|environment)\("[A-Z_][A-Z0-9_]*"\)' "$source/src" --include='*.cpp' \
    --exclude-dir=board | sed -E 's/.*\("([A-Z0-9_]+)"\)/\1/' | sort -u)
check "the game's code reads variables ($(tr '\n' ' ' <<<"$variables"))" test -n "$variables"
for variable in $variables; do
    check "ENVIRONMENT documents $variable" grep -qE "^ {7}(.*[ ,])?$variable([ ,]|$)" <<<"$environment"
done

keys=$(section KEYS)
for key in F11 Alt+Enter Escape Enter; do
    check "KEYS names $key" grep -qw -- "$key" <<<"$keys"
done
check "the controller question's answers: Enter Yes, Escape No" grep -q "Enter answers Yes, Escape answers No" <<<"$text"
check "no word that the menus lack a back item" test -z "$(grep -i "no back item" <<<"$text")"
files=$(section FILES)
for file in '$XDG_DATA_HOME/kavoryn/' '~/.local/share/kavoryn/' evolvedScore.txt deadlineScore.txt wavesScore.txt \
    lastGame.kvr evolvedBest.kvr deadlineBest.kvr wavesBest.kvr '$XDG_CONFIG_HOME/kavoryn/kavoryn.conf'; do
    check "FILES names $file" grep -qF -- "$file" <<<"$files"
done

finish_checks
