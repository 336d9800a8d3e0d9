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
source "$(dirname "${BASH_SOURCE[0]}")/manual-options.sh"

# Options the man page may document before the binary at hand has them: the leaderboard client's,
# built beside this page. Once --help lists them they are held to it like every other option.
documented_ahead=" --submit --board --name "

text=$(manual_text "$page")
section() { manual_section "$1" "$text"; }
environment=$(section ENVIRONMENT)

check_manual_options "$binary" "$text" "$documented_ahead"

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
