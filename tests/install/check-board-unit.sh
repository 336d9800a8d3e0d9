#!/usr/bin/env bash
# The board's systemd unit and its default settings: systemd-analyze verify finds nothing to say,
# the sandbox rates as well hardened, and out of the box the board listens on loopback only.
#   bash tests/install/check-board-unit.sh <source folder> [kavoryn-board binary]
# Without the binary a stand-in takes its place in ExecStart (verify wants an executable there).
# Skipped (77) where systemd-analyze is missing.
set -uo pipefail

source=$(realpath "${1:?usage: check-board-unit.sh <source folder> [kavoryn-board binary]}")
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
work=$(mktemp -d /tmp/kavoryn-unit-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

unit=$source/packaging/board/kavoryn-board.service
defaults=$source/packaging/board/kavoryn-board.default
board=${2:-}
if [[ -z "$board" || ! -x "$board" ]]; then
    board=$work/kavoryn-board
    printf '#!/bin/sh\nexit 0\n' >"$board"
    chmod +x "$board"
fi
sed "s|^ExecStart=/usr/bin/kavoryn-board |ExecStart=$board |" "$unit" >"$work/kavoryn-board.service"
check "the stand-in is in ExecStart" grep -q "^ExecStart=$board " "$work/kavoryn-board.service"

# verify warns about unknown keys without failing: any word from it fails here.
systemd-analyze verify "$work/kavoryn-board.service" >"$work/verify" 2>&1
status=$?
check "systemd-analyze verify: clean ($(cat "$work/verify"))" test "$status" -eq 0 -a ! -s "$work/verify"
exposure=$(systemd-analyze security --offline=true "$work/kavoryn-board.service" 2>/dev/null |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
echo "systemd-analyze security: exposure $exposure (0 is the most shut in, 10 the least)"
check "exposure at most 2.0 (got '$exposure')" test -n "$exposure" -a "$(echo "${exposure:-10} <= 2.0" | bc)" -eq 1

for setting in DynamicUser=yes StateDirectory=kavoryn-board Restart=on-failure ProtectSystem=strict \
    ProtectHome=yes NoNewPrivileges=yes PrivateTmp=yes "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" \
    "EnvironmentFile=-/etc/default/kavoryn-board" "WantedBy=multi-user.target"; do
    check "the unit sets $setting" grep -qx "$setting" "$unit"
done
check "ExecStart takes the listening address, database and game data from the settings" \
    grep -qx 'ExecStart=/usr/bin/kavoryn-board --listen ${KAVORYN_BOARD_LISTEN} --db ${KAVORYN_BOARD_DB} --game-data ${KAVORYN_BOARD_GAME_DATA}' "$unit"

# Loopback, both where the unit sets its defaults and in the file an operator edits.
check "the unit's default address is loopback" grep -qx "Environment=KAVORYN_BOARD_LISTEN=127.0.0.1:[0-9]*" "$unit"
check "the default settings listen on loopback" grep -qx "KAVORYN_BOARD_LISTEN=127.0.0.1:[0-9]*" "$defaults"
check "the database lives in the state folder" grep -qx "KAVORYN_BOARD_DB=/var/lib/kavoryn-board/board.sqlite" "$defaults"
check "the settings file sets only the three known settings" \
    test -z "$(grep -v '^#\|^$' "$defaults" | grep -v '^KAVORYN_BOARD_\(LISTEN\|DB\|GAME_DATA\)=')"

finish_checks
