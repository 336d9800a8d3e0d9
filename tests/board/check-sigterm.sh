#!/usr/bin/env bash
# kavoryn-board on SIGTERM: a submission already being verified is still answered 201 and kept,
# the process exits 0, and its log holds one line per request and never the key. On SIGHUP it
# goes on serving and logs to a new file where the old one was moved from; /healthz says
# "watch" only when the browser build's pages are there.
#   check-sigterm.sh BOARD SOURCE_DIR
set -euo pipefail
board=$1
source=$2
work=$(mktemp -d /tmp/kavoryn-sigterm-XXXXXX)
pid=
cleanup() {
    [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-sigterm: FAILED: $*"; cat "$work/log" 2>/dev/null; exit 1; }

port=$((30000 + RANDOM % 20000))
key=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
"$board" --listen "127.0.0.1:$port" --db "$work/board.sqlite" --game-data "$source/data" \
    --page-dir "$source/web/board" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done

curl -s -o "$work/answer" -w '%{http_code}' -X POST --data-binary "@$source/tests/replays/evolved.kvr" \
     -H "Kavoryn-Name: Ann" -H "Kavoryn-Key: $key" "http://127.0.0.1:$port/api/v1/replays" >"$work/status" &
client=$!
# The verification takes a good part of a second: stop the board while it runs.
for _ in $(seq 50); do grep -q . "$work/log" && break; sleep 0.02; done
sleep 0.2
kill -TERM "$pid"
wait "$client"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "the board exited $status after SIGTERM"
[[ $(cat "$work/status") == 201 ]] || fail "the submission in flight was answered $(cat "$work/status"): $(cat "$work/answer")"
grep -q '"score":4550' "$work/answer" || fail "answer: $(cat "$work/answer")"
grep -qE "^[0-9T:.-]+Z 127.0.0.1 POST /api/v1/replays 201 [0-9]+ [0-9.]+ ms$" "$work/log" || fail "no log line for the submission"
grep -q "$key" "$work/log" && fail "the key reached the log"

# Kept: a new board on the same database lists it. Its web root lacks the pages: no watching.
mkdir -p "$work/web"
"$board" --listen "127.0.0.1:$port" --db "$work/board.sqlite" --game-data "$source/data" --web-root "$work/web" \
    --log "$work/requests.log" >"$work/log2" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done
curl -s "http://127.0.0.1:$port/api/v1/boards/evolved" | grep -q '"name":"Ann"' || fail "the accepted game was lost"
curl -s "http://127.0.0.1:$port/healthz" | grep -q '"watch":false' || fail "/healthz offers watching without the pages"

# Rotated: the old file is moved away, SIGHUP, and the next line goes to a new file.
mv "$work/requests.log" "$work/requests.log.1"
kill -HUP "$pid"
for _ in $(seq 50); do
    curl -s "http://127.0.0.1:$port/api/v1/boards/waves" >/dev/null
    [[ -s $work/requests.log ]] && break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "SIGHUP ended the board"
grep -q ' GET /api/v1/boards/waves 200 ' "$work/requests.log" || fail "no line in the reopened log"
grep -q ' GET /api/v1/boards/evolved 200 ' "$work/requests.log.1" || fail "the old log lost its lines"
kill -TERM "$pid"
wait "$pid" || fail "the board exited $? after SIGTERM"

# With the pages, watching is offered.
printf x >"$work/web/play.html"
printf x >"$work/web/watch.html"
"$board" --listen "127.0.0.1:$port" --db "$work/board.sqlite" --game-data "$source/data" --web-root "$work/web" \
    >"$work/log3" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done
curl -s "http://127.0.0.1:$port/healthz" | grep -q '"watch":true' || fail "/healthz does not offer watching with the pages"
echo "check-sigterm: passed"
