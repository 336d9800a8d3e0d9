#!/usr/bin/env bash
# The board's API tests again, on PostgreSQL 15: a throw-away cluster made here in a temporary
# folder (initdb, pg_ctl, a unix socket only: nothing listens on the network) and removed after.
# PostgreSQL refuses to run as root, so as root the cluster belongs to the unprivileged user
# kavoryn-test (made once with useradd when missing).
#   run-postgres.sh COMMAND [ARGS...]   runs the command with KAVORYN_BOARD_TEST_DB set to the cluster
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x $bin/initdb ]] || { echo "run-postgres.sh: PostgreSQL's server is not installed (make test installs it)"; exit 1; }

as_owner=()
if [[ $(id -u) -eq 0 ]]; then
    id kavoryn-test >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin kavoryn-test
    as_owner=(runuser -u kavoryn-test --)
fi

work=$(mktemp -d /tmp/kavoryn-pg-XXXXXX)
chmod 755 "$work"
[[ ${#as_owner[@]} -gt 0 ]] && chown kavoryn-test "$work"
cleanup() {
    "${as_owner[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

"${as_owner[@]}" "$bin/initdb" -D "$work/data" -U kavoryn -A trust --no-sync -E UTF8 --locale=C.UTF-8 >"$work/initdb.log" 2>&1 \
    || { cat "$work/initdb.log"; exit 1; }
port=$((20000 + RANDOM % 20000))
"${as_owner[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
    -o "-k $work -c listen_addresses= -p $port -c fsync=off" start >/dev/null \
    || { cat "$work/server.log"; exit 1; }
"${as_owner[@]}" "$bin/createdb" -h "$work" -p "$port" -U kavoryn board

export KAVORYN_BOARD_TEST_DB="postgresql://kavoryn@/board?host=$work&port=$port"
"$@"
