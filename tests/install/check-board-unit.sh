#!/usr/bin/env bash
# The board's systemd unit and its settings file, as built (packaging/board) or as packaged:
# systemd-analyze verify finds nothing to say, the sandbox rates as well hardened, and out of the
# box the board listens on loopback only, with the installed game's data as its built-in default.
#   bash tests/install/check-board-unit.sh <unit> <settings file> [kavoryn-board binary]
# Without the binary a stand-in takes its place in ExecStart (verify wants an executable there).
# Skipped (77) where systemd-analyze is missing. Sourced checks.sh counts; run alone it finishes.
set -uo pipefail

unit=$(realpath "${1:?usage: check-board-unit.sh <unit> <settings file> [kavoryn-board binary]}")
defaults=$(realpath "${2:?usage: check-board-unit.sh <unit> <settings file> [kavoryn-board binary]}")
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
work=$(mktemp -d /tmp/kavoryn-unit-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

board=${3:-}
if [[ -z "$board" || ! -x "$board" ]]; then
    board=$work/kavoryn-board
    printf '#!/bin/sh\nexit 0\n' >"$board"
    chmod +x "$board"
fi
sed -E "s|^ExecStart=/[^ ]*/kavoryn-board |ExecStart=$board |" "$unit" >"$work/kavoryn-board.service"
check "the stand-in is in ExecStart" grep -q "^ExecStart=$board " "$work/kavoryn-board.service"

# verify warns about unknown keys without failing: any word from it fails here. --man=no: the
# manual page the unit's Documentation names comes with the package, not installed here (the
# package's test reads it).
systemd-analyze verify --man=no "$work/kavoryn-board.service" >"$work/verify" 2>&1
status=$?
check "systemd-analyze verify: clean ($(cat "$work/verify"))" test "$status" -eq 0 -a ! -s "$work/verify"
exposure=$(systemd-analyze security --offline=true "$work/kavoryn-board.service" 2>/dev/null |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
echo "systemd-analyze security: exposure $exposure (0 is the most shut in, 10 the least)"
check "exposure at most 2.0 (got '$exposure')" test -n "$exposure" -a "$(echo "${exposure:-10} <= 2.0" | bc)" -eq 1

for setting in DynamicUser=yes StateDirectory=kavoryn-board Restart=on-failure ProtectSystem=strict \
    ProtectHome=yes NoNewPrivileges=yes PrivateTmp=yes "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" \
    "WantedBy=multi-user.target" "Documentation=man:kavoryn-board(1)"; do
    check "the unit sets $setting" grep -qx "$setting" "$unit"
done
check "the unit reads the settings file" grep -qx "EnvironmentFile=-/[^ ]*/default/kavoryn-board" "$unit"
check "ExecStart takes the listening address, database and further options from the settings" \
    grep -qxE 'ExecStart=/[^ ]*/kavoryn-board --listen \$\{KAVORYN_BOARD_LISTEN\} --db \$\{KAVORYN_BOARD_DB\} \$KAVORYN_BOARD_OPTIONS' "$unit"
# The board's own default is the installed game's data, so the unit names none that could drift.
check "the unit names no game data folder" test -z "$(grep -- '--game-data\|GAME_DATA' "$unit")"

# Loopback, both where the unit sets its defaults and in the file an operator edits.
check "the unit's default address is loopback" grep -qx "Environment=KAVORYN_BOARD_LISTEN=127.0.0.1:[0-9]*" "$unit"
check "the default settings listen on loopback" grep -qx "KAVORYN_BOARD_LISTEN=127.0.0.1:[0-9]*" "$defaults"
check "the database lives in the state folder" grep -qx "KAVORYN_BOARD_DB=/var/lib/kavoryn-board/board.sqlite" "$defaults"
check "the settings file sets only the three known settings" \
    test -z "$(grep -v '^#\|^$' "$defaults" | grep -v '^KAVORYN_BOARD_\(LISTEN\|DB\|OPTIONS\)=')"
check "no further options out of the box" grep -qx "KAVORYN_BOARD_OPTIONS=" "$defaults"

finish_checks
