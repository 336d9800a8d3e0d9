#!/usr/bin/env bash
# The trigonometry check, first on a planted tree (it must find each call and pass over the look-
# alikes, so it cannot pass by finding nothing), then on the game's sources.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$1
planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
mkdir -p "$planted/src/objects" "$planted/src/numeric"
cat >"$planted/src/objects/Planted.cpp" <<'CPP'
float a = std::sin(x);
float b = sinf(x) + ::cos(y);
double c = std::atan2 (y, x);
float d = trig::sin(x) + trig::atan2(y, x); // std::cos(x) in a comment
float e = wave.sin(x) + p->cos(y) + mysin(x) + "cos(x)"[0];
double f = atan2f(y, x);
CPP
echo 'double g = std::sin(x); // numeric is where the real ones live' >"$planted/src/numeric/Trig.cpp"
if output=$(bash "$here/check-trig-calls.sh" "$planted" 2>/dev/null); then
    echo "the check passed a tree with planted calls"; exit 1
fi
expected="src/objects/Planted.cpp:1 src/objects/Planted.cpp:2 src/objects/Planted.cpp:3 src/objects/Planted.cpp:6"
got=$(echo "$output" | cut -d: -f1,2 | tr '\n' ' ' | sed 's/ $//')
if [[ "$got" != "$expected" ]]; then
    echo "the check found: $got"; echo "expected: $expected"; exit 1
fi
bash "$here/check-trig-calls.sh" "$source_dir"
