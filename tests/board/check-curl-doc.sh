#!/usr/bin/env bash
# docs/board.md's submitting curl command, run as the reader would copy it, against a real board
# on loopback, with a real replay far over the 8 KB a form would be held to: answered 201.
# Only the port is changed (8080 may be taken); the key is read from where the doc says.
#   check-curl-doc.sh BOARD SOURCE_DIR
set -euo pipefail
board=$1
source=$2
work=$(mktemp -d /tmp/kavoryn-curl-doc-XXXXXX)
pid=
cleanup() {
    [[ -n $pid ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-curl-doc: FAILED: $*"; cat "$work/log" 2>/dev/null; exit 1; }

# The command: from the "# Submit" comment to the line naming the route, continuations joined.
command=$(awk '/^# Submit:/ {on = 1; next} on {print; if ($0 ~ /api\/v1\/replays$/) exit}' "$source/docs/board.md" |
          sed -e 's/\\$//' | tr '\n' ' ')
[[ $command == curl* ]] || fail "no submitting curl command found in docs/board.md"

port=$((30000 + RANDOM % 20000))
"$board" --listen "127.0.0.1:$port" --metrics-listen off --db "$work/board.sqlite" --game-data "$source/data" \
    --page-dir "$source/web/board" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done

mkdir -p "$work/home/.local/share/kavoryn" "$work/run/data"
printf '%s' 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef >"$work/home/.local/share/kavoryn/board.key"
# A real game's replay (about five minutes of play), where the doc names the file.
replay=$(sed -n 's/.*--data-binary @\([^ ]*\).*/\1/p' <<<"$command")
cp "$source/tests/determinism/long-game.kvr" "$work/run/$replay"
size=$(stat -c %s "$work/run/$replay")
(( size > 8192 )) || fail "the replay is only $size bytes"

answer=$(cd "$work/run" && HOME="$work/home" bash -c "${command//127.0.0.1:8080/127.0.0.1:$port} -s -w ' %{http_code}'")
[[ $answer == *' 201' ]] || fail "the documented command with a $size-byte replay was answered: $answer"
grep -q '"score":' <<<"$answer" || fail "answer: $answer"
echo "check-curl-doc: passed ($size bytes: $answer)"
