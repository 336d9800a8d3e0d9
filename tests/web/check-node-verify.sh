#!/usr/bin/env bash
# The browser build verifies as the desktop does: for each case, `node verify.mjs FILE` and
# `kavoryn --verify FILE` must print the same standard output and error, byte for byte, and exit
# with the same code. The golden replays, then files the reader refuses.
#   check-node-verify.sh KAVORYN WEB_DIR DATA_DIR REPLAYS_DIR
set -uo pipefail
kavoryn=$1 web=$2 data=$3 replays=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# Damaged copies: cut in half, and one byte of the recorded result changed (a checksum fails).
head -c $(( $(stat -c %s "$replays/evolved.kvr") / 2 )) "$replays/evolved.kvr" > "$work/cut.kvr"
cp "$replays/waves.kvr" "$work/flipped.kvr"
printf '\x55' | dd of="$work/flipped.kvr" bs=1 seek=40 conv=notrunc status=none
: > "$work/empty.kvr"
mkdir "$work/folder.kvr"

failures=0
check() {
    local name=$1 file=$2
    (cd "$data" && "$kavoryn" --verify "$file") > "$work/native.out" 2> "$work/native.err"
    local native=$?
    node "$web/verify.mjs" "$file" > "$work/node.out" 2> "$work/node.err"
    local browser=$?
    # The desktop may add a note about its working folder; verification's own lines are compared.
    grep -v '^Kavoryn: ' "$work/native.err" > "$work/native.err.kept" || true
    if [[ $native != "$browser" ]] || ! cmp -s "$work/native.out" "$work/node.out" ||
       ! cmp -s "$work/native.err.kept" "$work/node.err"; then
        echo "FAIL $name: native exit $native, node exit $browser"
        echo "  native: $(cat "$work/native.out") | $(cat "$work/native.err.kept")"
        echo "  node:   $(cat "$work/node.out") | $(cat "$work/node.err")"
        failures=$((failures + 1))
    else
        echo "ok   $name: exit $native $(cat "$work/native.out")$(head -c 120 "$work/native.err.kept")"
    fi
}

for r in evolved deadline waves; do check "$r" "$replays/$r.kvr"; done
check "cut in half" "$work/cut.kvr"
check "one byte changed" "$work/flipped.kvr"
check "empty" "$work/empty.kvr"
check "missing" "$work/missing.kvr"
check "a folder" "$work/folder.kvr"
# The three golden replays really verified (a broken build could agree with a broken desktop on
# refusing everything).
for r in evolved deadline waves; do
    node "$web/verify.mjs" "$replays/$r.kvr" > /dev/null 2>&1 || { echo "FAIL $r does not verify under node"; failures=$((failures + 1)); }
done
exit $((failures > 0))
